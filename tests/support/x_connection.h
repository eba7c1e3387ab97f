// The tests' own X client: looks at the program's (or the Win32 layer's)
// windows from outside, as another client would, and does to them what a
// user, a window manager or a hostile client would.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "image.h"

namespace testing_support {

struct Rect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};
inline bool operator==(Rect a, Rect b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}
std::ostream& operator<<(std::ostream& out, Rect r);

struct FrameExtents {
    long Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// Who answers the X errors of this process's connections: Xlib keeps one
// handler for all of them.
enum class XErrors {
    // Ours, which counts them (ErrorCount) and never ends the process: for
    // a test whose program runs apart, talking to a window that may have
    // just gone.
    Counted,
    // Whoever the process has: for a test that runs the Win32 layer in its
    // own process, whose handler must stay the layer's.
    LeftToTheProcess
};

// One connection.
class XConnection {
public:
    explicit XConnection(const std::string& display, XErrors errors = XErrors::Counted);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* Get() const { return dpy_; }
    Window Root() const { return DefaultRootWindow(dpy_); }
    Atom AtomOf(const char* name) const { return XInternAtom(dpy_, name, False); }
    void Sync() const { XSync(dpy_, False); }

    // --- finding and reading windows ---------------------------------------
    // Viewable client windows (top level, or inside a manager's frame) whose
    // WM_NAME or _NET_WM_NAME is title.
    std::vector<Window> FindByTitle(const std::string& title) const;
    // The first window, mapped or not (depth-first from the root), whose
    // WM_NAME is `name`; None if there is none.
    Window FindByName(const std::string& name) const;
    // Waits for exactly one such window to be viewable.
    std::optional<Window> WaitForWindow(const std::string& title, milliseconds timeout) const;
    // Viewable top-level windows created by the same client as `w`: its
    // windows share the resource-id base the server gave that client.
    std::vector<Window> TopLevelsOfSameClient(Window w) const;

    std::optional<std::string> TextProperty(Window w, const char* name,
                                            const char* type = "STRING") const;
    std::optional<std::vector<long>> CardinalProperty(Window w, const char* name,
                                                      const char* type = "CARDINAL") const;
    std::optional<FrameExtents> Extents(Window w) const;

    // The ancestor that is a child of the root: the manager's frame, or the
    // window itself.
    Window TopLevel(Window w) const;
    // The ancestor that is a child of the root (the manager's frame, or the
    // window itself), as x, y and outer size including its border.
    Rect OuterRect(Window w) const;
    // The window's inside (client area) in root coordinates.
    Rect ClientRect(Window w) const;
    // The outer rectangle as the manager means it: the client area grown by
    // the _NET_FRAME_EXTENTS it publishes (its frame window may be larger,
    // with invisible borders to grab), else OuterRect.
    Rect FrameRect(Window w) const;

    // The client area as the screen shows it.
    Image Capture(Window w) const;
    Image Capture(Window w, Rect part) const;
    // The pixel colour as 0xRRGGBB.
    uint32_t PixelAt(Window w, int x, int y) const;

    // --- acting on windows ---------------------------------------------------
    // A WM_PROTOCOLS message of `protocol` ("WM_DELETE_WINDOW",
    // "_NET_WM_PING"), as a manager sends it: its time stamp, and `data2`
    // (_NET_WM_PING's is the window).
    void SendProtocol(Window w, const char* protocol, long timestamp = CurrentTime,
                      long data2 = 0) const;
    // What a manager sends when the user closes the window.
    void SendDeleteWindow(Window w) const;
    // A close request to the manager (_NET_CLOSE_WINDOW), or, with no manager
    // running, the WM_DELETE_WINDOW a manager would send.
    void RequestClose(Window w, bool viaManager) const;
    void Resize(Window w, int width, int height) const;
    // Resizes and waits until the server (or the manager) has done it, so a
    // request sent afterwards reaches the window's owner after the news of
    // its new size.
    bool ResizeAndWait(Window w, int width, int height, milliseconds timeout) const;
    void MoveResize(Window w, int x, int y, int width, int height) const;
    // A repaint request as the server sends it when part of a window is exposed.
    void SendExpose(Window w, Rect area, int count = 0) const;
    void SendClientMessage(Window to, Window about, Atom type, int format,
                           const long (&data)[5]) const;
    // A key pressed and released in w, as a user would to dismiss a dialog.
    void PressKey(Window w, unsigned long keysym) const;
    // Paints a rectangle into another client's window, behind its back.
    void Scribble(Window w, Rect area, uint32_t rgb) const;

    int ErrorCount() const;

private:
    Display* dpy_;
};

// A plain window on top of everything, for covering part of another one.
class CoveringWindow {
public:
    CoveringWindow(const XConnection& x, Rect onRoot, uint32_t rgb);
    ~CoveringWindow();
    CoveringWindow(const CoveringWindow&) = delete;
    CoveringWindow& operator=(const CoveringWindow&) = delete;

private:
    const XConnection& x_;
    Window w_;
};

}  // namespace testing_support
