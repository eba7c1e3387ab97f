// MessageBox's dialog on X: a small window drawn with core X requests, with
// the caption as its title, the text wrapped to a readable width and an OK
// button. Enter, Escape, Space, a click on OK or the manager's close button
// end it.
#include "x11_message_box.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/keysym.h>
#include <unistd.h>
#include <xcb/xinerama.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "text_wrap.h"
#include "x11_driver.h"

namespace win32::x11 {
namespace {

// Rectangles that do not overlap give the empty one at the origin. Without this reset a gap in
// both directions would leave a negative width and height, and Area would take their product for a
// real overlap: -10 by -5 would count as 50.
RECT Intersection(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) r = RECT{0, 0, 0, 0};
    return r;
}

// One side is widened before the multiplication, so the product of two large sides is not limited
// to the range of a LONG.
long long Area(const RECT& r) {
    return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

// The right and bottom edges are outside: of two heads at 0..1920 and 1920..3840, only the second
// holds x = 1920.
bool Holds(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

std::vector<RECT> Monitors(Connection& connection) {
    // Xinerama tells the heads of a screen made of several, and a server with
    // RandR answers it with RandR's monitors: what managers place windows by.
    std::vector<RECT> monitors;
    xcb_connection_t* xcb = XGetXCBConnection(connection.display);
    // The extension data belongs to xcb and is not freed, unlike the reply below, which is ours.
    // The request is sent only where the server has the extension.
    const xcb_query_extension_reply_t* xinerama = xcb_get_extension_data(xcb, &xcb_xinerama_id);
    if (xinerama != nullptr && xinerama->present) {
        xcb_xinerama_query_screens_reply_t* reply =
            xcb_xinerama_query_screens_reply(xcb, xcb_xinerama_query_screens(xcb), nullptr);
        if (reply != nullptr) {
            const xcb_xinerama_screen_info_t* heads = xcb_xinerama_query_screens_screen_info(reply);
            for (int i = 0; i < xcb_xinerama_query_screens_screen_info_length(reply); ++i)
                if (heads[i].width > 0 && heads[i].height > 0)
                    monitors.push_back(RECT{heads[i].x_org, heads[i].y_org,
                                            heads[i].x_org + heads[i].width,
                                            heads[i].y_org + heads[i].height});
            std::free(reply);
        }
    }
    // The result is never empty: an absent extension, a failed reply or a list without a usable
    // head all end here.
    if (monitors.empty())
        monitors.push_back(RECT{0, 0, DisplayWidth(connection.display, connection.screen),
                                DisplayHeight(connection.display, connection.screen)});
    return monitors;
}

RECT PlaceMessageBox(const RECT* owner, const std::vector<RECT>& monitors, POINT pointer, int width,
                     int height) {
    // With no monitors the box's own size stands in for one, and the clamping below then puts the
    // box at (0, 0).
    RECT monitor = monitors.empty() ? RECT{0, 0, width, height} : monitors.front();
    // First guess, kept unless the owner overlaps some monitor. A pointer that lies on none of
    // them leaves the first monitor.
    for (const RECT& m : monitors)
        if (Holds(m, pointer)) monitor = m;
    RECT visible{};
    if (owner != nullptr) {
        long long most = 0;
        for (const RECT& m : monitors) {
            const long long area = Area(Intersection(*owner, m));
            // Strictly greater, so of two monitors with equal shares the first wins, and an owner
            // that touches none leaves the pointer's monitor in place.
            if (area > most) {
                most = area;
                monitor = m;
            }
        }
        visible = Intersection(*owner, monitor);
    }
    if (Area(visible) == 0) visible = monitor;
    POINT centre{(visible.left + visible.right) / 2, (visible.top + visible.bottom) / 2};
    // An owner 4000 wide from x = 0 on a monitor 1920 wide is visible at 0..1920, with its middle
    // at 960. A pointer on it at x = 300 moves the centre there, and a box 240 wide starts at 180.
    if (owner != nullptr &&
        (owner->right - owner->left >= monitor.right - monitor.left ||
         owner->bottom - owner->top >= monitor.bottom - monitor.top) &&
        Holds(visible, pointer))
        centre = pointer;
    // Around x = 1900 on a monitor at 0..1920, a box 240 wide would start at 1780 and is pulled
    // back to 1680. The max is applied last, so a box larger than the monitor keeps its left and
    // top edges on it and runs over at the right and bottom.
    const LONG x =
        std::max(monitor.left, std::min<LONG>(centre.x - width / 2, monitor.right - width));
    const LONG y =
        std::max(monitor.top, std::min<LONG>(centre.y - height / 2, monitor.bottom - height));
    return RECT{x, y, x + width, y + height};
}

namespace {

// The box's metrics, in pixels.
constexpr int kMargin = 16;
constexpr int kMaxTextWidth = 420;
constexpr int kMinBoxWidth = 240;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kLineGap = 2;  // between the lines of the text
// Without the "fixed" font the text goes in the GC's default font, whose
// size is not asked: taken as the usual 6 x 13.
constexpr int kFallbackCharWidth = 6;
constexpr int kFallbackAscent = 11;
constexpr int kFallbackLineHeight = 13 + kLineGap;

// The constructor does all the work up to showing the window. After that HandleEvent only records
// the answer in done_, and the window stays up until the object is destroyed.
class XMessageDialog : public MessageDialog, public OwnXWindow {
public:
    XMessageDialog(Connection& connection, HWND owner, const std::string& caption,
                   const std::string& text)
        : connection_(connection), owner_(owner) {
        font_ = XLoadQueryFont(connection.display, "fixed");
        if (font_ == nullptr)
            font_ = XQueryFont(connection.display,
                               XGContextFromGC(DefaultGC(connection.display, connection.screen)));
        // The order of these three steps matters: wrapping measures with the font, Layout needs
        // the wrapped lines for the size, and Create needs that size to place the window. Text is
        // measured and drawn a byte a character, hence SingleByte.
        lines_ = WrapText(
            text, kMaxTextWidth, [this](const std::string& piece) { return TextWidth(piece); },
            TextEncoding::SingleByte);
        Layout(caption);
        Create(caption);
    }

    ~XMessageDialog() override {
        // Taken off the register first, so that no event is handed to an object being torn down.
        RemoveOwnXWindow(window_);
        XFreeGC(connection_.display, gc_);
        // A window another client has already destroyed must not be destroyed again, as the server
        // would answer with a BadWindow error.
        if (!destroyed_) XDestroyWindow(connection_.display, window_);
        if (font_ != nullptr) XFreeFont(connection_.display, font_);
        XFlush(connection_.display);
    }

    bool Done() const override { return done_; }

    void HandleEvent(XEvent& event) override {
        switch (event.type) {
            case Expose:
                // The count tells how many Expose events of the same batch still follow. Draw
                // repaints the whole box, so once, at the last one, is enough.
                if (event.xexpose.count == 0) Draw();
                break;
            case DestroyNotify:
                // Another client destroyed the box: nobody can answer it now.
                destroyed_ = done_ = true;
                break;
            case MapNotify: {
                // The focus can only go to a viewable window, so it is set after the mapping and
                // not in Create. The window may be gone from the screen again by the time the
                // request arrives; the trap takes the resulting error.
                ErrorTrap trap(connection_.display);
                XSetInputFocus(connection_.display, window_, RevertToParent, CurrentTime);
                break;
            }
            case KeyPress: {
                // Index 0 is the key's symbol without modifiers, so Enter with Shift held counts
                // too.
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space)
                    done_ = true;
                break;
            }
            case ButtonPress:
                // Another mouse button, or a press beside OK, clears the state. The redraw shows
                // the button dark while it is held.
                pressed_ =
                    event.xbutton.button == Button1 && OnButton(event.xbutton.x, event.xbutton.y);
                Draw();
                break;
            case ButtonRelease:
                // Both press and release must be on OK, so dragging off it before letting go
                // cancels the click. The test has to come before pressed_ is cleared.
                if (pressed_ && OnButton(event.xbutton.x, event.xbutton.y)) done_ = true;
                pressed_ = false;
                Draw();
                break;
            case ClientMessage:
                if (event.xclient.message_type != connection_.atoms.WmProtocols) break;
                // The first data item names the protocol: a request to close, which ends the box
                // as OK does, or a ping, by which the manager checks that the client still
                // responds.
                if (static_cast<Atom>(event.xclient.data.l[0]) ==
                    connection_.atoms.WmDeleteWindow) {
                    done_ = true;
                } else if (static_cast<Atom>(event.xclient.data.l[0]) ==
                           connection_.atoms.NetWmPing) {
                    connection_.AnswerPing(event.xclient);
                }
                break;
            default:
                break;
        }
    }

private:
    int TextWidth(const std::string& s) const {
        return font_ != nullptr ? XTextWidth(font_, s.data(), static_cast<int>(s.size()))
                                : static_cast<int>(s.size()) * kFallbackCharWidth;
    }

    void Layout(const std::string& caption) {
        lineHeight_ =
            font_ != nullptr ? font_->ascent + font_->descent + kLineGap : kFallbackLineHeight;
        int textWidth = 0;
        for (const std::string& line : lines_) textWidth = std::max(textWidth, TextWidth(line));
        // The caption is not wrapped, so its share is capped at the width the text is wrapped to;
        // a longer title does not widen the box further.
        width_ = std::max({textWidth, kButtonWidth, std::min(TextWidth(caption), kMaxTextWidth)}) +
                 2 * kMargin;
        width_ = std::max(width_, kMinBoxWidth);
        // Two lines in the fallback metrics give 16 + 2 * 15 + 16 + 26 + 16 = 104. In a box 240
        // wide the button then spans 80..160 across and 62..88 down.
        height_ = kMargin + static_cast<int>(lines_.size()) * lineHeight_ + kMargin +
                  kButtonHeight + kMargin;
        button_ = RECT{(width_ - kButtonWidth) / 2, height_ - kMargin - kButtonHeight,
                       (width_ + kButtonWidth) / 2, height_ - kMargin};
    }

    void Create(const std::string& caption) {
        WindowPtr owner = FindWindowQuietly(owner_);
        const RECT outer = owner != nullptr ? owner->OuterRect() : RECT{};
        // Stands for an unknown position, which no monitor holds. XQueryPointer returns False when
        // the pointer is on another screen, and its coordinates are not used then.
        POINT pointer{INT_MIN, INT_MIN};
        ::Window rootReturn, child;
        int rootX, rootY, winX, winY;
        unsigned mask;
        if (XQueryPointer(connection_.display, connection_.root, &rootReturn, &child, &rootX,
                          &rootY, &winX, &winY, &mask))
            pointer = POINT{rootX, rootY};
        // Over its owner, but always where the user can see it: an owner far
        // larger than the screen (or mostly off it) must not hide the box.
        const RECT place = PlaceMessageBox(owner != nullptr ? &outer : nullptr,
                                           Monitors(connection_), pointer, width_, height_);
        const int x = place.left, y = place.top;
        XSetWindowAttributes attributes{};
        attributes.background_pixel = connection_.PixelFor(GetSysColor(COLOR_BTNFACE));
        attributes.event_mask =
            ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
        window_ = connection_.CreateTopLevel(x, y, width_, height_, CWBackPixel | CWEventMask,
                                             attributes);
        // Made for this window and not taken from the screen's default, because a GC only works on
        // drawables of its own depth and the window's visual need not be the default one.
        gc_ = XCreateGC(connection_.display, window_, 0, nullptr);
        if (font_ != nullptr) XSetFont(connection_.display, gc_, font_->fid);

        // Title, type, size hints and state are all set before the window is mapped, since the
        // manager reads them when it takes the window over.
        SetTitleProperties(connection_, window_, caption);
        SetTopLevelProperties(connection_, window_, connection_.atoms.NetWmWindowTypeDialog,
                              owner.get());
        XSizeHints size{};
        size.flags = PPosition | PMinSize | PMaxSize;
        // Equal minimum and maximum keep the user from resizing the box: Layout runs once, and
        // Draw relies on its numbers.
        size.min_width = size.max_width = width_;
        size.min_height = size.max_height = height_;
        XSetWMNormalHints(connection_.display, window_, &size);
        if (owner != nullptr) {
            // Xlib takes property data of format 32 as an array of longs, even where a long has 64
            // bits, so the value must not be a 32-bit type.
            const unsigned long modal = connection_.atoms.NetWmStateModal;
            XChangeProperty(connection_.display, window_, connection_.atoms.NetWmState, XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&modal), 1);
        }
        // Registered before the mapping, so the Expose and MapNotify events it causes find their
        // handler.
        AddOwnXWindow(window_, this);
        XMapRaised(connection_.display, window_);
        XFlush(connection_.display);
    }

    bool OnButton(int x, int y) const {
        return x >= button_.left && x < button_.right && y >= button_.top && y < button_.bottom;
    }

    // Repaints everything from the members, so it can be called at any time once Create has set up
    // the window and the GC.
    void Draw() {
        Display* d = connection_.display;
        XSetForeground(d, gc_, connection_.PixelFor(GetSysColor(COLOR_BTNFACE)));
        XFillRectangle(d, window_, gc_, 0, 0, width_, height_);
        XSetForeground(d, gc_, connection_.PixelFor(GetSysColor(COLOR_WINDOWTEXT)));
        const int ascent = font_ != nullptr ? font_->ascent : kFallbackAscent;
        // XDrawString wants the baseline, not the top: in the fallback metrics the first line is
        // drawn at 16 + 11 = 27 and the second at 42.
        for (size_t i = 0; i < lines_.size(); ++i)
            XDrawString(d, window_, gc_, kMargin,
                        kMargin + ascent + static_cast<int>(i) * lineHeight_, lines_[i].data(),
                        static_cast<int>(lines_[i].size()));
        const int bw = button_.right - button_.left, bh = button_.bottom - button_.top;
        XSetForeground(d, gc_,
                       connection_.PixelFor(pressed_ ? GetSysColor(COLOR_BTNSHADOW)
                                                     : GetSysColor(COLOR_BTNHIGHLIGHT)));
        XFillRectangle(d, window_, gc_, button_.left, button_.top, bw, bh);
        XSetForeground(d, gc_, connection_.PixelFor(GetSysColor(COLOR_WINDOWFRAME)));
        // XDrawRectangle's outline covers one pixel more than the size it is given, hence the - 1
        // to stay within the button.
        XDrawRectangle(d, window_, gc_, button_.left, button_.top, bw - 1, bh - 1);
        XSetForeground(d, gc_, connection_.PixelFor(GetSysColor(COLOR_BTNTEXT)));
        const char* label = "OK";
        const int labelWidth = TextWidth(label);
        // With the fallback metrics the label is 12 wide and starts 34 into the button, with its
        // baseline at (26 + 11) / 2 - 1 = 17.
        XDrawString(d, window_, gc_, button_.left + (bw - labelWidth) / 2,
                    button_.top + (bh + ascent) / 2 - 1, label, 2);
        XFlush(d);
    }

    // Only referred to, and still used by the destructor, so the connection must outlive the
    // dialog.
    Connection& connection_;
    HWND owner_;
    XFontStruct* font_ = nullptr;
    std::vector<std::string> lines_;
    int lineHeight_ = kFallbackLineHeight, width_ = 0, height_ = 0;
    RECT button_{};
    ::Window window_ = 0;
    GC gc_ = nullptr;
    bool done_ = false, pressed_ = false, destroyed_ = false;
};

}  // namespace

// The box is already mapped when this returns; destroying the returned object takes it down.
std::unique_ptr<MessageDialog> OpenMessageDialog(Connection& connection, HWND owner,
                                                 const std::string& caption,
                                                 const std::string& text) {
    return std::make_unique<XMessageDialog>(connection, owner, caption, text);
}

}  // namespace win32::x11
