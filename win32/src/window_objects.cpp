/*
 * Keeps the process's window classes, its table of windows by handle, and the active and focused
 * handles. Lookups hand out shared pointers, so a record outlives its removal from the table while
 * someone still holds it. Functions that change geometry or focus store the new state first and
 * then call the window procedure through Send, so a procedure that calls back in finds the new
 * values. The table's lock is not held during those calls.
 */
#include "window_objects.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace win32 {
namespace {

std::vector<std::shared_ptr<WindowClass>>& Classes() {
    // Never freed, so that code running during static destruction at exit can still use it;
    // Table() does the same.
    static auto* classes = new std::vector<std::shared_ptr<WindowClass>>;
    return *classes;
}

// The table is read by PostMessage, which other threads may call; everything
// else about windows happens on the program's GUI thread (windows.h).
std::mutex g_tableLock;
std::map<uintptr_t, WindowPtr>& Table() {
    static auto* table = new std::map<uintptr_t, WindowPtr>;
    return *table;
}
uintptr_t g_nextHandle = 0x10010;  // Win32 handles are small even numbers too

// Handles, not pointers: they are looked up again at each use, so a window removed meanwhile is
// simply not found.
HWND g_active = nullptr;
HWND g_focus = nullptr;

}  // namespace

std::shared_ptr<WindowClass> FindClass(LPCSTR nameOrAtom) {
    if (nameOrAtom == nullptr) return nullptr;
    for (const auto& windowClass : Classes()) {
        // A value below 0x10000 is an atom, not a string pointer: 0xC001 finds the second class
        // added.
        if (IS_INTRESOURCE(nameOrAtom)
                ? windowClass->Atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(nameOrAtom))
                : strcasecmp(windowClass->Name.c_str(), nameOrAtom) == 0)
            return windowClass;
    }
    return nullptr;
}

bool AddClass(std::shared_ptr<WindowClass> windowClass) {
    // Names differing just in case collide: "Edit" is refused after "EDIT". No last error is set
    // here.
    if (FindClass(windowClass->Name.c_str()) != nullptr) return false;
    static ATOM nextAtom = 0xC000;  // the range of registered atoms on Win32
    windowClass->Atom = nextAtom++;
    Classes().push_back(std::move(windowClass));
    return true;
}

bool RemoveClass(LPCSTR nameOrAtom) {
    auto windowClass = FindClass(nameOrAtom);
    if (windowClass == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    if (windowClass->Windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return false;
    }
    auto& classes = Classes();
    // The search cannot miss, since FindClass took the pointer from this same vector.
    classes.erase(std::find(classes.begin(), classes.end(), windowClass));
    return true;
}

WindowPtr NewWindow() {
    std::lock_guard<std::mutex> lock(g_tableLock);
    const uintptr_t value = g_nextHandle;
    // Handles count up (0x10010, 0x10014, ...) and are not given out again, so a stale handle does
    // not find a newer window.
    g_nextHandle += 4;
    auto window = std::make_shared<Wnd>(reinterpret_cast<HWND>(value));
    Table()[value] = window;
    return window;
}

void RemoveWindow(HWND handle) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    // Drops just the table's reference; an unknown handle changes nothing.
    Table().erase(reinterpret_cast<uintptr_t>(handle));
}

WindowPtr FindWindowQuietly(HWND handle) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    auto& table = Table();
    auto found = table.find(reinterpret_cast<uintptr_t>(handle));
    // The shared pointer is copied under the lock, so the record stays valid after it is released.
    return found == table.end() ? nullptr : found->second;
}

WindowPtr FindWindow(HWND handle) {
    WindowPtr window = FindWindowQuietly(handle);
    if (window == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

std::vector<WindowPtr> AllWindows() {
    std::lock_guard<std::mutex> lock(g_tableLock);
    // A copy, so callers can create or destroy windows while they walk it.
    std::vector<WindowPtr> windows;
    for (const auto& entry : Table()) windows.push_back(entry.second);
    return windows;
}

bool AnyWindowPaintDue() {
    std::lock_guard<std::mutex> lock(g_tableLock);
    for (const auto& entry : Table())
        if (entry.second->PaintDue()) return true;
    return false;
}

LRESULT Send(const WindowPtr& window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The argument is a reference to a pointer that the procedure may cause to be cleared; this
    // copy is not affected.
    WindowPtr keepAlive = window;  // the procedure may destroy the window
    WNDPROC proc = keepAlive->Proc;
    return proc != nullptr ? proc(keepAlive->Handle, message, wParam, lParam) : 0;
}

void AddToUpdate(Wnd& window, const RECT* rect, bool erase) {
    RECT area = window.ClientRect();
    // Clips to the client area: in a 100x50 window, {80, 40, 200, 90} becomes {80, 40, 100, 50}. A
    // rectangle wholly outside adds nothing.
    if (rect != nullptr && !IntersectRect(&area, rect, &area)) return;
    if (IsRectEmpty(&area)) return;
    window.Update.Add(area);
    // Once set, a later call without erase does not take it back.
    if (erase) window.EraseNeeded = true;
}

void SetClientGeometry(const WindowPtr& window, POINT origin, SIZE size) {
    const SIZE oldSize = window->ClientSize;
    window->ClientOrigin = origin;
    window->ClientSize = size;
    if (size.cx != oldSize.cx || size.cy != oldSize.cy) {
        // After shrinking, the region must not reach outside the client area.
        window->Update.Intersect(window->ClientRect());
        const UINT style = window->Class->Style;
        if (((style & CS_HREDRAW) && size.cx != oldSize.cx) ||
            ((style & CS_VREDRAW) && size.cy != oldSize.cy))
            AddToUpdate(*window, nullptr, true);
    }
    // Compared with what was last reported, not with the old geometry. ReportedSize starts at -1,
    // so the first call sends WM_SIZE even for 0x0.
    const bool moved = origin.x != window->ReportedOrigin.x || origin.y != window->ReportedOrigin.y;
    const bool sized = size.cx != window->ReportedSize.cx || size.cy != window->ReportedSize.cy;
    // Recorded before sending, so a nested call with the same geometry does not repeat the
    // messages.
    window->ReportedOrigin = origin;
    window->ReportedSize = size;
    if (moved) Send(window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if (sized) Send(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
}

void SetActiveAndFocus(HWND handle) {
    WindowPtr window = FindWindowQuietly(handle);
    if (window == nullptr) return;
    if (g_active != handle) {
        WindowPtr previous = FindWindowQuietly(g_active);
        // Switched before the messages, which go to the old window first and then to the new one.
        g_active = handle;
        if (previous != nullptr)
            Send(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(handle));
        Send(window, WM_ACTIVATE, WA_ACTIVE,
             reinterpret_cast<LPARAM>(previous ? previous->Handle : nullptr));
    }
    // Read after the WM_ACTIVATE calls: if a procedure has already moved the focus to this window,
    // nothing is sent twice.
    if (g_focus != handle) {
        WindowPtr previous = FindWindowQuietly(g_focus);
        g_focus = handle;
        if (previous != nullptr) Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
        Send(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous ? previous->Handle : nullptr),
             0);
    }
}

void ClearActiveAndFocus(HWND handle) {
    WindowPtr window = FindWindowQuietly(handle);
    // A late report about a window that is no longer the active one changes nothing. If the window
    // has left the table, the handle is still cleared, without a message.
    if (g_active == handle) {
        g_active = nullptr;
        if (window != nullptr) Send(window, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    if (g_focus == handle) {
        g_focus = nullptr;
        if (window != nullptr) Send(window, WM_KILLFOCUS, 0, 0);
    }
}

HWND FocusedWindow() {
    return g_focus;
}

}  // namespace win32
