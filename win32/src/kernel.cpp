// Kernel calls: the last-error value, the module handle and a few clocks.
#include <windows.h>

#include <time.h>

namespace {
thread_local DWORD g_lastError = ERROR_SUCCESS;
// The one module is the program itself; any non-null value names it.
struct HINSTANCE__ g_module;
}  // namespace

extern "C" {

DWORD WINAPI GetLastError(void) {
    return g_lastError;
}

void WINAPI SetLastError(DWORD dwErrCode) {
    g_lastError = dwErrCode;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    if (lpModuleName == nullptr) return &g_module;
    SetLastError(ERROR_MOD_NOT_FOUND);  // no libraries are modules here
    return nullptr;
}

DWORD WINAPI GetTickCount(void) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000u);
}

void WINAPI Sleep(DWORD dwMilliseconds) {
    timespec delay{static_cast<time_t>(dwMilliseconds / 1000),
                   static_cast<long>(dwMilliseconds % 1000) * 1000000L};
    while (nanosleep(&delay, &delay) != 0) {
    }
}

}  // extern "C"
