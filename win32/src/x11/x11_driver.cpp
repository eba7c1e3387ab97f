// The X11 driver: each window of the layer is an X top-level window.
//
// Geometry is Win32's: the semantic side speaks of the outer rectangle,
// frame included. Under an EWMH window manager the frame widths come from
// _NET_FRAME_EXTENTS (asked for before the window is mapped), under one that
// publishes none from the window tree (its frame window), and the size hints
// carry NorthWest gravity with a user-given position, so the manager puts the
// frame's top-left corner where the program asked. Without a manager there is
// no frame and the X window is the outer rectangle.
#include "x11_driver.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "ansi_text.h"
#include "client_region.h"
#include "display_environment.h"
#include "icons.h"
#include "message_queue.h"
#include "wake_signal.h"
#include "x11_image_transfer.h"

namespace win32::x11 {
namespace {

// Managers that answer _NET_REQUEST_FRAME_EXTENTS do so at once; one that
// stays silent (fluxbox) or is slow must not hold the first frame back: frame
// widths that come after mapping still resize the client.
constexpr int kFrameExtentsWaitMs = 50;

// X wants the title in UTF-8 (_NET_WM_NAME) and Latin-1 (WM_NAME); the
// program's ANSI code page, Windows-1252, differs from Latin-1 only in
// 0x80..0x9F.
std::string Latin1FromAnsi(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0) c = '?';
    return text;
}

void SetTextProperty(Connection& connection, ::Window w, Atom property, Atom type,
                     const std::string& v) {
    XChangeProperty(connection.display, w, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(v.data()), static_cast<int>(v.size()));
}

}  // namespace

void SetTitleProperties(Connection& connection, ::Window w, const std::string& text) {
    const std::string utf8 = Utf8FromAnsi(text), latin1 = Latin1FromAnsi(text);
    SetTextProperty(connection, w, connection.atoms.NetWmName, connection.atoms.Utf8String, utf8);
    SetTextProperty(connection, w, connection.atoms.NetWmIconName, connection.atoms.Utf8String,
                    utf8);
    SetTextProperty(connection, w, XA_WM_NAME, XA_STRING, latin1);
    SetTextProperty(connection, w, XA_WM_ICON_NAME, XA_STRING, latin1);
}

void SetTopLevelProperties(Connection& connection, ::Window xWindow, Atom type, const Wnd* owner) {
    const std::string program = Connection::ProgramName();
    // Both parts are the program's name, as Wine names a program's windows:
    // desktops find the program's desktop entry by the class part, which a
    // Win32 window class name (TForm1) would not match.
    XClassHint classHint;
    classHint.res_name = const_cast<char*>(program.c_str());
    classHint.res_class = const_cast<char*>(program.c_str());
    XSetClassHint(connection.display, xWindow, &classHint);

    // A manager may end a window's process by _NET_WM_PID, which means
    // something only on the machine WM_CLIENT_MACHINE names: both, or
    // neither when the host's name cannot be had (the window works alike).
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
        SetTextProperty(connection, xWindow, XA_WM_CLIENT_MACHINE, XA_STRING, host);
        const unsigned long pid = static_cast<unsigned long>(getpid());
        XChangeProperty(connection.display, xWindow, connection.atoms.NetWmPid, XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    }

    Atom protocols[] = {connection.atoms.WmDeleteWindow, connection.atoms.NetWmPing};
    XSetWMProtocols(connection.display, xWindow, protocols, 2);

    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(connection.display, xWindow, &hints);

    const unsigned long typeItem = type;
    XChangeProperty(connection.display, xWindow, connection.atoms.NetWmWindowType, XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&typeItem), 1);

    if (owner != nullptr)
        XSetTransientForHint(connection.display, xWindow, StateOf(*owner).XWindow);
}

namespace {

// The window's icons as _NET_WM_ICON: width, height and the ARGB rows of
// each size, largest first; with `all`, also the PNG pictures decoded only
// now. Without icons the property goes, and the manager shows its own.
void SetIconProperty(Connection& connection, const Wnd& window, ::Window xWindow, bool all) {
    const std::vector<const IconImage*> images = WindowIconImages(window, all);
    if (images.empty()) {
        XDeleteProperty(connection.display, xWindow, connection.atoms.NetWmIcon);
        return;
    }
    // Through XCB, which takes format-32 data as 32-bit values: Xlib would
    // want a long for each, twice the memory for the 256-pixel picture.
    // One block of the exact size: grown step by step, the steps would stay
    // behind in the heap.
    size_t count = 0;
    for (const IconImage* image : images) count += 2 + image->Pixels.size();
    std::vector<uint32_t> data;
    data.reserve(count);
    for (const IconImage* image : images) {
        data.push_back(static_cast<uint32_t>(image->Width));
        data.push_back(static_cast<uint32_t>(image->Height));
        data.insert(data.end(), image->Pixels.begin(), image->Pixels.end());
    }
    ReleaseDecodedPictures(window);
    xcb_connection_t* xcb = XGetXCBConnection(connection.display);
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(xWindow),
                        static_cast<xcb_atom_t>(connection.atoms.NetWmIcon), XCB_ATOM_CARDINAL, 32,
                        static_cast<uint32_t>(data.size()), data.data());
}

void SetSizeHints(Connection& connection, const Wnd& window, ::Window xWindow, POINT outerOrigin,
                  SIZE client, bool positioned) {
    XSizeHints hints{};
    hints.flags = PSize | USSize | PWinGravity;
    if (positioned) hints.flags |= PPosition | USPosition;
    // Obsolete fields, but some managers still read them.
    hints.x = outerOrigin.x;
    hints.y = outerOrigin.y;
    hints.width = client.cx;
    hints.height = client.cy;
    hints.win_gravity = NorthWestGravity;
    if (!(window.Style & WS_THICKFRAME)) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = client.cx;
        hints.min_height = hints.max_height = client.cy;
    }
    XSetWMNormalHints(connection.display, xWindow, &hints);
}

// Asks the manager how wide its frame will be, before the window is mapped,
// so the client size can make the outer size come out as asked.
void LearnFrameExtents(Connection& connection, XWindowState& state, RECT& frame) {
    const ::Window xWindow = state.XWindow;
    if (!connection.WindowManagerRunning() ||
        !connection.ManagerSupports(connection.atoms.NetRequestFrameExtents))
        return;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = xWindow;
    request.xclient.message_type = connection.atoms.NetRequestFrameExtents;
    request.xclient.format = 32;
    XSendEvent(connection.display, connection.root, False,
               SubstructureNotifyMask | SubstructureRedirectMask, &request);
    XFlush(connection.display);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameExtentsWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        // Only this window's property changes are taken out of the queue.
        while (XCheckTypedWindowEvent(connection.display, xWindow, PropertyNotify, &event)) {
            if (event.xproperty.atom == connection.atoms.NetFrameExtents) {
                if (ReadFrameExtents(connection, xWindow, frame)) state.FrameKnown = true;
                return;
            }
        }
        WaitForServer(connection, 10);
    }
}

class X11Driver : public Driver {
public:
    explicit X11Driver(Connection& connection) : connection_(connection) {}

    const char* Name() const override { return "x11"; }
    LONG LargestSize() const override { return kMaxXSize; }

    CreatedWindow Create(const Wnd& window, const RECT& outer, bool positioned) override {
        auto state = std::make_unique<XWindowState>();
        XSetWindowAttributes attributes{};
        // The server never paints the background (erasing is WM_ERASEBKGND's),
        // and keeps the old pixels at the top-left on a resize, so only the new
        // area is exposed.
        attributes.background_pixmap = None;
        attributes.bit_gravity = NorthWestGravity;
        attributes.event_mask = ExposureMask | StructureNotifyMask | FocusChangeMask |
                                PropertyChangeMask | KeyPressMask | KeyReleaseMask;
        const int width = outer.right - outer.left, height = outer.bottom - outer.top;
        state->XWindow =
            connection_.CreateTopLevel(outer.left, outer.top, ClampSize(width, LargestSize()),
                                       ClampSize(height, LargestSize()),
                                       CWBackPixmap | CWBitGravity | CWEventMask, attributes);
        state->XParent = connection_.root;
        // The icon's large PNG pictures and the class cursor (the window's
        // pointer: without one the window shows its parent's, the frame's,
        // which may be a resize arrow) come once its first picture has gone
        // out: see Flush.
        const AfterFirstPaint later{state->XWindow, WindowIconsUndecoded(window),
                                    WindowCursor(window) == StockCursor::Arrow};
        try {
            SetTopLevelProperties(connection_, state->XWindow,
                                  connection_.atoms.NetWmWindowTypeNormal,
                                  FindWindowQuietly(window.Owner).get());
            SetIconProperty(connection_, window, state->XWindow, false);
            if (later.Icons || later.Arrow) afterFirstPaint_.push_back(later);
        } catch (...) {
            // No window is made: none is left on the display either.
            XDestroyWindow(connection_.display, state->XWindow);
            throw;
        }
        CreatedWindow created;
        LearnFrameExtents(connection_, *state, created.Frame);
        const RECT& frame = created.Frame;
        created.ClientOrigin = POINT{outer.left + frame.left, outer.top + frame.top};
        created.ClientSize = SIZE{ClampSize(width - frame.left - frame.right, LargestSize()),
                                  ClampSize(height - frame.top - frame.bottom, LargestSize())};
        // Once the manager has answered the frame request: placed as well as
        // sized, as it may move the unmapped window meanwhile (openbox does,
        // under a rule of its own) and takes it where it finds it at mapping.
        // Otherwise the window is as made: a request now would only race with
        // the manager's taking it (weston's then puts it at the screen's corner).
        if (state->FrameKnown) {
            state->LastConfigureRequest = NextRequest(connection_.display);
            XMoveResizeWindow(connection_.display, state->XWindow, outer.left, outer.top,
                              created.ClientSize.cx, created.ClientSize.cy);
        }
        state->KeptOuter = RECT{outer.left, outer.top, outer.left + width, outer.top + height};
        state->KeepOuter = true;
        SetSizeHints(connection_, window, state->XWindow, POINT{outer.left, outer.top},
                     created.ClientSize, positioned);
        created.Native = std::move(state);
        return created;
    }

    bool Exists(const Wnd& window) const override {
        return window.Native != nullptr && StateOf(window).XWindow != 0;
    }

    void Destroy(Wnd& window) override {
        if (!Exists(window)) return;
        const ::Window xWindow = StateOf(window).XWindow;
        afterFirstPaint_.erase(
            std::remove_if(afterFirstPaint_.begin(), afterFirstPaint_.end(),
                           [&](const AfterFirstPaint& later) { return later.XWindow == xWindow; }),
            afterFirstPaint_.end());
        XDestroyWindow(connection_.display, StateOf(window).XWindow);
        XFlush(connection_.display);
        StateOf(window).XWindow = 0;
    }

    void SetText(Wnd& window) override {
        if (Exists(window)) SetTitleProperties(connection_, StateOf(window).XWindow, window.Text);
    }

    void SetIcon(const Wnd& window) override {
        if (!Exists(window)) return;
        const ::Window xWindow = StateOf(window).XWindow;
        // Before the first paint, as at creation: the PNG pictures come after it.
        const bool firstPaintDone = std::none_of(
            afterFirstPaint_.begin(), afterFirstPaint_.end(),
            [&](const AfterFirstPaint& later) { return later.XWindow == xWindow && later.Icons; });
        SetIconProperty(connection_, window, xWindow, firstPaintDone);
    }

    void Show(Wnd& window, bool activate) override {
        XWindowState& state = StateOf(window);
        // Without a manager nobody gives the new window the keyboard; Win32
        // would. It can take it once mapped (x11_events.cpp).
        state.FocusWhenMapped = activate;
        XMapWindow(connection_.display, state.XWindow);
        XFlush(connection_.display);
    }

    void Hide(Wnd& window, bool withdraw) override {
        if (Exists(window)) {
            if (withdraw)
                XWithdrawWindow(connection_.display, StateOf(window).XWindow, connection_.screen);
            else
                XUnmapWindow(connection_.display, StateOf(window).XWindow);
        }
        XFlush(connection_.display);
    }

    void Place(Wnd& window, std::optional<POINT> moveTo,
               std::optional<WindowSize> resizeTo) override {
        XWindowState& state = StateOf(window);
        XWindowChanges changes{};
        if (moveTo) {
            changes.x = moveTo->x;
            changes.y = moveTo->y;
        }
        if (resizeTo) {
            changes.width = resizeTo->Client.cx;
            changes.height = resizeTo->Client.cy;
        }
        state.LastConfigureRequest = NextRequest(connection_.display);
        if (moveTo) {
            const LONG width = state.KeptOuter.right - state.KeptOuter.left;
            const LONG height = state.KeptOuter.bottom - state.KeptOuter.top;
            state.KeptOuter = RECT{moveTo->x, moveTo->y, moveTo->x + width, moveTo->y + height};
        }
        if (resizeTo) {
            state.KeptOuter.right = state.KeptOuter.left + resizeTo->Outer.cx;
            state.KeptOuter.bottom = state.KeptOuter.top + resizeTo->Outer.cy;
            state.KeepOuter = true;
            state.KeepOrigin = false;
        }
        XConfigureWindow(connection_.display, state.XWindow,
                         (moveTo ? CWX | CWY : 0) | (resizeTo ? CWWidth | CWHeight : 0), &changes);
        XFlush(connection_.display);
    }

    void Focus(Wnd& window) override {
        XWindowState& state = StateOf(window);
        if (!state.Mapped) return;
        ErrorTrap trap(connection_.display);  // the window may go unviewable meanwhile
        XSetInputFocus(connection_.display, state.XWindow, RevertToParent, CurrentTime);
    }

    std::unique_ptr<WindowCanvas> Canvas(Wnd& window, const ClientRegion& clip) override;
    std::unique_ptr<MessageDialog> OpenMessageDialog(HWND owner, const std::string& caption,
                                                     const std::string& text) override {
        return x11::OpenMessageDialog(connection_, owner, caption, text);
    }

    PixelBlockLender* PixelLender() override { return &BlockLender(connection_); }

    void Flush() override {
        XFlush(connection_.display);
        if (afterFirstPaint_.empty()) return;
        // Without the memory for them now, the icons and the arrow come at a
        // later flush: the picture already sent is what matters.
        try {
            FinishFirstPaints();
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
    }
    void ProcessEvents() override { x11::ProcessEvents(connection_); }
    void Wait(int timeoutMs) override {
        XFlush(connection_.display);
        if (XEventsQueued(connection_.display, QueuedAfterReading) > 0) return;
        wake_.WaitWith(ConnectionNumber(connection_.display), timeoutMs);
    }
    void Wake() override { wake_.Wake(); }

private:
    // What a window gets once its first paint is over and its picture sent,
    // so that the first frame does not wait for it: the icon's PNG pictures
    // (the 256-pixel one alone is a quarter of a megabyte to decode and send)
    // and the arrow, whose first use loads the user's cursor theme (Xlib opens
    // libXcursor and reads the theme's files; bench/README.md has what that
    // cost the first frame). Neither is seen before the window is: the
    // manager takes a new _NET_WM_ICON when it comes, and the pointer has no
    // business there before.
    struct AfterFirstPaint {
        ::Window XWindow;
        bool Icons;
        bool Arrow;
    };

    void FinishFirstPaints() {
        std::vector<AfterFirstPaint> waiting;
        bool sent = false;
        for (const AfterFirstPaint& later : afterFirstPaint_) {
            const WindowPtr window = WindowFromX(later.XWindow);
            if (window == nullptr) continue;
            if (!window->Exposed || window->HasUpdate()) {
                waiting.push_back(later);
                continue;
            }
            if (later.Icons) SetIconProperty(connection_, *window, later.XWindow, true);
            if (later.Arrow) {
                if (arrow_ == None) arrow_ = XCreateFontCursor(connection_.display, XC_left_ptr);
                XDefineCursor(connection_.display, later.XWindow, arrow_);
            }
            sent = true;
        }
        afterFirstPaint_.swap(waiting);
        if (sent) XFlush(connection_.display);
    }

    Connection& connection_;
    WakeSignal wake_;
    ::Cursor arrow_ = None;
    std::vector<AfterFirstPaint> afterFirstPaint_;
};

// A window DC's drawing: a GC on the window, clipped to the DC's region.
class X11Canvas : public WindowCanvas {
public:
    X11Canvas(Connection& connection, ::Window window, const ClientRegion& clip)
        : connection_(connection),
          window_(window),
          gc_(XCreateGC(connection_.display, window, 0, nullptr)) {
        XSetGraphicsExposures(connection_.display, gc_, False);
        std::vector<XRectangle> boxes;
        for (const RECT& rect : clip.Rects())
            boxes.push_back(XRectangle{static_cast<short>(rect.left), static_cast<short>(rect.top),
                                       static_cast<unsigned short>(rect.right - rect.left),
                                       static_cast<unsigned short>(rect.bottom - rect.top)});
        XSetClipRectangles(connection_.display, gc_, 0, 0, boxes.data(),
                           static_cast<int>(boxes.size()), Unsorted);
    }
    ~X11Canvas() override { XFreeGC(connection_.display, gc_); }
    X11Canvas(const X11Canvas&) = delete;
    X11Canvas& operator=(const X11Canvas&) = delete;

    void Fill(const RECT& rect, COLORREF color) override {
        XSetForeground(connection_.display, gc_, connection_.PixelFor(color));
        XFillRectangle(connection_.display, window_, gc_, rect.left, rect.top,
                       rect.right - rect.left, rect.bottom - rect.top);
    }
    bool Put(const Bitmap& source, int sx, int sy, int x, int y, int cx, int cy) override {
        return PutBitmap(connection_, window_, gc_, source, sx, sy, x, y, cx, cy);
    }

private:
    Connection& connection_;
    const ::Window window_;
    const GC gc_;
};

std::unique_ptr<WindowCanvas> X11Driver::Canvas(Wnd& window, const ClientRegion& clip) {
    return std::make_unique<X11Canvas>(connection_, StateOf(window).XWindow, clip);
}

Driver* Open(std::string& failure) {
    Connection* connection = Connection::Get();
    if (connection == nullptr) {
        failure = Connection::OpenFailure();
        return nullptr;
    }
    return new X11Driver(*connection);  // lives as long as the process
}

}  // namespace

const DriverEntry kDriverEntry{"x11", EnvironmentNamesXDisplay, "DISPLAY is not set", Open};

void WaitForServer(Connection& connection, int timeoutMs) {
    if (XEventsQueued(connection.display, QueuedAfterReading) > 0) return;
    pollfd server{ConnectionNumber(connection.display), POLLIN, 0};
    poll(&server, 1, timeoutMs);
}

XWindowState& StateOf(Wnd& window) {
    return static_cast<XWindowState&>(*window.Native);
}

const XWindowState& StateOf(const Wnd& window) {
    return static_cast<const XWindowState&>(*window.Native);
}

::Window XWindowOf(HWND handle) {
    WindowPtr window = FindWindowQuietly(handle);
    return window != nullptr && window->Native != nullptr ? StateOf(*window).XWindow : 0;
}

WindowPtr WindowFromX(::Window xWindow) {
    for (const WindowPtr& window : AllWindows())
        if (window->Native != nullptr && StateOf(*window).XWindow == xWindow) return window;
    return nullptr;
}

}  // namespace win32::x11
