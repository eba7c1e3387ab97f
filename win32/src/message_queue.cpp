// The message queue: GetMessage, PeekMessage, PostMessage and friends, fed
// by the driver (driver.h) with what the display reports.
//
// Win32's order of retrieval: posted messages (FIFO), then WM_QUIT once
// PostQuitMessage was called, then input, and only when none of those is
// waiting a WM_PAINT for the first shown window whose update region is not
// empty.
// WM_PAINT is never queued: it is made while the region is not empty, so a
// window that never validates gets it again and again, as on Win32. Messages
// sent to a window (WM_SIZE from the server, say) run at once, inside the call
// that reads the event.
#include "message_queue.h"

#include <deque>
#include <mutex>

#include "api_edge.h"
#include "driver.h"
#include "window_objects.h"

using namespace win32;

namespace {

// PostMessage and PostQuitMessage may come from another thread; the
// driver's Wake ends a wait in the queue's own thread.
struct Queue {
    std::mutex Lock;
    std::deque<MSG> Posted;
    std::deque<MSG> Input;
    bool QuitPosted = false;
    int QuitCode = 0;
};

Queue& TheQueue() {
    static auto* queue = new Queue;
    return *queue;
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    return msg;
}

const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

bool MatchesWindow(HWND filter, HWND hwnd) {
    if (filter == nullptr) return true;
    if (filter == kThreadMessagesOnly) return hwnd == nullptr;
    return hwnd == filter;
}

bool MatchesRange(UINT min, UINT max, UINT message) {
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

bool TakeFrom(std::deque<MSG>& list, LPMSG msg, HWND hwnd, UINT min, UINT max, bool remove) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (MatchesWindow(hwnd, it->hwnd) && MatchesRange(min, max, it->message)) {
            *msg = *it;
            if (remove) list.erase(it);
            return true;
        }
    }
    return false;
}

bool TakeMessage(LPMSG msg, HWND hwnd, UINT min, UINT max, bool remove) {
    Queue& queue = TheQueue();
    {
        std::lock_guard<std::mutex> lock(queue.Lock);
        if (TakeFrom(queue.Posted, msg, hwnd, min, max, remove)) return true;
        // WM_QUIT comes whatever the filter, as on Win32.
        if (queue.QuitPosted) {
            *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.QuitCode), 0);
            if (remove) queue.QuitPosted = false;
            return true;
        }
        if (TakeFrom(queue.Input, msg, hwnd, min, max, remove)) return true;
    }
    if (!MatchesRange(min, max, WM_PAINT) || hwnd == kThreadMessagesOnly) return false;
    for (const WindowPtr& window : AllWindows()) {
        if (window->PaintDue() && MatchesWindow(hwnd, window->Handle)) {
            *msg = MakeMessage(window->Handle, WM_PAINT, 0, 0);
            return true;
        }
    }
    return false;
}

bool AnythingQueued() {
    Queue& queue = TheQueue();
    {
        std::lock_guard<std::mutex> lock(queue.Lock);
        if (!queue.Posted.empty() || !queue.Input.empty() || queue.QuitPosted) return true;
    }
    return AnyWindowPaintDue();
}

bool ValidFilter(HWND hwnd) {
    return hwnd == nullptr || hwnd == kThreadMessagesOnly || FindWindow(hwnd) != nullptr;
}

}  // namespace

namespace win32 {

void QueueInput(const MSG& message) {
    Queue& queue = TheQueue();
    std::lock_guard<std::mutex> lock(queue.Lock);
    queue.Input.push_back(message);
}

void ProcessEvents() {
    CurrentDriver().ProcessEvents();
}

void WaitForActivity(int timeoutMs) {
    Driver& driver = CurrentDriver();
    driver.Flush();
    if (AnythingQueued()) return;
    driver.Wait(timeoutMs);
}

}  // namespace win32

extern "C" {

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (lpMsg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!ValidFilter(hWnd)) return -1;
    return Guarded<BOOL>(-1, [&] {
        for (;;) {
            ProcessEvents();
            if (TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true))
                return lpMsg->message == WM_QUIT ? FALSE : TRUE;
            WaitForActivity(-1);
        }
    });
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
    if (lpMsg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ValidFilter(hWnd)) return FALSE;
    return Guarded<BOOL>(FALSE, [&] {
        ProcessEvents();
        return TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0)
                   ? TRUE
                   : FALSE;
    });
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
    if (lpMsg == nullptr || lpMsg->hwnd == nullptr) return 0;
    WindowPtr window = FindWindow(lpMsg->hwnd);
    if (window == nullptr) return 0;
    return Send(window, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd != nullptr && FindWindow(hWnd) == nullptr) return FALSE;
    Queue& queue = TheQueue();
    const bool posted = Guarded<bool>(false, [&] {
        std::lock_guard<std::mutex> lock(queue.Lock);
        queue.Posted.push_back(MakeMessage(hWnd, Msg, wParam, lParam));
        return true;
    });
    if (!posted) return FALSE;
    CurrentDriver().Wake();
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return 0;
    return Send(window, Msg, wParam, lParam);
}

void WINAPI PostQuitMessage(int nExitCode) {
    Queue& queue = TheQueue();
    {
        std::lock_guard<std::mutex> lock(queue.Lock);
        queue.QuitPosted = true;
        queue.QuitCode = nExitCode;
    }
    CurrentDriver().Wake();
}

// Nothing here reads WM_CHAR, so no key becomes one; key messages are
// still reported as translated, as Win32 does.
BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
    if (lpMsg == nullptr) return FALSE;
    switch (lpMsg->message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            return TRUE;
        default:
            return FALSE;
    }
}

}  // extern "C"
