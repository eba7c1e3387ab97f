// What the window side does with a driver's reports (driver_reports.h).
#include "driver_reports.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>

#include "message_queue.h"
#include "window_objects.h"

namespace win32::report {

void Geometry(HWND handle, POINT clientOrigin, SIZE clientSize) {
    if (WindowPtr window = FindWindowQuietly(handle))
        SetClientGeometry(window, clientOrigin, clientSize);
}

void Frame(HWND handle, const RECT& widths) {
    if (WindowPtr window = FindWindowQuietly(handle)) window->Frame = widths;
}

void Mapped(HWND) {
    // Nothing to do yet: painting waits for the first exposure.
}

void Unmapped(HWND handle) {
    if (WindowPtr window = FindWindowQuietly(handle)) window->Exposed = false;
}

void Exposed(HWND handle, const RECT& area) {
    WindowPtr window = FindWindowQuietly(handle);
    if (window == nullptr) return;
    AddToUpdate(*window, &area, true);
    window->Exposed = true;
}

void FocusGained(HWND handle) {
    if (FindWindowQuietly(handle) != nullptr) SetActiveAndFocus(handle);
}

void FocusLost(HWND handle) {
    if (FindWindowQuietly(handle) != nullptr) ClearActiveAndFocus(handle);
}

void CloseAsked(HWND handle) {
    WindowPtr window = FindWindowQuietly(handle);
    // A disabled window (its owner shows a modal box) ignores the close button.
    if (window == nullptr || !window->Enabled) return;
    MSG close{};
    close.hwnd = handle;
    close.message = WM_CLOSE;
    close.time = GetTickCount();
    QueueInput(close);
}

namespace {
bool g_destroyedByOthers = false;
}  // namespace

void Destroyed(HWND handle) {
    WindowPtr window = FindWindowQuietly(handle);
    if (window == nullptr || window->Destroying) return;  // going anyway
    g_destroyedByOthers = true;
    const char* program =
        program_invocation_short_name != nullptr ? program_invocation_short_name : "program";
    std::fprintf(stderr, "%s: the window \"%s\" was destroyed by another program\n", program,
                 window->Text.c_str());
    std::fflush(stderr);
    DestroyWindow(handle);
}

void KeyInput(HWND handle, const Key& key) {
    WindowPtr window = FindWindowQuietly(handle);
    if (window == nullptr || !window->Enabled || key.VirtualKey == 0) return;
    MSG msg{};
    msg.hwnd = handle;
    msg.time = key.Time;
    msg.wParam = key.VirtualKey;
    msg.lParam = 1 | static_cast<LPARAM>((key.ScanCode & 0xFF) << 16);
    // With Alt held (or for Alt itself) a key is a system key, which
    // DefWindowProc acts on (Alt+F4 closes the window).
    const bool system = key.AltHeld || key.VirtualKey == VK_MENU;
    if (key.AltHeld) msg.lParam |= static_cast<LPARAM>(KF_ALTDOWN) << 16;
    if (key.Down) {
        msg.message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    } else {
        msg.message = system ? WM_SYSKEYUP : WM_KEYUP;
        msg.lParam |= static_cast<LPARAM>(KF_REPEAT | KF_UP) << 16;  // was down, goes up
    }
    QueueInput(msg);
}

void ConnectionLost(const std::string& reason) {
    // Win32 has no notion of a lost display; the program ends here, with one
    // line that says what happened.
    const char* program =
        program_invocation_short_name != nullptr ? program_invocation_short_name : "program";
    std::fprintf(stderr, "%s: %s\n", program, reason.c_str());
    std::fflush(stderr);
    _exit(1);
}

}  // namespace win32::report

namespace win32 {

int ProcessExitCode(int code) {
    return report::g_destroyedByOthers ? 1 : code;
}

}  // namespace win32
