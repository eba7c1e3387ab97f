// The X11 driver: the layer's windows as X top-level windows, and the X
// events that come back reported to the window side (driver_reports.h).
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "driver.h"
#include "window_objects.h"
#include "x11_connection.h"

namespace win32::x11 {

// What the X side keeps about one window.
struct XWindowState : NativeWindow {
    ::Window XWindow = 0;
    // The manager's frame once it reparents us, else the root.
    ::Window XParent = 0;
    bool Mapped = false;
    bool FocusWhenMapped = false;            // shown with activation, not yet mapped
    unsigned long LastConfigureRequest = 0;  // serial; older ConfigureNotify are stale
    // The outer rectangle that a change of frame keeps, as Win32 keeps a
    // window's rectangle when its frame changes: the one the program asked
    // for until the window is first shown at it (frame widths learnt late or
    // published twice), the one it had when its manager went (a new manager's
    // frame, or none). KeepOrigin: its place too, not only its size.
    RECT KeptOuter{0, 0, 0, 0};
    bool KeepOuter = false;
    bool KeepOrigin = false;
    // Frame holds what the manager's frame measures, not a guess of zero.
    bool FrameKnown = false;
    // The manager publishes no _NET_FRAME_EXTENTS: Frame is measured on the
    // window tree instead, on the manager's top-level window (watched for
    // moves, which the client is not told of), less the invisible shadow the
    // manager draws inside it on every side.
    bool FrameFromTree = false;
    ::Window MeasuredTop = 0;
    // The widths first measured on MeasuredTop, which keeping the outer
    // rectangle goes by: a later measurement may fall between the manager's
    // resizing of the client and of its frame (twm's order), and seem to
    // count the change of size as frame.
    RECT TreeFrame{0, 0, 0, 0};
    int ShadowMargin = 0;
    bool InWestonFrame = false;  // weston's Xwayland manager's (x11_events.cpp)
    // Where MeasuredTop was when first measured, and its border width.
    POINT TopFirstAt{0, 0};
    int TopBorder = 0;
    // weston's Xwayland manager shows the window where it was asked to go
    // but tells X only when it first moves its frame window (x11_events.cpp):
    // till then the place is the outer origin asked for, AskedOrigin.
    bool PlaceAsAsked = false;
    bool FramedBefore = false;
    POINT AskedOrigin{0, 0};
};

// The X11 driver's LargestSize: X11 sizes are 16-bit.
constexpr LONG kMaxXSize = 32767;

XWindowState& StateOf(Wnd& window);
const XWindowState& StateOf(const Wnd& window);
// The X window of a window of the layer, or 0 (for tests and benchmarks too).
::Window XWindowOf(HWND handle);
WindowPtr WindowFromX(::Window xWindow);

// The driver's entry in the program's list (driver_list.cpp).
extern const DriverEntry kDriverEntry;

// The title of a top-level X window, in the ANSI code page: _NET_WM_NAME and
// _NET_WM_ICON_NAME in UTF-8, WM_NAME and WM_ICON_NAME in Latin-1.
void SetTitleProperties(Connection& connection, ::Window xWindow, const std::string& title);
// What every top-level X window of the program says of itself: WM_CLASS
// (both parts the program's name, as Wine names a program's windows, so
// that desktops find the program's entry by it), WM_CLIENT_MACHINE with
// _NET_WM_PID, WM_PROTOCOLS, WM_HINTS, the window `type` and, for an owned
// window, WM_TRANSIENT_FOR.
void SetTopLevelProperties(Connection& connection, ::Window xWindow, Atom type, const Wnd* owner);

// Translates every X event that has already arrived (x11_events.cpp).
void ProcessEvents(Connection& connection);
// The frame widths (_NET_FRAME_EXTENTS) the manager publishes for
// `xWindow`, if it has.
bool ReadFrameExtents(Connection& connection, ::Window xWindow, RECT& frame);
// Returns once the server has sent something, or `timeoutMs` passes.
void WaitForServer(Connection& connection, int timeoutMs);

// A window of the layer's own that is not an HWND (the message box) gets
// its X events through this instead of the translation into messages.
class OwnXWindow {
public:
    virtual ~OwnXWindow() = default;
    virtual void HandleEvent(XEvent& event) = 0;
};
void AddOwnXWindow(::Window window, OwnXWindow* handler);
void RemoveOwnXWindow(::Window window);

// MessageBox's dialog (x11_message_box.cpp).
std::unique_ptr<MessageDialog> OpenMessageDialog(Connection& connection, HWND owner,
                                                 const std::string& caption,
                                                 const std::string& text);

}  // namespace win32::x11
