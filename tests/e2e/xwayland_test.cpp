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
// frame window, inside it.
constexpr int WestonShadow = 32;

// weston, headless, with Xwayland started for its X clients.
class Weston {
public:
    Weston() {
        char pattern[] = "/tmp/e2e-weston-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        runtime_ = pattern;
        log_ = runtime_ + "/weston.log";
        const std::string socket = "wl-" + std::to_string(getpid());
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/env", "XDG_RUNTIME_DIR=" + runtime_,
                                     "/usr/bin/weston", "--backend=headless-backend.so",
                                     "--use-pixman", "--socket=" + socket, "--width=1600",
                                     "--height=1200", "--xwayland", "--log=" + log_},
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

private:
    std::string runtime_, log_, display_;
    std::unique_ptr<ChildProcess> process_;
};

// The visible frame: the frame window less its shadow margin.
Rect VisibleFrame(const XConnection& x, Window w) {
    const Rect outer = x.OuterRect(w);
    return Rect{outer.X + WestonShadow, outer.Y + WestonShadow, outer.Width - 2 * WestonShadow,
                outer.Height - 2 * WestonShadow};
}

// weston's frame takes its part of the designed outer size and its shadow
// none, and the whole chart shows in the client area. The place is not
// judged here: weston's X window manager leaves even
// `xclock -geometry 615x582+192+107`'s frame window at (0,0) on the X side.
TEST(WestonXwayland, VisibleFrameIsTheDesignedOuterSizeAndTheChartShows) {
    Weston weston;
    XConnection x(weston.Display());
    ChildProcess program({ProgramPath()}, weston.Display());
    const auto found = x.WaitForWindow("Form1", StartTimeout);
    ASSERT_TRUE(found.has_value()) << "no window titled Form1; stderr:\n" << program.Stderr();
    const Window w = *found;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const Rect visible = VisibleFrame(x, w);
            return visible.Width == DesignedWidth && visible.Height == DesignedHeight;
        },
        PaintTimeout))
        << "visible frame " << VisibleFrame(x, w) << ", client " << x.ClientRect(w);
    const Rect client = x.ClientRect(w);
    EXPECT_LT(client.Width, DesignedWidth);
    EXPECT_LT(client.Height, DesignedHeight);

    Image actual, expected;
    ImageDiff diff;
    WaitUntil(
        [&] {
            const Rect now = x.ClientRect(w);
            actual = x.Capture(w);
            expected = ExpectedClient(now.Width, now.Height);
            diff = Compare(actual, expected);
            return diff.Identical();
        },
        PaintTimeout, milliseconds(20));
    EXPECT_TRUE(diff.Identical()) << "client area " << actual.Width << "x" << actual.Height
                                  << " does not show the chart: " << diff;
    EXPECT_TRUE(program.Running()) << program.Stderr();
}

}  // namespace
}  // namespace e2e
