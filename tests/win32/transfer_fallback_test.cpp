// Without MIT-SHM (a server without the extension, RADARCHART_NO_MITSHM
// set, or a display reached over TCP, down which no descriptor of our shared
// memory can pass) pictures still reach the window, pixel for pixel, by
// XPutImage, and the per-paint buffer is still reused.
#include <gtest/gtest.h>

#include <windows.h>

#include "dib_canvas.h"
#include "test_window.h"
#include "x11_driver.h"
#include "x11_connection.h"
#include "x11_testing.h"
#include "x_server.h"

#ifndef TCP_DISPLAY
#define TCP_DISPLAY 0
#endif

namespace {

uint32_t Pattern(int x, int y) {
    return (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) | 0x33;
}

HBITMAP PatternDib(int width, int height, void** bits) {
    HBITMAP dib = testing_support::CreateDib32(width, height, true, bits);
    auto* pixels = static_cast<uint32_t*>(*bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[y * width + x] = Pattern(x, y);
    return dib;
}

TEST(TransferFallback, PicturesGoByPlainImagesAndBuffersAreStillReused) {
#if TCP_DISPLAY
    // A machine may keep even its loopback closed to TCP.
    if (Display* probe = XOpenDisplay(nullptr))
        XCloseDisplay(probe);
    else
        GTEST_SKIP() << "cannot reach the test's X server over TCP here";
#endif
    HWND window = testw::CreateShown(0, 0, 320, 240);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(window, WM_PAINT) > 0; }));
#if !TCP_DISPLAY
    EXPECT_FALSE(win32::x11::Connection::IfOpen()->ShmUsable());
#endif
    void* firstBits = nullptr;
    for (int round = 0; round < 2; ++round) {
        void* bits = nullptr;
        HDC memory = CreateCompatibleDC(nullptr);
        HBITMAP dib = PatternDib(615, 582, &bits);
        if (round == 0) firstBits = bits;
        EXPECT_EQ(bits, firstBits);
        HGDIOBJ old = SelectObject(memory, dib);
        HDC screen = GetDC(window);
        EXPECT_TRUE(BitBlt(screen, 0, 0, 615, 582, memory, 0, 0, SRCCOPY));
        ReleaseDC(window, screen);
        SelectObject(memory, old);
        DeleteObject(dib);
        DeleteDC(memory);
        EXPECT_EQ(win32::x11::LastTransferPath(), win32::x11::TransferPath::PlainImage);
    }
    // Over TCP the server offers MIT-SHM, but it cannot map our memory: it is
    // off once a copy has found that out, and the connection lives on.
    EXPECT_FALSE(win32::x11::Connection::IfOpen()->ShmUsable());
    XSync(win32::x11::Connection::IfOpen()->display, False);
    auto observer = testx::Observer();
    const auto pixels =
        observer.Capture(win32::x11::XWindowOf(window), testing_support::Rect{0, 0, 320, 240})
            .Pixels;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(pixels[y * 320 + x], Pattern(x, y)) << x << "," << y;
    testw::Reset();
}

}  // namespace
