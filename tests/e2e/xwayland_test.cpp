// The program through Xwayland under weston, whose X window manager draws
// the frame and an invisible shadow inside its frame window, and publishes no
// _NET_FRAME_EXTENTS; and the Win32 layer's X11 driver there, in a child of
// the test (the layer opens its display once per process), for what a
// caller of GetWindowRect gets.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "Session.h"
#include "x11_driver.h"

namespace e2e {
namespace {

// weston's theme: a 32-pixel margin for the shadow on every side of the
// frame window, inside it; then the visible frame, 6 pixels wide and its
// title bar 27 high.
constexpr int WestonShadow = 32;
constexpr int WestonBorder = 6;
constexpr int WestonTitle = 27;

// weston, headless, with Xwayland started for its X clients and its
// screenshot protocol (--debug) for weston-screenshooter.
class Weston {
public:
    Weston() {
        char pattern[] = "/tmp/e2e-weston-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        runtime_ = pattern;
        log_ = runtime_ + "/weston.log";
        socket_ = "wl-" + std::to_string(getpid());
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"weston", "--backend=headless-backend.so", "--use-pixman",
                                     "--socket=" + socket_, "--width=1600", "--height=1200",
                                     "--xwayland", "--debug", "--log=" + log_},
            ChildEnvironment(std::nullopt, {"XDG_RUNTIME_DIR=" + runtime_}));
        // Xwayland starts once weston says where it listens.
        const std::regex listening("xserver listening on display (:[0-9]+)");
        WaitUntil(
            [&] {
                std::ifstream in(log_);
                std::stringstream text;
                text << in.rdbuf();
                std::smatch match;
                const std::string s = text.str();
                if (std::regex_search(s, match, listening)) display_ = match[1];
                return !display_.empty() || !process_->Running();
            },
            StartTimeout, milliseconds(20));
        if (display_.empty()) throw std::runtime_error("weston started no Xwayland");
    }
    ~Weston() {
        process_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
    }
    const std::string& Display() const { return display_; }

    // What the screen shows, through weston-screenshooter; empty on failure.
    Image Screenshot() {
        const std::string dir = runtime_ + "/shot";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
        // It writes its file where it runs: the shell only goes there.
        ChildProcess shooter(
            {"sh", "-c", "cd \"$0\" && exec \"$1\"", dir, FindProgram("weston-screenshooter")},
            ChildEnvironment(std::nullopt,
                             {"XDG_RUNTIME_DIR=" + runtime_, "WAYLAND_DISPLAY=" + socket_}));
        shooter.WaitFor(ExitTimeout);
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            return LoadPng(entry.path());
        return Image();
    }

private:
    std::string runtime_, log_, socket_, display_;
    std::unique_ptr<ChildProcess> process_;
};

// The visible frame as the X side has it: the frame window less its shadow.
Rect VisibleFrame(const XConnection& x, Window w) {
    const Rect outer = x.OuterRect(w);
    return Rect{outer.X + WestonShadow, outer.Y + WestonShadow, outer.Width - 2 * WestonShadow,
                outer.Height - 2 * WestonShadow};
}

// weston's frame takes its part of the designed outer size and its shadow
// none: on the screen the visible frame is at (192,107), 615 x 582, and its
// client area shows the whole chart. Judged on weston's own screenshot: weston
// makes its frame window at (0,0) and moves it where it shows it only at a
// later update of the shown window (here the client's resize to fit the
// frame: some tens of milliseconds after the frame has its final size; for a
// window that never changes, never), so X may still read (0,0) while the
// screen shows the window in place.
TEST(WestonXwayland, VisibleFrameIsTheDesignedOuterRectangleAndTheChartShows) {
    Weston weston;
    XConnection x(weston.Display());
    ChildProcess program({ProgramPath()}, weston.Display());
    const auto found = x.WaitForWindow("Form1", StartTimeout);
    ASSERT_TRUE(found.has_value()) << "no window titled Form1; stderr:\n" << program.Stderr();
    const Window w = *found;
    const int clientWidth = DesignedWidth - 2 * WestonBorder;
    const int clientHeight = DesignedHeight - WestonTitle - WestonBorder;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const Rect visible = VisibleFrame(x, w);
            return visible.Width == DesignedWidth && visible.Height == DesignedHeight;
        },
        PaintTimeout))
        << "visible frame " << VisibleFrame(x, w) << ", client " << x.ClientRect(w);
    EXPECT_EQ(x.ClientRect(w).Width, clientWidth);
    EXPECT_EQ(x.ClientRect(w).Height, clientHeight);

    const Image expected = ExpectedClient(clientWidth, clientHeight);
    Image screen, shown;
    ImageDiff diff;
    WaitUntil(
        [&] {
            screen = weston.Screenshot();
            shown = Part(screen, DesignedLeft + WestonBorder, DesignedTop + WestonTitle,
                         clientWidth, clientHeight);
            diff = Compare(shown, expected);
            return diff.Identical();
        },
        PaintTimeout, milliseconds(100));
    EXPECT_TRUE(diff.Identical()) << "the screen (" << screen.Width << "x" << screen.Height
                                  << ") does not show the chart where the client area belongs: "
                                  << diff << " (pictures: "
                                  << SaveForInspection(TestTag() + "-screen", shown, expected)
                                  << "-*.png)";
    EXPECT_TRUE(program.Running()) << program.Stderr();
}

// What a caller of GetWindowRect got on each turn of the message loop.
struct Sampled {
    bool Made = false, Sized = false, FrameMoved = false, Followed = false;
    int Samples = 0, Wrong = 0;
    RECT FirstWrong{}, Last{};
    RECT Client{};  // the client area on the screen, by ClientToScreen and GetClientRect
    Rect OnX;       // and as X has it
};

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
    std::ostringstream out;
    out << "(" << r.left << "," << r.top << ") " << r.right - r.left << "x" << r.bottom - r.top;
    return out.str();
}

// The child of the root that holds `w` (weston's frame window once it has
// taken the window), or `w` itself.
Window TopOf(Display* display, Window w) {
    for (;;) {
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &count)) return w;
        if (children) XFree(children);
        if (parent == None || parent == root) return w;
        w = parent;
    }
}

// In the child: the program's window (its form's place, size and style)
// through the X11 driver on weston's Xwayland. From the first turn that finds
// it in weston's frame at the designed size, until weston has moved its frame
// window from where it made it (and 200 ms on, across the driver's turn to
// X's word) or 2 s have passed, what every turn's GetWindowRect gives. With
// `maximiseLater`, the window is then maximised (as a pager asks), and the
// driver must come to where X has it.
Sampled SampleFirstPlace(const std::string& display, bool maximiseLater) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("RADARCHART_DRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    Sampled s;
    XConnection x(display);
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "Place";
    RegisterClassEx(&wc);
    HWND window =
        CreateWindowEx(0, "Place", "Form1", WS_OVERLAPPEDWINDOW, DesignedLeft, DesignedTop,
                       DesignedWidth, DesignedHeight, nullptr, nullptr, nullptr, nullptr);
    s.Made = window != nullptr;
    if (!window) return s;
    ShowWindow(window, SW_SHOW);
    const Window xWindow = win32::x11::XWindowOf(window);
    const RECT designed{DesignedLeft, DesignedTop, DesignedLeft + DesignedWidth,
                        DesignedTop + DesignedHeight};
    auto turn = [&] {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    };
    Window top = None;
    XWindowAttributes made{};  // the frame window when first seen
    Clock::time_point sized, moved;
    for (const auto start = Clock::now(); Clock::now() - start < StartTimeout;) {
        const RECT r = turn();
        if (top == None || top == xWindow) {
            top = TopOf(x.Get(), xWindow);
            if (top == xWindow || !XGetWindowAttributes(x.Get(), top, &made)) continue;
        }
        XWindowAttributes now{};
        if (!s.FrameMoved && XGetWindowAttributes(x.Get(), top, &now) &&
            (now.x != made.x || now.y != made.y)) {
            s.FrameMoved = true;
            moved = Clock::now();
        }
        if (!s.Sized) {
            if (r.right - r.left != DesignedWidth || r.bottom - r.top != DesignedHeight) continue;
            s.Sized = true;
            sized = Clock::now();
        }
        ++s.Samples;
        s.Last = r;
        if (!(r == designed) && s.Wrong++ == 0) s.FirstWrong = r;
        if (s.FrameMoved ? Clock::now() - moved >= milliseconds(200)
                         : Clock::now() - sized >= milliseconds(2000))
            break;
    }
    if (!maximiseLater) return s;
    const long add[5] = {1, static_cast<long>(x.AtomOf("_NET_WM_STATE_MAXIMIZED_VERT")),
                         static_cast<long>(x.AtomOf("_NET_WM_STATE_MAXIMIZED_HORZ")), 1, 0};
    x.SendClientMessage(x.Root(), xWindow, x.AtomOf("_NET_WM_STATE"), 32, add);
    s.Followed = WaitUntil(
        [&] {
            s.Last = turn();
            const Rect onX = x.ClientRect(xWindow);
            POINT origin{0, 0};
            ClientToScreen(window, &origin);
            RECT client{};
            GetClientRect(window, &client);
            s.OnX = onX;
            s.Client = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
            return onX.Width > DesignedWidth && origin.x == onX.X && origin.y == onX.Y &&
                   client.right == onX.Width && client.bottom == onX.Height;
        },
        milliseconds(2000), milliseconds(1));
    return s;
}

// weston shows the window where it was asked to go from the start, but X
// (where GetWindowRect's answer comes from) learns the place only when weston
// first moves its frame window from (0,0), tens of milliseconds after the
// window has its size: until then the driver gives the place asked for.
TEST(WestonXwayland, GetWindowRectIsTheDesignedRectangleBeforeWestonMovesItsFrame) {
    Weston weston;
    const Sampled s =
        InChildProcess<Sampled>([&] { return SampleFirstPlace(weston.Display(), false); });
    ASSERT_TRUE(s.Made);
    ASSERT_TRUE(s.Sized) << "never the designed size in weston's frame; last " << Describe(s.Last);
    EXPECT_EQ(s.Wrong, 0) << s.Wrong << " of " << s.Samples << " turns gave another rectangle, "
                          << "first " << Describe(s.FirstWrong) << " (weston "
                          << (s.FrameMoved ? "moved its frame window meanwhile)"
                                           : "left its frame window where it made it)");
}

// Once weston places the window itself, X's word on the place is final:
// maximised (the user's doing, or a pager's), whether or not weston had moved
// the frame window before, the window is where X says.
TEST(WestonXwayland, MaximisedTheDriverFollowsX) {
    Weston weston;
    const Sampled s =
        InChildProcess<Sampled>([&] { return SampleFirstPlace(weston.Display(), true); });
    ASSERT_TRUE(s.Made);
    ASSERT_TRUE(s.Sized) << "never the designed size in weston's frame; last " << Describe(s.Last);
    EXPECT_TRUE(s.Followed) << "maximised, the client area is " << s.OnX
                            << " on X; the driver says " << Describe(s.Client);
}

}  // namespace
}  // namespace e2e
