/*
 * Gives tests real windows whose messages are recorded and can be intercepted. The shared window
 * procedure appends each message to one log, then offers it to the current handler, and falls back
 * to DefWindowProc. Tests pump the queue, query the log by window, and call Reset to drop the
 * windows, handler and log they share.
 */
#include "test_window.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace testw {
namespace {

Handler g_handler;
std::vector<HWND> g_created;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before the handler runs, so messages it swallows are recorded too, and an outer
    // message precedes those sent while handling it.
    Log().push_back(Logged{window, message, wParam, lParam});
    LRESULT result = 0;
    if (g_handler && g_handler(window, message, wParam, lParam, result)) return result;
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

std::vector<Logged>& Log() {
    static std::vector<Logged> log;
    return log;
}

// Keeps arrival order and repeats; an empty filter accepts every message.
std::vector<UINT> MessagesOf(HWND window, const std::vector<UINT>& only) {
    std::vector<UINT> messages;
    for (const Logged& entry : Log())
        if (entry.Window == window &&
            (only.empty() || std::find(only.begin(), only.end(), entry.Message) != only.end()))
            messages.push_back(entry.Message);
    return messages;
}

size_t CountOf(HWND window, UINT message) {
    return std::count_if(Log().begin(), Log().end(), [&](const Logged& entry) {
        return entry.Window == window && entry.Message == message;
    });
}

void SetHandler(Handler handler) {
    g_handler = std::move(handler);
}

const char* ClassName() {
    // The static initializer registers the class once, on the first call.
    static const char* name = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Procedure;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "RadarchartTestWindow";
        RegisterClassEx(&wc);
        return "RadarchartTestWindow";
    }();
    return name;
}

HWND Create(int x, int y, int width, int height, DWORD style, const char* title) {
    HWND window = CreateWindowEx(0, ClassName(), title, style, x, y, width, height, nullptr,
                                 nullptr, GetModuleHandle(nullptr), nullptr);
    if (window != nullptr) g_created.push_back(window);
    return window;
}

HWND CreateShown(int x, int y, int width, int height) {
    HWND window = Create(x, y, width, height);
    if (window != nullptr) ShowWindow(window, SW_SHOW);
    return window;
}

void DispatchPending() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Ends this pump only: the quit message is already removed, and later ones stay queued.
        if (msg.message == WM_QUIT) break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

bool DispatchUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        // Checked after done(), so a condition that already holds succeeds even with a zero
        // timeout.
        if (std::chrono::steady_clock::now() > deadline) return false;
        DispatchPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Reset() {
    // Cleared first so that destroying the windows cannot call into a finished test's captures.
    g_handler = nullptr;
    for (HWND window : g_created)
        if (IsWindow(window)) DestroyWindow(window);
    g_created.clear();
    DispatchPending();
    // Last, because the destruction and pumping above still add entries.
    Log().clear();
}

}  // namespace testw
