// The running program seen from outside on X11, with an EWMH window manager
// (openbox) and with none: its window, its picture through every kind of
// repaint, and its closing.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "Session.h"

namespace e2e {
namespace {

// Every picture test compares the screen with this reference; it must be the
// chart and not, say, a black rectangle from a drawing layer that draws nothing.
TEST(ChartReference, HasTheChartsColoursWhereTheyBelong) {
    EXPECT_EQ(ReferenceFaults(), "");
}

class ProgramWindow : public MainWindowTest {};

std::string ManagerParamName(const ::testing::TestParamInfo<Manager>& info) {
    return ManagerName(info.param);
}

TEST_P(ProgramWindow, IsTitledForm1) {
    EXPECT_EQ(X().TextProperty(window_, "WM_NAME"), "Form1");
    EXPECT_EQ(X().TextProperty(window_, "_NET_WM_NAME", "UTF8_STRING"), "Form1");
}

TEST_P(ProgramWindow, OpensAtItsDesignedPositionAndOuterSize) {
    const Rect designed{DesignedLeft, DesignedTop, DesignedWidth, DesignedHeight};
    // The inside the frame must have: with a manager, the designed rectangle
    // less the extents the manager announced; with none, the window itself
    // has the outer size.
    auto expectedClient = [&]() -> std::optional<Rect> {
        if (!session_->Managed()) return designed;
        const auto e = X().Extents(window_);
        if (!e) return std::nullopt;
        return Rect{DesignedLeft + static_cast<int>(e->Left),
                    DesignedTop + static_cast<int>(e->Top),
                    DesignedWidth - static_cast<int>(e->Left + e->Right),
                    DesignedHeight - static_cast<int>(e->Top + e->Bottom)};
    };
    // The frame widths arrive after mapping, and the manager resizes frame
    // and client one after the other: wait for the two to settle together.
    WaitUntil(
        [&] {
            return X().OuterRect(window_) == designed &&
                   expectedClient() == X().ClientRect(window_);
        },
        PaintTimeout);
    EXPECT_EQ(X().OuterRect(window_), designed);
    const auto client = expectedClient();
    ASSERT_TRUE(client.has_value()) << "no _NET_FRAME_EXTENTS on the window";
    EXPECT_EQ(X().ClientRect(window_), *client);
    if (session_->Managed()) {
        EXPECT_GT(X().Extents(window_)->Top, 0) << "openbox draws a title bar";
    }
}

TEST_P(ProgramWindow, ClientAreaEqualsTheChartDrawnInMemory) {
    EXPECT_TRUE(session_->ShowsChart("first-paint"));
}

// The chart's shapes are all drawn by the layer itself, so the program never
// opens Cairo, which would cost every start its libraries.
TEST_P(ProgramWindow, DrawsTheChartWithoutLoadingCairo) {
    ASSERT_TRUE(session_->ShowsChart("no-cairo"));
    std::ifstream maps("/proc/" + std::to_string(Program().Pid()) + "/maps");
    ASSERT_TRUE(maps.is_open());
    const std::string mapped((std::istreambuf_iterator<char>(maps)), {});
    EXPECT_NE(mapped.find("libc"), std::string::npos) << "not the program's memory map";
    EXPECT_EQ(mapped.find("libcairo"), std::string::npos) << mapped;
}

TEST_P(ProgramWindow, SpeaksTheWindowManagerProtocols) {
    const auto protocols = X().CardinalProperty(window_, "WM_PROTOCOLS", "ATOM");
    ASSERT_TRUE(protocols.has_value()) << "no WM_PROTOCOLS";
    for (const char* name : {"WM_DELETE_WINDOW", "_NET_WM_PING"}) {
        EXPECT_NE(
            std::find(protocols->begin(), protocols->end(), static_cast<long>(X().AtomOf(name))),
            protocols->end())
            << name << " missing from WM_PROTOCOLS";
    }
    const auto pid = X().CardinalProperty(window_, "_NET_WM_PID");
    ASSERT_TRUE(pid.has_value() && pid->size() == 1) << "no _NET_WM_PID";
    EXPECT_EQ((*pid)[0], Program().Pid());
}

// A ping must come back to the root window with the same timestamp.
TEST_P(ProgramWindow, AnswersPing) {
    Display* dpy = X().Get();
    XSelectInput(dpy, X().Root(), SubstructureNotifyMask);
    X().Sync();
    const long stamp = 0x5EED;
    const long data[5] = {static_cast<long>(X().AtomOf("_NET_WM_PING")), stamp,
                          static_cast<long>(window_), 0, 0};
    X().SendClientMessage(window_, window_, X().AtomOf("WM_PROTOCOLS"), 32, data);
    bool answered = false;
    WaitUntil(
        [&] {
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
                answered |= e.type == ClientMessage && e.xclient.window == X().Root() &&
                            e.xclient.data.l[0] == data[0] && e.xclient.data.l[1] == stamp &&
                            e.xclient.data.l[2] == static_cast<long>(window_);
            }
            return answered;
        },
        milliseconds(5000));
    EXPECT_TRUE(answered);
}

TEST_P(ProgramWindow, UncoveringRepaintsTheCoveredPartIdentically) {
    ASSERT_TRUE(session_->ShowsChart("before-cover"));
    const Rect client = X().ClientRect(window_);
    // Over the centre (through ring, spokes, ticks and fills), then a strip
    // across the right edge that also covers part of the frame.
    const Rect covers[] = {{client.X + 150, client.Y + 120, 300, 260},
                           {client.X + client.Width - 40, client.Y + 250, 120, 60}};
    for (const Rect& cover : covers) {
        {
            CoveringWindow on(X(), cover, 0xFF00FF);
            // Make sure the cover really reached the screen.
            ASSERT_TRUE(WaitUntil(
                [&] {
                    return X().Capture(X().Root(), Rect{cover.X + 5, cover.Y + 5, 1, 1}).At(0, 0) ==
                           0xFF00FF;
                },
                milliseconds(3000)));
        }
        EXPECT_TRUE(session_->ShowsChart("after-cover")) << "cover " << cover;
    }
}

// Moving changes neither the outer size nor the picture (X moves the
// window's contents along; nothing is repainted wrongly or left behind).
TEST_P(ProgramWindow, MovingKeepsTheOuterSizeAndThePicture) {
    ASSERT_TRUE(session_->ShowsChart("before-move"));
    X().MoveResize(window_, 400, 300, X().ClientRect(window_).Width,
                   X().ClientRect(window_).Height);
    const Rect moved{400, 300, DesignedWidth, DesignedHeight};
    EXPECT_TRUE(WaitUntil([&] { return X().OuterRect(window_) == moved; }, milliseconds(3000)))
        << "outer rectangle " << X().OuterRect(window_) << ", expected " << moved;
    EXPECT_TRUE(session_->ShowsChart("after-move"));
}

TEST_P(ProgramWindow, CloseThroughTheWindowManagerExitsZeroPromptly) {
    ASSERT_TRUE(session_->ShowsChart("before-close"));
    X().RequestClose(window_, session_->Managed());
    EXPECT_TRUE(EndsWithExitZero(Program(), "a close request"));
    EXPECT_EQ(Program().Stderr(), "");
}

// The second request reaches the program before the first has ended it: a
// second GDI+ shut-down or a second quit must not turn a clean exit into a
// crash or an error.
TEST_P(ProgramWindow, TwoCloseRequestsAtOnceExitZero) {
    ASSERT_TRUE(session_->ShowsChart("before-close"));
    X().SendDeleteWindow(window_);
    X().SendDeleteWindow(window_);
    if (session_->Managed()) X().RequestClose(window_, true);
    EXPECT_TRUE(EndsWithExitZero(Program(), "two close requests"));
    EXPECT_EQ(Program().Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Managers, ProgramWindow,
                         ::testing::Values(Manager::Openbox, Manager::Unmanaged), ManagerParamName);

// --- resizing ----------------------------------------------------------------

struct SizeCase {
    const char* Name;
    int Width, Height;  // of the client area
};

class ResizedWindow : public ::testing::TestWithParam<std::tuple<Manager, SizeCase>> {};

// Enlarged: black beyond the chart, the chart where it was and unscaled.
// Shrunk: the same picture cut at the right and bottom.
TEST_P(ResizedWindow, ShowsTheChartCroppedOrPaddedWithBlack) {
    const auto [manager, size] = GetParam();
    Session session(manager);
    ASSERT_TRUE(session.Started());
    const Window w = session.MainWindow();

    session.X().Resize(w, size.Width, size.Height);
    EXPECT_TRUE(session.ShowsChartAtSize(size.Name, size.Width, size.Height));
    // Shrinking exposes nothing, so what is on screen may still be the old
    // paint: a full repaint at the new size must give the same picture.
    ASSERT_TRUE(session.RepaintAndWait());
    EXPECT_TRUE(session.ShowsChart(std::string(size.Name) + "-repainted"));
    // And back: the part that had been cut off comes back exactly.
    session.X().Resize(w, 500, 400);
    EXPECT_TRUE(session.ShowsChartAtSize(std::string(size.Name) + "-then-500x400", 500, 400));
}

const SizeCase sizes[] = {
    {"Enlarged", 1000, 900}, {"Wider", 1100, 400}, {"Taller", 400, 1000},
    {"Shrunk", 420, 310},    {"Tiny", 37, 23},     {"ThinStrip", 900, 3},
};

INSTANTIATE_TEST_SUITE_P(Sizes, ResizedWindow,
                         ::testing::Combine(::testing::Values(Manager::Openbox, Manager::Unmanaged),
                                            ::testing::ValuesIn(sizes)),
                         [](const ::testing::TestParamInfo<std::tuple<Manager, SizeCase>>& info) {
                             return ManagerName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).Name;
                         });

}  // namespace
}  // namespace e2e
