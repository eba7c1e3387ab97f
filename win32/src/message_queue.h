// The thread's message queue, and the X event pump that feeds it.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>


namespace win32 {

// An input message (keyboard, mouse, a close request) translated from X.
void QueueInput(const MSG& message);

// Translates every X event that has already arrived, without waiting:
// exposures go to update regions, geometry and focus changes are sent to the
// window procedures at once, input is queued.
void ProcessPendingEvents();

// Blocks until an X event arrives, a message is posted, or `timeoutMs`
// passes (-1: no limit).
void WaitForActivity(int timeoutMs);

// A window of the layer's own that is not an HWND (the message box) gets
// its X events through this instead of the translation above.
class OwnXWindow {
public:
    virtual ~OwnXWindow() = default;
    virtual void HandleEvent(XEvent& event) = 0;
};
void AddOwnXWindow(::Window window, OwnXWindow* handler);
void RemoveOwnXWindow(::Window window);

struct Wnd;
// Re-reads the manager's frame widths (_NET_FRAME_EXTENTS) of a window.
void ReadFrameExtentsOf(Wnd& window);

}  // namespace win32
