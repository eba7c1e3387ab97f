// From X events to what the window side is told (driver_reports.h).
//
//   Expose             adds to the update region, marked for erasing
//   ConfigureNotify    new client geometry: WM_MOVE / WM_SIZE (sent)
//   ReparentNotify,    where the manager's frame is and how wide it is, so
//   _NET_FRAME_EXTENTS GetWindowRect can give the outer rectangle (measured
//                      on the frame window where no extents are published);
//                      a new frame keeps the outer rectangle until the window
//                      has been shown at it (_NET_WM_STATE, WM_STATE: unless
//                      the manager holds the window maximised or the like)
//   DestroyNotify      the window destroyed by another client: WM_DESTROY
//   WM_DELETE_WINDOW   WM_CLOSE (queued as input)
//   _NET_WM_PING       answered here, which tells the manager we are alive
//   FocusIn/FocusOut   WM_ACTIVATE, WM_SETFOCUS / WM_KILLFOCUS (sent)
//   keys               WM_KEYDOWN/UP (WM_SYSKEYDOWN/UP with Alt) for the
//                      keys something acts on (queued)
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <map>

#include "driver_reports.h"
#include "x11_driver.h"

using namespace win32;
using win32::x11::StateOf;

namespace {

std::map<::Window, x11::OwnXWindow*>& OwnWindows() {
    static auto* windows = new std::map<::Window, x11::OwnXWindow*>;
    return *windows;
}

::Window EventWindow(const XEvent& event) {
    switch (event.type) {
        case ConfigureNotify:
            return event.xconfigure.window;
        case ReparentNotify:
            return event.xreparent.window;
        case MapNotify:
            return event.xmap.window;
        case UnmapNotify:
            return event.xunmap.window;
        case DestroyNotify:
            return event.xdestroywindow.window;
        default:
            return event.xany.window;
    }
}

}  // namespace

bool x11::ReadFrameExtents(x11::Connection& connection, ::Window xWindow, RECT& frame) {
    const std::vector<unsigned long> widths =
        connection.ReadProperty32(xWindow, connection.atoms.NetFrameExtents, XA_CARDINAL, 4);
    if (widths.size() != 4) return false;
    // The property lists left, right, top, bottom.
    frame = RECT{static_cast<LONG>(widths[0]), static_cast<LONG>(widths[2]),
                 static_cast<LONG>(widths[1]), static_cast<LONG>(widths[3])};
    return true;
}

namespace {

// The manager's top-level window, whose moves nobody reports to the client
// (a manager that sends no ConfigureNotify for them, as weston's): watched.
void WatchTop(x11::Connection& connection, x11::XWindowState& state, ::Window top,
              const XWindowAttributes& attributes, const RECT& frame) {
    if (state.MeasuredTop == top) return;
    state.MeasuredTop = top;
    state.TreeFrame = frame;
    state.TopFirstAt = POINT{attributes.x, attributes.y};
    state.TopBorder = attributes.border_width;
    x11::ErrorTrap trap(connection.display);  // the manager may destroy it meanwhile
    XSelectInput(connection.display, top, StructureNotifyMask);
}

// weston's X window manager (Xwayland under weston), which publishes no
// extents and draws an invisible margin inside its frame window on every
// side, for its shadow (its theme's margin).
constexpr const char* kWestonManagerName = "Weston WM";
constexpr int kWestonThemeMargin = 32;

// Where the client area is on the screen: X's word, except in the first
// frame weston gives a window. weston makes that frame window at (0,0) but
// shows the window where it was asked to go (less its shadow), and tells X
// so, by moving the frame window there, only at a later change of what it
// shows, if any. Until weston first moves it, the place is the one asked for.
bool ClientOriginOnScreen(x11::Connection& connection, x11::XWindowState& state, POINT& origin) {
    const bool asAsked = state.PlaceAsAsked && state.MeasuredTop != 0;
    ::Window child = None;
    int x = 0, y = 0;
    x11::ErrorTrap trap(connection.display);
    if (!XTranslateCoordinates(connection.display, state.XWindow,
                               asAsked ? state.MeasuredTop : connection.root, 0, 0, &x, &y,
                               &child) ||
        trap.Failed())
        return false;
    if (asAsked) {
        // Within the frame window, whose inside begins past its border.
        const int margin = state.ShadowMargin - state.TopBorder;
        x += state.AskedOrigin.x - margin;
        y += state.AskedOrigin.y - margin;
    }
    origin = POINT{x, y};
    return true;
}

// The frame measured on the window tree, for a manager that publishes no
// extents: how far the outer edges of its top-level window (border included)
// lie from the client area.
bool MeasureFrame(x11::Connection& connection, Wnd& window, RECT& frame) {
    Display* display = connection.display;
    x11::ErrorTrap trap(display);  // the window may be going
    ::Window top = StateOf(window).XWindow;
    for (;;) {
        ::Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, top, &root, &parent, &children, &count)) return false;
        if (children != nullptr) XFree(children);
        if (parent == None || parent == connection.root) break;
        top = parent;
    }
    if (top == StateOf(window).XWindow) return false;
    XWindowAttributes outer{}, inner{};
    ::Window child = None;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(display, top, &outer) ||
        !XGetWindowAttributes(display, StateOf(window).XWindow, &inner) ||
        !XTranslateCoordinates(display, StateOf(window).XWindow, connection.root, 0, 0, &x, &y,
                               &child))
        return false;
    const int edge = 2 * outer.border_width;
    RECT measured{x - outer.x, y - outer.y, outer.x + outer.width + edge - (x + inner.width),
                  outer.y + outer.height + edge - (y + inner.height)};
    if (measured.left < 0 || measured.top < 0 || measured.right < 0 || measured.bottom < 0)
        return false;
    // Only a frame with its shadow on every side has one (a maximised or full
    // screen window has none).
    const int shadow = StateOf(window).ShadowMargin;
    if (shadow > 0 && measured.left >= shadow && measured.top >= shadow &&
        measured.right >= shadow && measured.bottom >= shadow)
        measured = RECT{measured.left - shadow, measured.top - shadow, measured.right - shadow,
                        measured.bottom - shadow};
    frame = measured;
    WatchTop(connection, StateOf(window), top, outer, measured);
    return true;
}

// The manager holds the window in a state of its own (maximised, full
// screen, shaded, minimised): what it gives then is final, and no request of
// ours may undo it. Read when asked: the property may have changed in the
// same burst of events as the frame.
bool HeldInState(x11::Connection& connection, const Wnd& window) {
    const x11::Atoms& atoms = connection.atoms;
    const ::Window xWindow = StateOf(window).XWindow;
    for (const unsigned long state :
         connection.ReadProperty32(xWindow, atoms.NetWmState, XA_ATOM, 32))
        if (state == atoms.NetWmStateMaximizedVert || state == atoms.NetWmStateMaximizedHorz ||
            state == atoms.NetWmStateFullscreen || state == atoms.NetWmStateShaded ||
            state == atoms.NetWmStateHidden)
            return true;
    const std::vector<unsigned long> wmState =
        connection.ReadProperty32(xWindow, atoms.WmState, atoms.WmState, 1);
    return wmState.size() == 1 && wmState[0] == IconicState;
}

// Sizes the client (and, for a window its manager let go, places it) so that
// it and the frame make up the outer rectangle kept, as Win32 keeps a
// window's rectangle through a change of its frame.
void KeepOuterRect(x11::Connection& connection, const WindowPtr& window) {
    x11::XWindowState& state = StateOf(*window);
    if (!state.KeepOuter || state.XWindow == 0 || HeldInState(connection, *window)) return;
    const RECT& kept = state.KeptOuter;
    const RECT& frame = state.FrameFromTree ? state.TreeFrame : window->Frame;
    const SIZE client{ClampSize(kept.right - kept.left - frame.left - frame.right, x11::kMaxXSize),
                      ClampSize(kept.bottom - kept.top - frame.top - frame.bottom, x11::kMaxXSize)};
    const RECT outer = window->OuterRect();
    const bool move = state.KeepOrigin && (outer.left != kept.left || outer.top != kept.top);
    if (!move && client.cx == window->ClientSize.cx && client.cy == window->ClientSize.cy) return;
    XWindowChanges changes{};
    // Under a manager, with NorthWest gravity, the frame's corner goes there.
    changes.x = kept.left;
    changes.y = kept.top;
    changes.width = client.cx;
    changes.height = client.cy;
    state.LastConfigureRequest = NextRequest(connection.display);
    XConfigureWindow(connection.display, state.XWindow, (move ? CWX | CWY : 0) | CWWidth | CWHeight,
                     &changes);
    const POINT origin =
        move ? POINT{kept.left + frame.left, kept.top + frame.top} : window->ClientOrigin;
    report::Geometry(window->Handle, origin, client);
}

// The window is on screen at the rectangle kept, in its final frame: from now
// on the manager's sizes are final.
void NoteShown(x11::Connection& connection, Wnd& window) {
    x11::XWindowState& state = StateOf(window);
    if (!state.KeepOuter || !state.Mapped) return;
    const bool inFrame = state.XParent != 0 && state.XParent != connection.root;
    if (inFrame && !state.FrameKnown) return;  // its frame widths are still to come
    // A window its manager let go keeps its rectangle for the next one.
    if (state.KeepOrigin && !inFrame) return;
    const RECT outer = window.OuterRect(), &kept = state.KeptOuter;
    if (outer.right - outer.left != kept.right - kept.left ||
        outer.bottom - outer.top != kept.bottom - kept.top)
        return;
    if (state.KeepOrigin && (outer.left != kept.left || outer.top != kept.top)) return;
    state.KeepOuter = state.KeepOrigin = false;
}

// New frame widths, published or measured. A change keeps the outer
// rectangle while the window has not been shown at it yet; later changes are
// the manager's own doing (maximising, full screen) and come with the size it
// gives the client, which is final. A frame measured on the tree counts once
// per frame window: measured while the manager is between resizing its frame
// and the client, it would seem to change when it does not.
void TakeFrame(x11::Connection& connection, const WindowPtr& window, const RECT& frame) {
    x11::XWindowState& state = StateOf(*window);
    const RECT& old = window->Frame;
    const bool changed =
        !state.FrameKnown ||
        (!state.FrameFromTree && (old.left != frame.left || old.top != frame.top ||
                                  old.right != frame.right || old.bottom != frame.bottom));
    report::Frame(window->Handle, frame);
    state.FrameKnown = true;
    if (changed) KeepOuterRect(connection, window);
}

void OnFrameExtents(x11::Connection& connection, const WindowPtr& window) {
    RECT frame{};
    if (!x11::ReadFrameExtents(connection, StateOf(*window).XWindow, frame)) return;
    // Published after all (a new manager, taken for one that publishes none
    // at the reparenting): its word, not the tree, from now on.
    StateOf(*window).FrameFromTree = false;
    TakeFrame(connection, window, frame);
}

// Back on the root, the manager has let the window go: it ended, another
// replaces it, or the window was withdrawn. The window keeps the rectangle it
// had, frame included, whatever frame it gets next (or none).
void OnReleasedToRoot(x11::Connection& connection, const WindowPtr& window, POINT at) {
    x11::XWindowState& state = StateOf(*window);
    state.KeptOuter = window->OuterRect();
    state.KeepOuter = state.KeepOrigin = true;
    report::Frame(window->Handle, RECT{0, 0, 0, 0});
    state.FrameKnown = false;
    state.FrameFromTree = false;
    state.MeasuredTop = 0;
    report::Geometry(window->Handle, at, window->ClientSize);
    KeepOuterRect(connection, window);
}

void OnReparent(x11::Connection& connection, const WindowPtr& window, const XReparentEvent& event) {
    x11::XWindowState& state = StateOf(*window);
    const ::Window previous = state.XParent;
    state.XParent = event.parent;
    if (event.parent == connection.root) {
        if (previous != connection.root)
            OnReleasedToRoot(connection, window, POINT{event.x, event.y});
        return;
    }
    state.FrameFromTree = !(connection.WindowManagerRunning() &&
                            connection.ManagerSupports(connection.atoms.NetFrameExtents));
    const bool weston = state.FrameFromTree && connection.ManagerName() == kWestonManagerName;
    state.InWestonFrame = weston;
    state.ShadowMargin = weston ? kWestonThemeMargin : 0;
    state.PlaceAsAsked = weston && !state.FramedBefore;
    state.FramedBefore = true;
    if (state.PlaceAsAsked) state.AskedOrigin = POINT{state.KeptOuter.left, state.KeptOuter.top};
    RECT frame{};
    if (!state.FrameFromTree || !MeasureFrame(connection, *window, frame)) return;
    POINT origin{};
    if (state.PlaceAsAsked && ClientOriginOnScreen(connection, state, origin))
        report::Geometry(window->Handle, origin, window->ClientSize);
    TakeFrame(connection, window, frame);
}

void OnConfigure(x11::Connection& connection, const WindowPtr& window,
                 const XConfigureEvent& event) {
    x11::XWindowState& state = StateOf(*window);
    // Without a manager, the server's answer to an older state: the request
    // we made since will bring its own event. Under one, our requests go to
    // the manager, which may refuse them (for a maximised window, say): what
    // it did is final.
    const bool inFrame = state.XParent != 0 && state.XParent != connection.root;
    if (!inFrame && event.serial < state.LastConfigureRequest) return;
    POINT origin{event.x, event.y};
    // A real event under a reparenting manager is relative to its frame.
    if (!event.send_event && inFrame && !ClientOriginOnScreen(connection, state, origin))
        origin = window->ClientOrigin;
    report::Geometry(window->Handle, origin, SIZE{event.width, event.height});
    // weston resizes its frame window after the client, every time: measured
    // in between, its frame would seem to change when it does not. Its frame
    // window's own change, watched, is where it is measured.
    const bool measuredOnTop = state.InWestonFrame && state.MeasuredTop != 0;
    RECT frame{};
    if (state.FrameFromTree && !measuredOnTop && MeasureFrame(connection, *window, frame))
        TakeFrame(connection, window, frame);
    // The answer to our last request: the manager has taken the rectangle.
    if (event.serial >= state.LastConfigureRequest) NoteShown(connection, *window);
}

// The manager's top-level window moved or changed size: where the client is
// and how wide the frame is now. Once weston has moved its first frame
// window, X knows the place.
void OnTopConfigured(x11::Connection& connection, const WindowPtr& window,
                     const XConfigureEvent& event) {
    x11::XWindowState& state = StateOf(*window);
    if (event.x != state.TopFirstAt.x || event.y != state.TopFirstAt.y) state.PlaceAsAsked = false;
    RECT frame{};
    if (!MeasureFrame(connection, *window, frame)) return;
    POINT origin{};
    if (!ClientOriginOnScreen(connection, state, origin)) return;
    TakeFrame(connection, window, frame);
    report::Geometry(window->Handle, origin, window->ClientSize);
}

// The window whose frame is `top`, measured on the tree.
WindowPtr WindowOfTop(::Window top) {
    for (const WindowPtr& window : AllWindows())
        if (window->Native != nullptr && StateOf(*window).FrameFromTree &&
            StateOf(*window).MeasuredTop == top)
            return window;
    return nullptr;
}

void OnClientMessage(x11::Connection& connection, const WindowPtr& window,
                     XClientMessageEvent& event) {
    if (event.message_type != connection.atoms.WmProtocols || event.format != 32) return;
    const Atom protocol = static_cast<Atom>(event.data.l[0]);
    if (protocol == connection.atoms.WmDeleteWindow) {
        report::CloseAsked(window->Handle);
    } else if (protocol == connection.atoms.NetWmPing) {
        connection.AnswerPing(event);
    }
}

// Another client destroyed the window (the layer's own destroying forgets it
// first): from now on there is nothing on the display to ask for, and the
// Win32 side learns that the window is gone.
void OnDestroyed(const WindowPtr& window, const XDestroyWindowEvent& event) {
    x11::XWindowState& state = StateOf(*window);
    if (event.window != state.XWindow) return;
    state.XWindow = 0;
    state.Mapped = false;
    x11::NoteDestroyedByOthers(event.display, event.serial);
    report::Destroyed(window->Handle);
}

// Without a manager nobody gives a newly shown window the keyboard, as Win32
// would. A window in a manager's frame has one: asking the server whether one
// runs would cost two round trips.
void OnMapped(x11::Connection& connection, Wnd& window) {
    if (!StateOf(window).FocusWhenMapped) return;
    StateOf(window).FocusWhenMapped = false;
    const bool inFrame = StateOf(window).XParent != connection.root;
    if (inFrame || connection.WindowManagerRunning()) return;
    x11::ErrorTrap trap(connection.display);
    XSetInputFocus(connection.display, StateOf(window).XWindow, RevertToParent, CurrentTime);
}

// The keys something acts on: letters, function keys (Alt+F4 closes) and Alt.
WPARAM VirtualKey(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return 'A' + (keysym - XK_a);
    if (keysym >= XK_A && keysym <= XK_Z) return 'A' + (keysym - XK_A);
    if (keysym >= XK_F1 && keysym <= XK_F12) return VK_F1 + (keysym - XK_F1);
    switch (keysym) {
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
            return VK_MENU;
        default:
            return 0;
    }
}

void OnKey(const WindowPtr& window, XKeyEvent& event) {
    report::Key key;
    key.VirtualKey = VirtualKey(XLookupKeysym(&event, 0));
    if (key.VirtualKey == 0) return;
    key.ScanCode = event.keycode >= 8 ? event.keycode - 8 : 0;
    key.Down = event.type == KeyPress;
    key.AltHeld = (event.state & Mod1Mask) != 0;
    key.Time = static_cast<DWORD>(event.time);
    report::KeyInput(window->Handle, key);
}

void TranslateEvent(x11::Connection& connection, XEvent& event) {
    const ::Window target = EventWindow(event);
    auto own = OwnWindows().find(target);
    if (own != OwnWindows().end()) {
        own->second->HandleEvent(event);
        return;
    }
    WindowPtr window = x11::WindowFromX(target);
    if (window == nullptr) {
        if (event.type != ConfigureNotify) return;
        if (WindowPtr framed = WindowOfTop(target))
            OnTopConfigured(connection, framed, event.xconfigure);
        return;
    }
    switch (event.type) {
        case Expose: {
            const XExposeEvent& e = event.xexpose;
            report::Exposed(window->Handle, RECT{e.x, e.y, e.x + e.width, e.y + e.height});
            NoteShown(connection, *window);
            break;
        }
        case ConfigureNotify:
            OnConfigure(connection, window, event.xconfigure);
            break;
        case ReparentNotify:
            OnReparent(connection, window, event.xreparent);
            break;
        case MapNotify:
            StateOf(*window).Mapped = true;
            report::Mapped(window->Handle);
            OnMapped(connection, *window);
            break;
        case UnmapNotify:
            StateOf(*window).Mapped = false;
            report::Unmapped(window->Handle);
            break;
        case PropertyNotify:
            if (event.xproperty.atom == connection.atoms.NetFrameExtents)
                OnFrameExtents(connection, window);
            // Leaving a state the manager held the window in.
            else if (event.xproperty.atom == connection.atoms.NetWmState ||
                     event.xproperty.atom == connection.atoms.WmState)
                KeepOuterRect(connection, window);
            break;
        case DestroyNotify:
            OnDestroyed(window, event.xdestroywindow);
            break;
        case ClientMessage:
            OnClientMessage(connection, window, event.xclient);
            break;
        case FocusIn:
            if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) break;
            if (event.xfocus.detail == NotifyPointer) break;
            report::FocusGained(window->Handle);
            break;
        case FocusOut:
            if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) break;
            if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior)
                break;
            report::FocusLost(window->Handle);
            break;
        case KeyPress:
        case KeyRelease:
            OnKey(window, event.xkey);
            break;
        default:
            break;
    }
}

}  // namespace

namespace win32::x11 {

void ProcessEvents(Connection& connection) {
    while (XPending(connection.display) > 0) {
        XEvent event;
        XNextEvent(connection.display, &event);
        TranslateEvent(connection, event);
    }
    ReportHeldErrors();
}

void AddOwnXWindow(::Window window, OwnXWindow* handler) {
    OwnWindows()[window] = handler;
}

void RemoveOwnXWindow(::Window window) {
    OwnWindows().erase(window);
}

}  // namespace win32::x11
