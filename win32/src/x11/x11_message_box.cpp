// MessageBox's dialog on X: a small window drawn with core X requests, with
// the caption as its title, the text wrapped to a readable width and an OK
// button. Enter, Escape, Space, a click on OK or the manager's close button
// end it.
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "x11_driver.h"

namespace win32::x11 {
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

class XMessageDialog : public MessageDialog, public OwnXWindow {
public:
    XMessageDialog(Connection& c, HWND owner, const std::string& caption, const std::string& text)
        : c_(c), owner_(owner) {
        font_ = XLoadQueryFont(c.display, "fixed");
        if (font_ == nullptr)
            font_ = XQueryFont(c.display, XGContextFromGC(DefaultGC(c.display, c.screen)));
        lines_ = Wrap(text);
        Layout(caption);
        Create(caption);
    }

    ~XMessageDialog() override {
        RemoveOwnXWindow(window_);
        XFreeGC(c_.display, gc_);
        XDestroyWindow(c_.display, window_);
        if (font_ != nullptr) XFreeFont(c_.display, font_);
        XFlush(c_.display);
    }

    bool Done() const override { return done_; }

    void HandleEvent(XEvent& event) override {
        switch (event.type) {
            case Expose:
                if (event.xexpose.count == 0) Draw();
                break;
            case MapNotify: {
                ErrorTrap trap(c_.display);
                XSetInputFocus(c_.display, window_, RevertToParent, CurrentTime);
                break;
            }
            case KeyPress: {
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space)
                    done_ = true;
                break;
            }
            case ButtonPress:
                pressed_ =
                    event.xbutton.button == Button1 && OnButton(event.xbutton.x, event.xbutton.y);
                Draw();
                break;
            case ButtonRelease:
                if (pressed_ && OnButton(event.xbutton.x, event.xbutton.y)) done_ = true;
                pressed_ = false;
                Draw();
                break;
            case ClientMessage:
                if (event.xclient.message_type != c_.atoms.WmProtocols) break;
                if (static_cast<Atom>(event.xclient.data.l[0]) == c_.atoms.WmDeleteWindow) {
                    done_ = true;
                } else if (static_cast<Atom>(event.xclient.data.l[0]) == c_.atoms.NetWmPing) {
                    c_.AnswerPing(event.xclient);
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

    // Greedy wrapping at blanks; a word wider than a line is cut where it must.
    std::vector<std::string> Wrap(const std::string& text) const {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string paragraph = text.substr(start, end - start);
            std::string line;
            size_t i = 0;
            while (i < paragraph.size()) {
                const size_t next = paragraph.find(' ', i);
                std::string word =
                    paragraph.substr(i, next == std::string::npos ? std::string::npos : next - i);
                i = next == std::string::npos ? paragraph.size() : next + 1;
                std::string candidate = line.empty() ? word : line + ' ' + word;
                if (TextWidth(candidate) <= kMaxTextWidth) {
                    line = candidate;
                    continue;
                }
                if (!line.empty()) lines.push_back(line);
                line.clear();
                while (TextWidth(word) > kMaxTextWidth) {
                    size_t fit = word.size();
                    while (fit > 1 && TextWidth(word.substr(0, fit)) > kMaxTextWidth) --fit;
                    lines.push_back(word.substr(0, fit));
                    word = word.substr(fit);
                }
                line = word;
            }
            lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }

    void Layout(const std::string& caption) {
        lineHeight_ =
            font_ != nullptr ? font_->ascent + font_->descent + kLineGap : kFallbackLineHeight;
        int textWidth = 0;
        for (const std::string& line : lines_) textWidth = std::max(textWidth, TextWidth(line));
        width_ = std::max({textWidth, kButtonWidth, std::min(TextWidth(caption), kMaxTextWidth)}) +
                 2 * kMargin;
        width_ = std::max(width_, kMinBoxWidth);
        height_ = kMargin + static_cast<int>(lines_.size()) * lineHeight_ + kMargin +
                  kButtonHeight + kMargin;
        button_ = RECT{(width_ - kButtonWidth) / 2, height_ - kMargin - kButtonHeight,
                       (width_ + kButtonWidth) / 2, height_ - kMargin};
    }

    void Create(const std::string& caption) {
        const int screenWidth = DisplayWidth(c_.display, c_.screen);
        const int screenHeight = DisplayHeight(c_.display, c_.screen);
        int x = (screenWidth - width_) / 2;
        int y = (screenHeight - height_) / 2;
        WindowPtr owner = FindWindowQuietly(owner_);
        if (owner != nullptr) {
            const RECT outer = owner->OuterRect();
            x = (outer.left + outer.right - width_) / 2;
            y = (outer.top + outer.bottom - height_) / 2;
        }
        // Over its owner, but always on the screen: an owner far larger than
        // the screen (or mostly off it) must not hide the box from the user.
        x = std::max(0, std::min(x, screenWidth - width_));
        y = std::max(0, std::min(y, screenHeight - height_));
        XSetWindowAttributes attributes{};
        attributes.background_pixel = c_.PixelFor(GetSysColor(COLOR_BTNFACE));
        attributes.event_mask =
            ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
        window_ = c_.CreateTopLevel(x, y, width_, height_, CWBackPixel | CWEventMask, attributes);
        gc_ = XCreateGC(c_.display, window_, 0, nullptr);
        if (font_ != nullptr) XSetFont(c_.display, gc_, font_->fid);

        SetTitleProperties(c_, window_, caption);
        SetTopLevelProperties(c_, window_, "MessageBox", c_.atoms.NetWmWindowTypeDialog,
                              owner.get());
        XSizeHints size{};
        size.flags = PPosition | PMinSize | PMaxSize;
        size.min_width = size.max_width = width_;
        size.min_height = size.max_height = height_;
        XSetWMNormalHints(c_.display, window_, &size);
        if (owner != nullptr) {
            const unsigned long modal = c_.atoms.NetWmStateModal;
            XChangeProperty(c_.display, window_, c_.atoms.NetWmState, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&modal), 1);
        }
        AddOwnXWindow(window_, this);
        XMapRaised(c_.display, window_);
        XFlush(c_.display);
    }

    bool OnButton(int x, int y) const {
        return x >= button_.left && x < button_.right && y >= button_.top && y < button_.bottom;
    }

    void Draw() {
        Display* d = c_.display;
        XSetForeground(d, gc_, c_.PixelFor(GetSysColor(COLOR_BTNFACE)));
        XFillRectangle(d, window_, gc_, 0, 0, width_, height_);
        XSetForeground(d, gc_, c_.PixelFor(GetSysColor(COLOR_WINDOWTEXT)));
        const int ascent = font_ != nullptr ? font_->ascent : kFallbackAscent;
        for (size_t i = 0; i < lines_.size(); ++i)
            XDrawString(d, window_, gc_, kMargin,
                        kMargin + ascent + static_cast<int>(i) * lineHeight_, lines_[i].data(),
                        static_cast<int>(lines_[i].size()));
        const int bw = button_.right - button_.left, bh = button_.bottom - button_.top;
        XSetForeground(
            d, gc_,
            c_.PixelFor(pressed_ ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_BTNHIGHLIGHT)));
        XFillRectangle(d, window_, gc_, button_.left, button_.top, bw, bh);
        XSetForeground(d, gc_, c_.PixelFor(GetSysColor(COLOR_WINDOWFRAME)));
        XDrawRectangle(d, window_, gc_, button_.left, button_.top, bw - 1, bh - 1);
        XSetForeground(d, gc_, c_.PixelFor(GetSysColor(COLOR_BTNTEXT)));
        const char* label = "OK";
        const int labelWidth = TextWidth(label);
        XDrawString(d, window_, gc_, button_.left + (bw - labelWidth) / 2,
                    button_.top + (bh + ascent) / 2 - 1, label, 2);
        XFlush(d);
    }

    Connection& c_;
    HWND owner_;
    XFontStruct* font_ = nullptr;
    std::vector<std::string> lines_;
    int lineHeight_ = kFallbackLineHeight, width_ = 0, height_ = 0;
    RECT button_{};
    ::Window window_ = 0;
    GC gc_ = nullptr;
    bool done_ = false, pressed_ = false;
};

}  // namespace

std::unique_ptr<MessageDialog> OpenMessageDialog(Connection& connection, HWND owner,
                                                 const std::string& caption,
                                                 const std::string& text) {
    return std::make_unique<XMessageDialog>(connection, owner, caption, text);
}

}  // namespace win32::x11
