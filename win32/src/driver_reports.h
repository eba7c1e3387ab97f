// What a display driver (driver.h) tells the window side about its windows:
// the only calls a driver makes into the semantics. Each takes the window's
// handle; a handle that names no window any more is ignored. They run in the
// thread that called Driver::ProcessEvents (or a Driver request), and what
// Win32 sends to the window procedure for them (WM_MOVE, WM_SIZE,
// WM_ACTIVATE, WM_SETFOCUS...) is sent before they return.
#pragma once

#include <windows.h>

#include <string>

namespace win32::report {

// The client area's place (screen coordinates) and size as the display has
// them now.
void Geometry(HWND window, POINT clientOrigin, SIZE clientSize);
// The frame's widths (left, top, right, bottom), all zero without a frame.
// Reported before the geometry that comes with them.
void Frame(HWND window, const RECT& widths);
// The display shows the window again, or shows it for the first time.
void Mapped(HWND window);
// It no longer shows it: nothing is painted until it is exposed again.
void Unmapped(HWND window);
// `area` (client coordinates) is to be painted again, with erasing. The
// first exposure after mapping lets WM_PAINT come.
void Exposed(HWND window, const RECT& area);
void FocusGained(HWND window);
void FocusLost(HWND window);
// The user asked the display to close the window (its close button).
void CloseAsked(HWND window);
// The display destroyed the window's native window (another program did,
// which Win32 never allows): the window is destroyed as DestroyWindow does,
// with one line on stderr, and the process ends with 1 (ProcessExitCode).
// The driver has forgotten the native window first.
void Destroyed(HWND window);

// A key of those something acts on, in Win32's virtual-key codes.
struct Key {
    WPARAM VirtualKey = 0;  // 'A'..'Z', VK_F1..VK_F12, VK_MENU
    unsigned ScanCode = 0;
    bool Down = true;
    bool AltHeld = false;
    DWORD Time = 0;  // the display's timestamp, in milliseconds
};
void KeyInput(HWND window, const Key& key);

// The display has gone: the program cannot go on without its windows, so
// this ends it (exit status 1) with one line, "<program>: <reason>".
[[noreturn]] void ConnectionLost(const std::string& reason);

}  // namespace win32::report
