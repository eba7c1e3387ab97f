// Top-level windows under openbox, an EWMH window manager that reparents
// them into decorated frames.
#include <gtest/gtest.h>

#include <windows.h>

#include <X11/Xatom.h>

#include "box_closer.h"
#include "test_window.h"
#include "x11_driver.h"
#include "x11_connection.h"
#include "x_server.h"

namespace {

::Window XWindowOf(HWND window) {
    // This is the client's own window; under the manager its frame is a different one, found with
    // TopLevel.
    return win32::x11::XWindowOf(window);
}

class Managed : public testing::Test {
protected:
    void TearDown() override { testw::Reset(); }

    // Dispatches until the frame the observer sees matches GetWindowRect.
    // Call once the window is on screen (its first paint came): before the
    // manager has framed it, the unframed window may already match.
    bool SettlesTo(HWND window, int x, int y, int width, int height) {
        auto observer = testx::Observer();
        testing_support::Rect frame{};
        RECT outer{};
        const bool settled = testw::DispatchUntil([&] {
            frame = observer.ClientRect(observer.TopLevel(XWindowOf(window)));
            GetWindowRect(window, &outer);
            return frame.X == x && frame.Y == y && frame.Width == width && frame.Height == height &&
                   outer.left == x && outer.top == y && outer.right == x + width &&
                   outer.bottom == y + height;
        });
        if (!settled)
            ADD_FAILURE() << "frame " << frame.X << "," << frame.Y << " " << frame.Width << "x"
                          << frame.Height << "; GetWindowRect " << outer.left << "," << outer.top
                          << "-" << outer.right << "," << outer.bottom;
        return settled;
    }
};

TEST_F(Managed, TheFramesCornerAndOuterSizeAreThoseAskedFor) {
    HWND window = testw::CreateShown(192, 107, 615, 582);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(window, WM_PAINT) > 0; }));
    ASSERT_TRUE(SettlesTo(window, 192, 107, 615, 582));
    auto observer = testx::Observer();
    const ::Window frame = observer.TopLevel(XWindowOf(window));
    EXPECT_NE(frame, XWindowOf(window)) << "openbox should have reparented the window";
    // The client area is what the frame leaves, and it is the X window.
    const auto extents = observer.CardinalProperty(XWindowOf(window), "_NET_FRAME_EXTENTS")
                             .value_or(std::vector<long>{});
    ASSERT_EQ(extents.size(), 4u);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, static_cast<LONG>(615 - extents[0] - extents[1]));
    EXPECT_EQ(client.bottom, static_cast<LONG>(582 - extents[2] - extents[3]));
    const auto inner = observer.ClientRect(XWindowOf(window));
    EXPECT_EQ(inner.Width, client.right);
    EXPECT_EQ(inner.Height, client.bottom);
    EXPECT_GT(extents[2], 0) << "a decorated frame has a title bar";
}

TEST_F(Managed, GetWindowRectFollowsMovesAndResizesByOthers) {
    HWND window = testw::CreateShown(100, 100, 300, 200);
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(window, WM_PAINT) > 0; }));
    ASSERT_TRUE(SettlesTo(window, 100, 100, 300, 200));
    auto observer = testx::Observer();
    // Ask the manager, as a pager or the user would, to move and resize.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = XWindowOf(window);
    request.xclient.message_type = observer.AtomOf("_NET_MOVERESIZE_WINDOW");
    request.xclient.format = 32;
    request.xclient.data.l[0] =
        NorthWestGravity | (1 << 8) | (1 << 9) | (1 << 10) | (1 << 11) | (2 << 12);
    request.xclient.data.l[1] = 250;
    request.xclient.data.l[2] = 180;
    request.xclient.data.l[3] = 400;  // client size
    request.xclient.data.l[4] = 300;
    XSendEvent(observer.Get(), observer.Root(), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &request);
    XFlush(observer.Get());
    ASSERT_TRUE(testw::DispatchUntil([&] {
        RECT client{};
        GetClientRect(window, &client);
        return client.right == 400 && client.bottom == 300;
    }));
    const auto frame = observer.ClientRect(observer.TopLevel(XWindowOf(window)));
    ASSERT_TRUE(SettlesTo(window, frame.X, frame.Y, frame.Width, frame.Height));
    EXPECT_EQ(frame.X, 250);
    EXPECT_EQ(frame.Y, 180);
}

TEST_F(Managed, SetWindowPosPlacesTheFrame) {
    HWND window = testw::CreateShown(50, 50, 300, 200);
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(window, WM_PAINT) > 0; }));
    ASSERT_TRUE(SettlesTo(window, 50, 50, 300, 200));
    // GetWindowRect alone could report the new place before the manager has acted, hence the wait
    // for the frame as well.
    SetWindowPos(window, nullptr, 400, 300, 500, 350, SWP_NOZORDER);
    EXPECT_TRUE(SettlesTo(window, 400, 300, 500, 350));
}

TEST_F(Managed, CloseByTheManagerArrivesAsWmClose) {
    HWND window = testw::CreateShown(50, 50, 300, 200);
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(window, WM_PAINT) > 0; }));
    auto observer = testx::Observer();
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = XWindowOf(window);
    request.xclient.message_type = observer.AtomOf("_NET_CLOSE_WINDOW");
    request.xclient.format = 32;
    request.xclient.data.l[1] = 2;  // from a pager
    XSendEvent(observer.Get(), observer.Root(), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &request);
    XFlush(observer.Get());
    ASSERT_TRUE(testw::DispatchUntil([&] { return !IsWindow(window); }));
    EXPECT_EQ(testw::CountOf(window, WM_CLOSE), 1u);
}

TEST_F(Managed, MessageBoxTakesTheKeyboard) {
    HWND owner = testw::CreateShown(50, 50, 300, 200);
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(owner, WM_PAINT) > 0; }));
    testx::BoxCloser closer("Managed box", [](testing_support::XConnection&, ::Window) {
        testx::RunCommand({"xdotool", "key", "Return"}, 10);
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(owner, "text", "Managed box", MB_OK), IDOK);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(closer.Found());
    EXPECT_FALSE(closer.NeededFallback());
}

}  // namespace
