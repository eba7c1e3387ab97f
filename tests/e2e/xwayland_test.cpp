// The program through Xwayland under weston, whose X window manager draws
// the frame and an invisible shadow inside its frame window, and publishes no
// _NET_FRAME_EXTENTS.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "Session.h"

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
            std::vector<std::string>{"/usr/bin/env", "XDG_RUNTIME_DIR=" + runtime_,
                                     "/usr/bin/weston", "--backend=headless-backend.so",
                                     "--use-pixman", "--socket=" + socket_, "--width=1600",
                                     "--height=1200", "--xwayland", "--debug", "--log=" + log_},
            std::nullopt);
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
        ChildProcess shooter({"/bin/sh", "-c",
                              "cd '" + dir + "' && exec env XDG_RUNTIME_DIR='" + runtime_ +
                                  "' WAYLAND_DISPLAY=" + socket_ + " weston-screenshooter"},
                             std::nullopt);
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

}  // namespace
}  // namespace e2e
