// The Win32 layer's geometry of a window on the Wayland driver, in this
// process: what GetWindowRect, GetClientRect, ClientToScreen and WM_SIZE say
// once the window is shown. Wayland tells a client no position, so the
// window keeps the one it was made at; the size is the compositor's where it
// gives one (sway tiles), and where the program draws its own frame
// (libdecor on weston) the outer rectangle is the one asked for.
//
// The layer opens its display once per process: each case runs in a process
// of its own, as ctest runs them.
#include <gtest/gtest.h>
#include <windows.h>

#include "Compositor.h"
#include "driver.h"

namespace wl_e2e {
namespace {

using e2e::milliseconds;
using e2e::WaitUntil;

constexpr int Left = 192, Top = 107, Width = 615, Height = 582;

long g_paints = 0;
SIZE g_lastSize{0, 0};

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        ++g_paints;
        return 0;
    }
    if (message == WM_SIZE) g_lastSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
    return DefWindowProc(window, message, wParam, lParam);
}

// A window as the program makes its form, shown, and painted once.
HWND ShowDesignedWindow(const Compositor& c) {
    for (const std::string& entry : c.ClientEnvironment({"RADARCHART_DRIVER=wayland"})) {
        const size_t eq = entry.find('=');
        setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
    unsetenv("DISPLAY");
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Procedure;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "Geometry";
    RegisterClassEx(&wc);
    HWND window = CreateWindowEx(0, "Geometry", "Form1", WS_OVERLAPPEDWINDOW, Left, Top, Width,
                                 Height, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) return nullptr;
    ShowWindow(window, SW_SHOW);
    WaitUntil(
        [&] {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            return g_paints > 0;
        },
        milliseconds(10000), milliseconds(5));
    return window;
}

::testing::AssertionResult FreshProcess() {
    if (win32::HasDisplay(win32::CurrentDriver()))
        return ::testing::AssertionFailure() << "the layer has a display already: run one case "
                                                "per process (ctest does)";
    return ::testing::AssertionSuccess();
}

// libdecor's frame around the client: the outer rectangle is the one asked
// for, at the place asked for; the client area is what the frame leaves.
TEST(WaylandGeometry, OwnFrameKeepsTheDesignedOuterRectangle) {
    ASSERT_TRUE(FreshProcess());
    Weston weston;
    ASSERT_TRUE(weston.Started()) << weston.Process().Stderr();
    HWND window = ShowDesignedWindow(weston);
    ASSERT_NE(window, nullptr);
    ASSERT_GT(g_paints, 0) << "never painted";
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    EXPECT_EQ(outer.left, Left);
    EXPECT_EQ(outer.top, Top);
    EXPECT_EQ(outer.right, Left + Width);
    EXPECT_EQ(outer.bottom, Top + Height);
    EXPECT_EQ(client.right, Width);
    EXPECT_GT(client.bottom, 0);
    EXPECT_LT(client.bottom, Height) << "no title bar taken from the outer height";
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, Left);
    EXPECT_EQ(origin.y, Top + Height - client.bottom);
    DestroyWindow(window);
}

// sway draws the frame and tiles the window: the client area is the tile,
// the output's whole size, and WM_SIZE says so; the place stays the designed one.
TEST(WaylandGeometry, CompositorsSizeIsFinalAndThePlaceStays) {
    ASSERT_TRUE(FreshProcess());
    Sway sway;
    ASSERT_TRUE(sway.Started()) << sway.Process().Stderr();
    HWND window = ShowDesignedWindow(sway);
    ASSERT_NE(window, nullptr);
    ASSERT_GT(g_paints, 0) << "never painted";
    // sway's first configure leaves the size to the client; the tile's
    // comes once the window is mapped.
    RECT outer{}, client{};
    auto tiled = [&] {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        GetClientRect(window, &client);
        return client.right == OutputWidth && client.bottom == OutputHeight;
    };
    EXPECT_TRUE(WaitUntil(tiled, milliseconds(5000), milliseconds(5)))
        << "the client area stays " << client.right << "x" << client.bottom;
    GetWindowRect(window, &outer);
    EXPECT_EQ(g_lastSize.cx, OutputWidth);
    EXPECT_EQ(g_lastSize.cy, OutputHeight);
    EXPECT_EQ(outer.left, Left);
    EXPECT_EQ(outer.top, Top);
    EXPECT_EQ(outer.right, Left + OutputWidth);
    EXPECT_EQ(outer.bottom, Top + OutputHeight);
    // A size the program asks for while tiled is answered with the tile's.
    SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 300) << "the program's own request takes effect at once";
    WaitUntil(tiled, milliseconds(5000), milliseconds(5));
    EXPECT_EQ(client.right, OutputWidth);
    EXPECT_EQ(client.bottom, OutputHeight);
    DestroyWindow(window);
}

// On an output scaled by 2 the window keeps its size in the program's
// pixels: the client area is the designed one, and so is the window's size in
// the compositor's logical pixels (it scales the picture up to twice that on
// the output), rather than half of it.
TEST(WaylandGeometry, ScaledOutputKeepsTheDesignedSizeInProgramPixels) {
    ASSERT_TRUE(FreshProcess());
    Sway sway("output HEADLESS-1 scale 2\nfor_window [title=Form1] floating enable\n");
    ASSERT_TRUE(sway.Started()) << sway.Process().Stderr();
    HWND window = ShowDesignedWindow(sway);
    ASSERT_NE(window, nullptr);
    ASSERT_GT(g_paints, 0) << "never painted";
    std::optional<Rect> shown;
    RECT client{};
    EXPECT_TRUE(WaitUntil(
        [&] {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
            shown = sway.WindowRect("", "Form1");
            return shown && shown->Width == Width && shown->Height == Height;
        },
        milliseconds(5000), milliseconds(5)))
        << "sway shows it at " << (shown ? *shown : Rect{});
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, Width);
    EXPECT_EQ(client.bottom, Height);
    DestroyWindow(window);
}

}  // namespace
}  // namespace wl_e2e
