// The Win32 layer's geometry of a window on the Wayland driver, in this
// process: what GetWindowRect, GetClientRect, ClientToScreen and WM_SIZE say
// once the window is shown. Wayland tells a client no position, so the
// window keeps the one it was made at; the size is the compositor's where it
// gives one (sway tiles), and where the program draws its own frame
// (libdecor on weston) the outer rectangle is the one asked for.
//
// The layer opens its display once per process, so each case runs the
// window in a child process of its own and asserts on what it measured.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include "Compositor.h"
#include "pixel_memory.h"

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

// What a child measured of its window.
struct Measured {
    bool Made = false, Painted = false, Tiled = false, Shown = false;
    RECT Outer{}, Client{}, ClientAsked{};
    POINT Origin{};
    SIZE LastSize{};
    Rect OnScreen;
    // The memory of off-screen bitmaps (WaylandPixelMemory).
    bool SharedBeforeDisplay = false;
    struct Block {
        bool Had = false, Shared = true, ReusedAtOnce = false;
        size_t Pages = 0, ResidentPages = 0;
    } Blocks[3];
};

void Measure(HWND window, Measured& m) {
    m.Made = window != nullptr;
    if (!window) return;
    m.Painted = g_paints > 0;
    GetWindowRect(window, &m.Outer);
    GetClientRect(window, &m.Client);
    m.Origin = POINT{0, 0};
    ClientToScreen(window, &m.Origin);
    m.LastSize = g_lastSize;
}

// Runs `body` in a child process and returns what it measured.
template <typename Body>
Measured InChild(Body body) {
    return e2e::InChildProcess<Measured>(body);
}

void PumpMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// libdecor's frame around the client: the outer rectangle is the one asked
// for, at the place asked for; the client area is what the frame leaves.
TEST(WaylandGeometry, OwnFrameKeepsTheDesignedOuterRectangle) {
    Weston weston;
    ASSERT_TRUE(weston.Started()) << weston.Process().Stderr();
    const Measured m = InChild([&] {
        Measured m;
        Measure(ShowDesignedWindow(weston), m);
        return m;
    });
    ASSERT_TRUE(m.Made);
    ASSERT_TRUE(m.Painted) << "never painted";
    EXPECT_EQ(m.Outer.left, Left);
    EXPECT_EQ(m.Outer.top, Top);
    EXPECT_EQ(m.Outer.right, Left + Width);
    EXPECT_EQ(m.Outer.bottom, Top + Height);
    EXPECT_EQ(m.Client.right, Width);
    EXPECT_GT(m.Client.bottom, 0);
    EXPECT_LT(m.Client.bottom, Height) << "no title bar taken from the outer height";
    EXPECT_EQ(m.Origin.x, Left);
    EXPECT_EQ(m.Origin.y, Top + Height - m.Client.bottom);
}

// sway draws the frame and tiles the window: the client area is the tile,
// the output's whole size, and WM_SIZE says so; the place stays the designed one.
TEST(WaylandGeometry, CompositorsSizeIsFinalAndThePlaceStays) {
    Sway sway;
    ASSERT_TRUE(sway.Started()) << sway.Process().Stderr();
    const Measured m = InChild([&] {
        Measured m;
        HWND window = ShowDesignedWindow(sway);
        if (!window) return m;
        // sway's first configure leaves the size to the client; the tile's
        // comes once the window is mapped.
        RECT client{};
        auto tiled = [&] {
            PumpMessages();
            GetClientRect(window, &client);
            return client.right == OutputWidth && client.bottom == OutputHeight;
        };
        m.Tiled = WaitUntil(tiled, milliseconds(5000), milliseconds(5));
        Measure(window, m);
        // A size the program asks for while tiled takes effect at once, and
        // the tile's comes back.
        SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
        GetClientRect(window, &m.ClientAsked);
        WaitUntil(tiled, milliseconds(5000), milliseconds(5));
        m.Client = client;
        return m;
    });
    ASSERT_TRUE(m.Made);
    ASSERT_TRUE(m.Painted) << "never painted";
    EXPECT_TRUE(m.Tiled) << "the client area stays " << m.Client.right << "x" << m.Client.bottom;
    EXPECT_EQ(m.LastSize.cx, OutputWidth);
    EXPECT_EQ(m.LastSize.cy, OutputHeight);
    EXPECT_EQ(m.Outer.left, Left);
    EXPECT_EQ(m.Outer.top, Top);
    EXPECT_EQ(m.Outer.right, Left + OutputWidth);
    EXPECT_EQ(m.Outer.bottom, Top + OutputHeight);
    EXPECT_EQ(m.ClientAsked.right, 300);
    EXPECT_EQ(m.Client.right, OutputWidth);
    EXPECT_EQ(m.Client.bottom, OutputHeight);
}

// On an output scaled by 2 the window keeps its size in the program's
// pixels: the client area is the designed one, and so is the window's size in
// the compositor's logical pixels (it scales the picture up to twice that on
// the output), rather than half of it.
TEST(WaylandGeometry, ScaledOutputKeepsTheDesignedSizeInProgramPixels) {
    Sway sway("output HEADLESS-1 scale 2\nfor_window [title=Form1] floating enable\n");
    ASSERT_TRUE(sway.Started()) << sway.Process().Stderr();
    const Measured m = InChild([&] {
        Measured m;
        HWND window = ShowDesignedWindow(sway);
        if (!window) return m;
        std::optional<Rect> shown;
        m.Shown = WaitUntil(
            [&] {
                PumpMessages();
                shown = sway.WindowRect("", "Form1");
                return shown && shown->Width == Width && shown->Height == Height;
            },
            milliseconds(5000), milliseconds(5));
        if (shown) m.OnScreen = *shown;
        Measure(window, m);
        return m;
    });
    ASSERT_TRUE(m.Made);
    ASSERT_TRUE(m.Painted) << "never painted";
    EXPECT_TRUE(m.Shown) << "sway shows it at " << m.OnScreen;
    EXPECT_EQ(m.Client.right, Width);
    EXPECT_EQ(m.Client.bottom, Height);
}

// The Wayland driver copies each picture into buffers of its own, so an
// off-screen bitmap is private memory there, which the kernel gives faster
// than a memfd's; before any display is open it is still shared memory, as
// X11's MIT-SHM wants. Whatever the size, and whether or not it comes in huge
// pages, the block is mapped at once and the next bitmap of its size takes
// it again, as the paints of a window do.
TEST(WaylandPixelMemory, OffScreenBitmapsArePrivateMappedAtOnceAndReused) {
    // 1 MiB, which huge pages would double; the designed window's; a size
    // just above 2 MiB.
    constexpr size_t kSizes[3] = {1u << 20, size_t(Width) * Height * 4, (2u << 20) + 4096};
    Sway sway;
    ASSERT_TRUE(sway.Started()) << sway.Process().Stderr();
    const Measured m = InChild([&] {
        Measured m;
        // Of a size that none of those below takes from the pool.
        win32::PixelBlock* before = win32::AcquirePixels(8u << 20);
        m.SharedBeforeDisplay = before != nullptr && before->Shared();
        win32::ReleasePixels(before);
        m.Made = ShowDesignedWindow(sway) != nullptr;
        if (!m.Made) return m;
        const long page = sysconf(_SC_PAGESIZE);
        for (int i = 0; i < 3; ++i) {
            Measured::Block& b = m.Blocks[i];
            // Larger than any block pooled so far that it would fit, so that
            // one is mapped anew.
            win32::PixelBlock* block = win32::AcquirePixels(kSizes[i] + 8192);
            if (block == nullptr) continue;
            b.Had = true;
            b.Shared = block->Shared();
            b.Pages = (block->Capacity + page - 1) / page;
            std::vector<unsigned char> resident(b.Pages);
            if (mincore(block->Data, block->Capacity, resident.data()) == 0)
                for (unsigned char r : resident) b.ResidentPages += r & 1;
            uint8_t* const data = block->Data;
            win32::ReleasePixels(block);
            block = win32::AcquirePixels(kSizes[i] + 8192);
            b.ReusedAtOnce = block != nullptr && block->Data == data;
            win32::ReleasePixels(block);
        }
        return m;
    });
    EXPECT_TRUE(m.SharedBeforeDisplay);
    ASSERT_TRUE(m.Made);
    for (int i = 0; i < 3; ++i) {
        const Measured::Block& b = m.Blocks[i];
        SCOPED_TRACE("block of " + std::to_string(kSizes[i]) + " bytes");
        ASSERT_TRUE(b.Had);
        EXPECT_FALSE(b.Shared);
        EXPECT_GT(b.Pages, 0u);
        EXPECT_EQ(b.ResidentPages, b.Pages);
        EXPECT_TRUE(b.ReusedAtOnce);
    }
}

}  // namespace
}  // namespace wl_e2e
