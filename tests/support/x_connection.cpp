/*
 * Looks at and acts on the windows of an X server as one more client of it, through a single Xlib
 * connection. Searches walk the window tree from the root and filter by title, name or owning
 * client, and the rectangle and capture methods then ask the server about the window found. The
 * window tree isn't locked during a walk, so a window may vanish between two requests, and the
 * helpers turn such a failed query into an empty or false answer. Requests that have no reply are
 * flushed or synced before the method returns, since Xlib would otherwise leave them in its
 * buffer.
 */
#include "x_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <atomic>
#include <map>
#include <stdexcept>

namespace testing_support {

namespace {

// Shared by every connection in the process and never set back to zero, so a test compares the
// count before and after a step.
std::atomic<int> errorCount{0};

// Returning is what keeps the process alive, as Xlib's default handler exits. Xlib ignores the
// value returned.
int CountError(Display*, XErrorEvent*) {
    ++errorCount;
    return 0;
}

// The lowest set bit's position, for decoding a visual's colour masks.
int Shift(unsigned long mask) {
    // For 0xFF00 the loop runs eight times and gives 8. A zero mask has no set bit, so it is
    // tested first to end the loop, giving 0.
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

struct Tree {
    Window Parent = None;
    std::vector<Window> Children;
};

// A failed query gives no parent and no children, so a window that has just gone looks like a
// leaf.
Tree QueryTree(Display* dpy, Window w) {
    Tree t;
    Window root = None, parent = None, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
        t.Parent = parent;
        t.Children.assign(children, children + n);
    }
    if (children) XFree(children);
    return t;
}

bool Viewable(Display* dpy, Window w) {
    XWindowAttributes a;
    // IsViewable means mapped with all its ancestors mapped too, so a window inside a hidden frame
    // doesn't count.
    return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

// Adds each window before its own descendants. The starting window itself is left out.
void Collect(Display* dpy, Window w, std::vector<Window>& all) {
    for (Window c : QueryTree(dpy, w).Children) {
        all.push_back(c);
        Collect(dpy, c, all);
    }
}

// The part of every resource id the server gives one client in common. The
// mask is the same for every client of a server; Xlib keeps ours in the
// display's fourth private field (resource_mask in Xlibint.h).
XID ClientBase(Display* dpy, XID id) {
    // With a mask of 0x1FFFFF, id 0x2400007 gives 0x2400000, as does every other id of that
    // client.
    return id & ~reinterpret_cast<_XPrivDisplay>(dpy)->private4;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, Rect r) {
    return out << r.Width << "x" << r.Height << " at (" << r.X << ", " << r.Y << ")";
}

XConnection::XConnection(const std::string& display, XErrors errors)
    : dpy_(XOpenDisplay(display.c_str())) {
    // Throwing here means the destructor doesn't run, so XCloseDisplay gets no null display.
    if (!dpy_) throw std::runtime_error("cannot connect to display " + display);
    if (errors == XErrors::Counted) XSetErrorHandler(CountError);
}

XConnection::~XConnection() {
    // The server destroys what this connection created, so a CoveringWindow must be gone before
    // its connection.
    XCloseDisplay(dpy_);
}

int XConnection::ErrorCount() const {
    // Errors arrive some time after the request that caused them. The round trip brings in those
    // of this connection's earlier requests before the count is read.
    Sync();
    return errorCount;
}

std::optional<std::string> XConnection::TextProperty(Window w, const char* name,
                                                     const char* type) const {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> out;
    // Success alone isn't enough: a missing property also succeeds, with type None, and one of
    // another type comes back without its data. The length is in 32-bit units, so at most 16384
    // bytes are read. A property that exists but is empty gives an empty string, not nullopt.
    if (XGetWindowProperty(dpy_, w, AtomOf(name), 0, 4096, False, AtomOf(type), &actualType,
                           &format, &count, &after, &data) == Success &&
        actualType == AtomOf(type) && format == 8)
        out = std::string(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return out;
}

std::optional<std::vector<long>> XConnection::CardinalProperty(Window w, const char* name,
                                                               const char* type) const {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::vector<long>> out;
    // Here the same limit means 4096 items, as each fills one 32-bit unit.
    if (XGetWindowProperty(dpy_, w, AtomOf(name), 0, 4096, False, AtomOf(type), &actualType,
                           &format, &count, &after, &data) == Success &&
        actualType == AtomOf(type) && format == 32) {
        // Xlib hands 32-bit items back as longs.
        const long* items = reinterpret_cast<const long*>(data);
        out = std::vector<long>(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

std::optional<FrameExtents> XConnection::Extents(Window w) const {
    const auto v = CardinalProperty(w, "_NET_FRAME_EXTENTS");
    // The property lists left, right, top, bottom, the order of the struct's members.
    if (!v || v->size() != 4) return std::nullopt;
    return FrameExtents{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
}

std::vector<Window> XConnection::FindByTitle(const std::string& title) const {
    std::vector<Window> all, found;
    Collect(dpy_, Root(), all);
    for (Window w : all) {
        const auto name = TextProperty(w, "WM_NAME");
        const auto netName = TextProperty(w, "_NET_WM_NAME", "UTF8_STRING");
        // An absent property compares unequal to any title, even an empty one. Viewable costs
        // another round trip, so it is asked only of windows whose title matches.
        if ((name == title || netName == title) && Viewable(dpy_, w)) found.push_back(w);
    }
    return found;
}

Window XConnection::FindByName(const std::string& name) const {
    // A stack in place of recursion, so the search can stop at the first match. Children are taken
    // from the back, which is the topmost sibling first.
    std::vector<Window> pending{Root()};
    while (!pending.empty()) {
        const Window w = pending.back();
        pending.pop_back();
        char* windowName = nullptr;
        if (XFetchName(dpy_, w, &windowName) && windowName != nullptr) {
            const bool match = name == windowName;
            XFree(windowName);
            if (match) return w;
        }
        const std::vector<Window> children = QueryTree(dpy_, w).Children;
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return None;
}

std::optional<Window> XConnection::WaitForWindow(const std::string& title,
                                                 milliseconds timeout) const {
    std::optional<Window> w;
    WaitUntil(
        [&] {
            const auto found = FindByTitle(title);
            // Two windows with the title count as not ready, so the wait goes on until one is left
            // or the time is up. The result is read from w, which stays empty on a timeout.
            if (found.size() == 1) w = found[0];
            return w.has_value();
        },
        timeout, milliseconds(10));
    return w;
}

std::vector<Window> XConnection::TopLevelsOfSameClient(Window of) const {
    std::vector<Window> all, found;
    Collect(dpy_, Root(), all);
    // Only arithmetic on the id. A button inside the client's own dialog shares this base with its
    // parent and is skipped below, while a dialog inside a manager's frame has a parent with
    // another base and is kept.
    const XID base = ClientBase(dpy_, of);
    for (Window w : all) {
        if (ClientBase(dpy_, w) != base || !Viewable(dpy_, w)) continue;
        // Top level: its parent is the root, or belongs to someone else
        // (the manager's frame).
        const Window parent = QueryTree(dpy_, w).Parent;
        if (parent == Root() || ClientBase(dpy_, parent) != base) found.push_back(w);
    }
    return found;
}

Window XConnection::TopLevel(Window w) const {
    for (;;) {
        const Window parent = QueryTree(dpy_, w).Parent;
        // The root has no parent, and neither has a window whose query failed; both are returned
        // as they are.
        if (parent == None || parent == Root()) return w;
        w = parent;
    }
}

Rect XConnection::OuterRect(Window w) const {
    const Window top = TopLevel(w);
    XWindowAttributes a{};
    XGetWindowAttributes(dpy_, top, &a);
    // The position is that of the border's outer corner, but the size leaves the border out: 100
    // wide with a border of 2 gives 104.
    return Rect{a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
}

Rect XConnection::ClientRect(Window w) const {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy_, w, &a);
    int x = 0, y = 0;
    Window child = None;
    // The attributes give a position relative to the parent, which may be a frame, so the server
    // translates the inner corner to the root instead.
    XTranslateCoordinates(dpy_, w, Root(), 0, 0, &x, &y, &child);
    return Rect{x, y, a.width, a.height};
}

Rect XConnection::FrameRect(Window w) const {
    const auto e = Extents(w);
    if (!e) return OuterRect(w);
    const Rect c = ClientRect(w);
    // A 400x300 client area at (100, 120) with extents 4, 4, 24, 4 gives 408x328 at (96, 96).
    return Rect{c.X - static_cast<int>(e->Left), c.Y - static_cast<int>(e->Top),
                c.Width + static_cast<int>(e->Left + e->Right),
                c.Height + static_cast<int>(e->Top + e->Bottom)};
}

Image XConnection::Capture(Window w) const {
    // Only the size is used, as the part to capture is given in the window's own coordinates.
    const Rect r = ClientRect(w);
    return Capture(w, Rect{0, 0, r.Width, r.Height});
}

Image XConnection::Capture(Window w, Rect part) const {
    Image out(part.Width, part.Height);
    XImage* img = XGetImage(dpy_, w, part.X, part.Y, static_cast<unsigned>(part.Width),
                            static_cast<unsigned>(part.Height), AllPlanes, ZPixmap);
    if (!img) throw std::runtime_error("XGetImage failed (window not fully on screen?)");
    XWindowAttributes attributes{};
    const bool known = XGetWindowAttributes(dpy_, w, &attributes) != 0;
    // The order matters: without attributes the visual is null and must not be read. The image's
    // masks then have to do.
    if (!known || (attributes.visual->c_class == TrueColor && img->red_mask == 0xFF0000 &&
                   img->green_mask == 0xFF00 && img->blue_mask == 0xFF)) {
        const int rs = Shift(img->red_mask), gs = Shift(img->green_mask),
                  bs = Shift(img->blue_mask);
        for (int y = 0; y < part.Height; ++y) {
            for (int x = 0; x < part.Width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                // Each channel is moved down to bit 0 and then up to its place in 0xRRGGBB.
                out.At(x, y) = static_cast<uint32_t>((((p & img->red_mask) >> rs) << 16) |
                                                     (((p & img->green_mask) >> gs) << 8) |
                                                     ((p & img->blue_mask) >> bs));
            }
        }
        XDestroyImage(img);
        return out;
    }
    // Any other visual: the colours its pixel values stand for in the
    // window's colormap, as the screen shows them (a 5- or 10-bit channel,
    // a colour cube), rounded to 8 bits.
    std::map<unsigned long, uint32_t> colours;
    // Each distinct pixel value is kept once, so a single request can look them all up, however
    // large the image.
    for (int y = 0; y < part.Height; ++y)
        for (int x = 0; x < part.Width; ++x) colours.emplace(XGetPixel(img, x, y), 0);
    std::vector<XColor> query;
    for (const auto& entry : colours) query.push_back(XColor{entry.first, 0, 0, 0, 0, 0});
    XQueryColors(dpy_, attributes.colormap, query.data(), static_cast<int>(query.size()));
    // Adding half the divisor rounds to nearest: 33825, the middle level 16 of a 5-bit channel,
    // becomes 132. The largest product still fits an int.
    auto eight = [](unsigned short v) { return static_cast<uint32_t>((v * 255 + 32767) / 65535); };
    // XQueryColors fills in the colours and leaves the pixel value, which is the key back into the
    // map.
    for (const XColor& c : query)
        colours[c.pixel] = (eight(c.red) << 16) | (eight(c.green) << 8) | eight(c.blue);
    for (int y = 0; y < part.Height; ++y)
        for (int x = 0; x < part.Width; ++x) out.At(x, y) = colours[XGetPixel(img, x, y)];
    XDestroyImage(img);
    return out;
}

// Costs a whole capture for each pixel and throws as Capture does, so to read many pixels capture
// once and use the image.
uint32_t XConnection::PixelAt(Window w, int x, int y) const {
    return Capture(w, Rect{x, y, 1, 1}).At(0, 0);
}

void XConnection::SendClientMessage(Window to, Window about, Atom type, int format,
                                    const long (&data)[5]) const {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = about;
    e.xclient.message_type = type;
    e.xclient.format = format;
    for (int i = 0; i < 5; ++i) e.xclient.data.l[i] = data[i];
    // A manager selects these substructure events on the root, and so gets the message. With an
    // empty mask the server sends it to the client that created the window, whatever that client
    // has selected.
    const long mask =
        to == Root() ? SubstructureRedirectMask | SubstructureNotifyMask : NoEventMask;
    XSendEvent(dpy_, to, False, mask, &e);
    XFlush(dpy_);
}

void XConnection::SendProtocol(Window w, const char* protocol, long timestamp, long data2) const {
    const long data[5] = {static_cast<long>(AtomOf(protocol)), timestamp, data2, 0, 0};
    SendClientMessage(w, w, AtomOf("WM_PROTOCOLS"), 32, data);
}

void XConnection::SendDeleteWindow(Window w) const {
    SendProtocol(w, "WM_DELETE_WINDOW");
}

void XConnection::RequestClose(Window w, bool viaManager) const {
    if (!viaManager) return SendDeleteWindow(w);
    // Source 2: a pager or taskbar acting for the user.
    const long data[5] = {CurrentTime, 2, 0, 0, 0};
    // Sent to the root but about w, which is how the manager knows the window to close.
    SendClientMessage(Root(), w, AtomOf("_NET_CLOSE_WINDOW"), 32, data);
}

void XConnection::Resize(Window w, int width, int height) const {
    // Under a manager this is only a request, which it may change or carry out later. The size
    // excludes the border, and zero is an X error.
    XResizeWindow(dpy_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(dpy_);
}

bool XConnection::ResizeAndWait(Window w, int width, int height, milliseconds timeout) const {
    Resize(w, width, height);
    return WaitUntil(
        [&] {
            const Rect r = ClientRect(w);
            // The match must be exact, so a manager that settles on another size makes this wait
            // out its timeout.
            return r.Width == width && r.Height == height;
        },
        timeout, milliseconds(5));
}

void XConnection::MoveResize(Window w, int x, int y, int width, int height) const {
    XMoveResizeWindow(dpy_, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(dpy_);
}

void XConnection::SendExpose(Window w, Rect area, int count) const {
    XEvent e{};
    e.xexpose.type = Expose;
    e.xexpose.window = w;
    e.xexpose.x = area.X;
    e.xexpose.y = area.Y;
    e.xexpose.width = area.Width;
    e.xexpose.height = area.Height;
    // The number of Expose events still to follow; 0 marks the last, on which many clients do
    // their painting.
    e.xexpose.count = count;
    XSendEvent(dpy_, w, False, ExposureMask, &e);
    XFlush(dpy_);
}

void XConnection::PressKey(Window w, unsigned long keysym) const {
    XEvent e{};
    e.xkey.display = dpy_;
    e.xkey.window = w;
    e.xkey.root = Root();
    e.xkey.same_screen = True;
    // No modifier is set in the event, so a keysym that needs Shift arrives as its key's unshifted
    // one.
    e.xkey.keycode = XKeysymToKeycode(dpy_, keysym);
    e.xkey.x = e.xkey.y = 1;
    for (int type : {KeyPress, KeyRelease}) {
        e.xkey.type = type;
        // Propagation is on, so if no client selects key events on w the event goes to an ancestor
        // that has them selected.
        XSendEvent(dpy_, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XFlush(dpy_);
}

void XConnection::Scribble(Window w, Rect area, uint32_t rgb) const {
    GC gc = XCreateGC(dpy_, w, 0, nullptr);
    XSetForeground(dpy_, gc, rgb);  // a TrueColor 24-bit screen: the pixel is the colour
    XFillRectangle(dpy_, w, gc, area.X, area.Y, static_cast<unsigned>(area.Width),
                   static_cast<unsigned>(area.Height));
    XFreeGC(dpy_, gc);
    // A sync rather than a flush, so the paint is in the window on return. The owner gets no
    // Expose for it.
    XSync(dpy_, False);
}

CoveringWindow::CoveringWindow(const XConnection& x, Rect r, uint32_t rgb) : x_(x) {
    XSetWindowAttributes a{};
    a.override_redirect = True;  // placed exactly, never managed
    // The server fills the window with this itself, so no Expose needs handling here.
    a.background_pixel = rgb;
    w_ = XCreateWindow(x.Get(), x.Root(), r.X, r.Y, static_cast<unsigned>(r.Width),
                       static_cast<unsigned>(r.Height), 0, CopyFromParent, InputOutput,
                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(x.Get(), w_);
    // As no manager steps in, the window is on the screen once this returns.
    XSync(x.Get(), False);
}

CoveringWindow::~CoveringWindow() {
    XDestroyWindow(x_.Get(), w_);
    // Once this returns the server has uncovered the windows beneath and sent out their Expose
    // events.
    XSync(x_.Get(), False);
}

}  // namespace testing_support
