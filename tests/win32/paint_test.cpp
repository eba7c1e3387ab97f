// Painting on a bare X server: update regions, BeginPaint/EndPaint, erasing,
// and what BitBlt and FillRect put on screen, read back from a second
// connection.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "dib_canvas.h"
#include "test_window.h"
#include "message_queue.h"
#include "x11_driver.h"
#include "x11_connection.h"
#include "x11_testing.h"
#include "x_server.h"

namespace {

using win32::x11::TransferPath;

constexpr uint32_t kBlack = 0x000000;

bool PtInRectForTest(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

::Window XWindowOf(HWND window) {
    return win32::x11::XWindowOf(window);
}

void SyncLayer() {
    XSync(win32::x11::Connection::IfOpen()->display, False);
}

// The pattern every test bitmap holds: a different value at every pixel.
uint32_t Pattern(int x, int y) {
    return (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) | 0x80;
}

// A 32-bit DIB section selected into a new memory DC, filled with Pattern.
struct PatternBitmap {
    PatternBitmap(int width, int height, bool topDown, uint32_t (*pixel)(int, int) = Pattern) {
        void* bits = nullptr;
        Dc = CreateCompatibleDC(nullptr);
        Bitmap = testing_support::CreateDib32(width, height, topDown, &bits);
        Bits = bits;
        auto* rows = static_cast<uint32_t*>(bits);
        for (int y = 0; y < height; ++y) {
            uint32_t* row = rows + size_t(topDown ? y : height - 1 - y) * width;
            for (int x = 0; x < width; ++x) row[x] = pixel(x, y);
        }
        Old = SelectObject(Dc, Bitmap);
    }
    ~PatternBitmap() {
        SelectObject(Dc, Old);
        DeleteObject(Bitmap);
        DeleteDC(Dc);
    }
    HDC Dc;
    HBITMAP Bitmap;
    HGDIOBJ Old;
    void* Bits;
};

class Painting : public testing::Test {
protected:
    void TearDown() override {
        testw::Reset();
        win32::x11::Connection::IfOpen()->SetShmUsable(savedShm_);
    }
    void SetUp() override {
        window_ = testw::CreateShown(20, 20, kWidth, kHeight);
        ASSERT_NE(window_, nullptr);
        // The first paint, which erases to black.
        ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(window_, WM_PAINT) > 0; }));
        savedShm_ = win32::x11::Connection::IfOpen()->ShmUsable();
        testw::Log().clear();
    }
    std::vector<uint32_t> Screen() {
        SyncLayer();
        auto observer = testx::Observer();
        return observer.Capture(XWindowOf(window_), testing_support::Rect{0, 0, kWidth, kHeight})
            .Pixels;
    }
    static constexpr int kWidth = 200, kHeight = 150;
    HWND window_ = nullptr;
    bool savedShm_ = true;
};

TEST_F(Painting, BeginPaintErasesOnceValidatesAndReportsTheRegion) {
    const RECT rect{10, 20, 60, 70};
    InvalidateRect(window_, &rect, TRUE);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(window_, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.bottom, 70);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(paint.hdc, dc);
    EXPECT_EQ(paint.rcPaint.left, 10);
    EXPECT_EQ(paint.rcPaint.top, 20);
    EXPECT_EQ(paint.rcPaint.right, 60);
    EXPECT_EQ(paint.rcPaint.bottom, 70);
    EXPECT_FALSE(paint.fErase);  // DefWindowProc erased with the class brush
    EXPECT_EQ(testw::CountOf(window_, WM_ERASEBKGND), 1u);
    EXPECT_FALSE(GetUpdateRect(window_, &update, FALSE));  // validated
    EndPaint(window_, &paint);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

struct EraseCase {
    const char* Label;
    BOOL EraseRequested;
    bool HandlerErases;
    size_t EraseMessages;
    BOOL FErase;
};

void PrintTo(const EraseCase& c, std::ostream* os) {
    *os << c.Label;
}

class Erasing : public Painting, public testing::WithParamInterface<EraseCase> {};

TEST_P(Erasing, FollowsTheRequestAndTheHandlersAnswer) {
    const EraseCase& c = GetParam();
    testw::SetHandler([&](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message != WM_ERASEBKGND) return false;
        result = c.HandlerErases ? 1 : 0;
        return true;
    });
    InvalidateRect(window_, nullptr, c.EraseRequested);
    PAINTSTRUCT paint;
    BeginPaint(window_, &paint);
    EndPaint(window_, &paint);
    EXPECT_EQ(testw::CountOf(window_, WM_ERASEBKGND), c.EraseMessages);
    EXPECT_EQ(paint.fErase, c.FErase);
}

INSTANTIATE_TEST_SUITE_P(Requests, Erasing,
                         testing::Values(EraseCase{"NotRequested", FALSE, true, 0, FALSE},
                                         EraseCase{"RequestedAndErased", TRUE, true, 1, FALSE},
                                         EraseCase{"RequestedNotErased", TRUE, false, 1, TRUE}),
                         [](const testing::TestParamInfo<EraseCase>& info) {
                             return std::string(info.param.Label);
                         });

TEST_F(Painting, EraseFillsOnlyTheUpdateRegionWithTheClassBrush) {
    // A window class whose background is white, painted black first.
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "WhiteBackground";
    RegisterClassEx(&wc);
    HWND white = CreateWindowEx(0, "WhiteBackground", "", WS_OVERLAPPEDWINDOW, 300, 20, kWidth,
                                kHeight, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(white, SW_SHOW);
    SyncLayer();  // the server has mapped and exposed it
    testw::DispatchPending();
    HDC dc = GetDC(white);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(white, dc);
    const RECT rect{30, 40, 80, 90};
    InvalidateRect(white, &rect, TRUE);
    UpdateWindow(white);
    SyncLayer();
    auto observer = testx::Observer();
    const auto pixels =
        observer.Capture(XWindowOf(white), testing_support::Rect{0, 0, kWidth, kHeight}).Pixels;
    for (int y = 0; y < kHeight; y += 5)
        for (int x = 0; x < kWidth; x += 5) {
            const bool inside = x >= 30 && x < 80 && y >= 40 && y < 90;
            ASSERT_EQ(pixels[y * kWidth + x], inside ? 0xFFFFFFu : kBlack) << x << "," << y;
        }
    DestroyWindow(white);
    UnregisterClass("WhiteBackground", nullptr);
}

struct BlitCase {
    const char* Label;
    bool TopDown;
    bool Shm;
    TransferPath Path;
};

void PrintTo(const BlitCase& c, std::ostream* os) {
    *os << c.Label;
}

class Blitting : public Painting, public testing::WithParamInterface<BlitCase> {};

// Paints of a region made of two rectangles copy a bitmap larger than the
// client area: only the region changes on screen, pixel for pixel, the
// first time (when shared memory is attached) and the next.
TEST_P(Blitting, CopyIsClippedToThePaintRegion) {
    const BlitCase& c = GetParam();
    win32::x11::Connection::IfOpen()->SetShmUsable(c.Shm);
    PatternBitmap bitmap(400, 300, c.TopDown);
    testw::SetHandler([&](HWND window, UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message != WM_PAINT) return false;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        BitBlt(dc, 0, 0, 400, 300, bitmap.Dc, 0, 0, SRCCOPY);
        EndPaint(window, &paint);
        result = 0;
        return true;
    });
    const RECT areas[2][2] = {{{5, 5, 50, 40}, {120, 90, 190, 140}},
                              {{60, 10, 100, 30}, {10, 100, 40, 140}}};
    for (int paint = 0; paint < 2; ++paint) {
        for (const RECT& area : areas[paint]) InvalidateRect(window_, &area, FALSE);
        testw::DispatchPending();
        EXPECT_EQ(win32::x11::LastTransferPath(), c.Path);
        const auto pixels = Screen();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                POINT p{x, y};
                bool inside = false;
                for (int painted = 0; painted <= paint; ++painted)
                    for (const RECT& area : areas[painted]) inside |= PtInRectForTest(area, p);
                ASSERT_EQ(pixels[y * kWidth + x], inside ? Pattern(x, y) : kBlack)
                    << x << "," << y << " after paint " << paint;
            }
    }
}

// An image the server's format cannot be made for (Xlib refusing it, or
// without the memory for it) fails the copy with an error, as Win32 fails a
// BitBlt it cannot carry out, and sends nothing: the window keeps what it
// showed. The next copy goes the same way and shows the bitmap.
TEST_P(Blitting, ACopyWhoseImageCannotBeMadeFailsAndSendsNothing) {
    const BlitCase& c = GetParam();
    win32::x11::Connection::IfOpen()->SetShmUsable(c.Shm);
    PatternBitmap bitmap(400, 300, c.TopDown);  // large enough to be shared memory
    HDC screen = GetDC(window_);
    ASSERT_NE(screen, nullptr);
    const std::vector<uint32_t> before = Screen();
    win32::x11::RefuseNextImages(1);
    SetLastError(0);
    EXPECT_FALSE(BitBlt(screen, 0, 0, kWidth, kHeight, bitmap.Dc, 0, 0, SRCCOPY));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(Screen(), before) << "a copy that failed changed the window";
    EXPECT_TRUE(BitBlt(screen, 0, 0, kWidth, kHeight, bitmap.Dc, 0, 0, SRCCOPY));
    EXPECT_EQ(win32::x11::LastTransferPath(), c.Path);
    const auto pixels = Screen();
    ReleaseDC(window_, screen);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(pixels[y * kWidth + x], Pattern(x, y));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Blitting,
    testing::Values(BlitCase{"SharedMemory", true, true, TransferPath::SharedMemory},
                    BlitCase{"BottomUpStaged", false, true, TransferPath::SharedStaging},
                    BlitCase{"PlainImage", true, false, TransferPath::PlainImage},
                    BlitCase{"BottomUpPlainImage", false, false, TransferPath::PlainImage}),
    [](const testing::TestParamInfo<BlitCase>& info) { return std::string(info.param.Label); });

struct FillThenCopyCase {
    const char* Label;
    RECT Copied;  // where the copy lands in the 200 x 150 client; the fill before it covers all
};

void PrintTo(const FillThenCopyCase& c, std::ostream* os) {
    *os << c.Label;
}

class FillThenCopy : public Painting, public testing::WithParamInterface<FillThenCopyCase> {};

// A fill followed by a copy shows the copy where it lands and the fill
// everywhere else, whether the copy covers the fill, part of it or none.
TEST_P(FillThenCopy, ShowsTheFillWhereTheCopyDidNotLand) {
    const RECT copied = GetParam().Copied;
    PatternBitmap bitmap(kWidth, kHeight, true);
    testw::SetHandler([&](HWND window, UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message != WM_PAINT) return false;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        const RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        BitBlt(dc, copied.left, copied.top, copied.right - copied.left, copied.bottom - copied.top,
               bitmap.Dc, copied.left, copied.top, SRCCOPY);
        EndPaint(window, &paint);
        result = 0;
        return true;
    });
    InvalidateRect(window_, nullptr, FALSE);
    testw::DispatchPending();
    const auto pixels = Screen();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = PtInRectForTest(copied, POINT{x, y});
            ASSERT_EQ(pixels[y * kWidth + x], inside ? Pattern(x, y) : 0xFFFFFFu) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Copies, FillThenCopy,
                         testing::Values(FillThenCopyCase{"Whole", {0, 0, 200, 150}},
                                         FillThenCopyCase{"Larger", {-10, -10, 210, 160}},
                                         FillThenCopyCase{"Part", {10, 20, 120, 100}},
                                         FillThenCopyCase{"AllButOneColumn", {0, 0, 199, 150}},
                                         FillThenCopyCase{"Nothing", {0, 0, 0, 0}}),
                         [](const testing::TestParamInfo<FillThenCopyCase>& info) {
                             return std::string(info.param.Label);
                         });

TEST_F(Painting, BlitWithOffsetsLandsWhereAsked) {
    PatternBitmap bitmap(400, 300, true);
    HDC dc = GetDC(window_);
    EXPECT_TRUE(BitBlt(dc, 20, 30, 50, 40, bitmap.Dc, 100, 110, SRCCOPY));
    ReleaseDC(window_, dc);
    const auto pixels = Screen();
    for (int y = 0; y < kHeight; y += 3)
        for (int x = 0; x < kWidth; x += 3) {
            const bool inside = x >= 20 && x < 70 && y >= 30 && y < 70;
            ASSERT_EQ(pixels[y * kWidth + x], inside ? Pattern(x + 80, y + 80) : kBlack)
                << x << "," << y;
        }
}

// Three pictures, each in a strip of its own, told apart by their blue.
constexpr int kStrips = 3, kStripWidth = 60;
constexpr uint32_t (*kStripPictures[kStrips])(int, int) = {
    [](int x, int y) { return Pattern(x, y); },
    [](int x, int y) { return Pattern(x, y) ^ 0x11; },
    [](int x, int y) { return Pattern(x, y) ^ 0x22; },
};

// Paints one after another with no round trip between them: each makes its
// buffer, fills it with its own picture, copies it to its strip of the window
// through shared memory and destroys it, while the server has read none of
// it. Another client holds the server (a grab) until the third paint: the
// second must draw into memory of its own without waiting for the server; the
// third, with the two blocks both lent, must wait for the server to read one
// before writing over it, not take a third. The server reads a shared bitmap
// after BitBlt returns, so a buffer written too early shows on screen.
TEST_F(Painting, BackToBackPaintsDrawWhileTheServerReadsAndNeverWriteWhatItHasNotRead) {
    constexpr int kSide = kWidth * 4, kRows = kHeight * 4;
    auto paint = [&](int strip) {
        PatternBitmap picture(kSide, kRows, true, kStripPictures[strip]);
        HDC dc = GetDC(window_);
        BitBlt(dc, strip * kStripWidth, 0, kStripWidth, kHeight, picture.Dc, strip * kStripWidth, 0,
               SRCCOPY);
        ReleaseDC(window_, dc);
        EXPECT_EQ(win32::x11::LastTransferPath(), TransferPath::SharedMemory);
        return picture.Bits;
    };
    {
        // Two blocks of the size, known to the server and read by it: the
        // paints below then need nothing answered. They leave the window
        // black, so each strip shows whether its paint arrived.
        auto black = [](int, int) { return kBlack; };
        PatternBitmap first(kSide, kRows, true, black), second(kSide, kRows, true, black);
        for (HDC source : {first.Dc, second.Dc}) {
            HDC dc = GetDC(window_);
            BitBlt(dc, 0, 0, kWidth, kHeight, source, 0, 0, SRCCOPY);
            ReleaseDC(window_, dc);
        }
    }
    SyncLayer();

    auto holder = testx::Observer();
    XGrabServer(holder.Get());
    XSync(holder.Get(), False);
    std::mutex mutex;
    std::condition_variable changed;
    bool twoPainted = false, heldTooLong = false;
    // Lets the server go once two paints are done, or after a while if one of
    // them waits for it.
    std::thread release([&] {
        std::unique_lock<std::mutex> lock(mutex);
        heldTooLong = !changed.wait_for(lock, std::chrono::seconds(5), [&] { return twoPainted; });
        lock.unlock();
        // Time for the third paint to write its buffer, if it does not wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        XUngrabServer(holder.Get());
        XFlush(holder.Get());
    });
    void* bits[kStrips] = {};
    for (int strip = 0; strip < 2; ++strip) bits[strip] = paint(strip);
    {
        std::lock_guard<std::mutex> lock(mutex);
        twoPainted = true;
    }
    changed.notify_one();
    bits[2] = paint(2);
    release.join();

    EXPECT_FALSE(heldTooLong) << "a paint waited for the server while it had a block to spare";
    EXPECT_NE(bits[0], bits[1]);
    EXPECT_TRUE(bits[2] == bits[0] || bits[2] == bits[1]) << "a third block was mapped";
    const auto pixels = Screen();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kStrips * kStripWidth; ++x)
            ASSERT_EQ(pixels[y * kWidth + x], kStripPictures[x / kStripWidth](x, y))
                << x << "," << y;
}

TEST_F(Painting, FillRectOnAPaintDcStaysInsideTheRegion) {
    const RECT rect{50, 50, 100, 100};
    InvalidateRect(window_, &rect, FALSE);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT everything{-100, -100, 1000, 1000};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_TRUE(FillRect(dc, &everything, red));
    EndPaint(window_, &paint);
    DeleteObject(red);
    const auto pixels = Screen();
    for (int y = 0; y < kHeight; y += 5)
        for (int x = 0; x < kWidth; x += 5) {
            const bool inside = x >= 50 && x < 100 && y >= 50 && y < 100;
            ASSERT_EQ(pixels[y * kWidth + x], inside ? 0xFF0000u : kBlack) << x << "," << y;
        }
}

TEST_F(Painting, ResizingExposesOnlyTheNewArea) {
    auto observer = testx::Observer();
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(window_, &update, FALSE));
    XResizeWindow(observer.Get(), XWindowOf(window_), kWidth + 40, kHeight);
    XSync(observer.Get(), False);
    ASSERT_TRUE(testw::DispatchUntil([&] {
        win32::ProcessEvents();
        return GetUpdateRect(window_, &update, FALSE);
    }));
    EXPECT_EQ(update.left, kWidth);
    EXPECT_EQ(update.right, kWidth + 40);
    // Shrinking exposes nothing.
    testw::DispatchPending();
    XResizeWindow(observer.Get(), XWindowOf(window_), kWidth - 40, kHeight);
    XSync(observer.Get(), False);
    ASSERT_TRUE(testw::DispatchUntil([&] {
        RECT client{};
        GetClientRect(window_, &client);
        return client.right == kWidth - 40;
    }));
    EXPECT_FALSE(GetUpdateRect(window_, &update, FALSE));
}

// CS_HREDRAW / CS_VREDRAW: a change of width / height, made by whoever
// resizes the window, invalidates the whole client area, even a shrink,
// which uncovers nothing.
struct RedrawCase {
    const char* Label;
    UINT ClassStyle;
    int WidthChange, HeightChange;
    bool Whole;  // else nothing is to paint (shrinks expose nothing)
};

void PrintTo(const RedrawCase& c, std::ostream* os) {
    *os << c.Label;
}

const RedrawCase kRedrawCases[] = {
    {"NoStyleSmaller", 0, -40, -30, false},
    {"HRedrawNarrower", CS_HREDRAW, -40, 0, true},
    {"HRedrawWider", CS_HREDRAW, 40, 0, true},
    {"HRedrawShorter", CS_HREDRAW, 0, -30, false},
    {"VRedrawShorter", CS_VREDRAW, 0, -30, true},
    {"VRedrawNarrower", CS_VREDRAW, -40, 0, false},
    {"BothSmaller", CS_HREDRAW | CS_VREDRAW, -40, -30, true},
};

class ClassRedrawStyle : public testing::TestWithParam<RedrawCase> {
protected:
    void TearDown() override {
        if (window_ != nullptr) DestroyWindow(window_);
        testw::DispatchPending();
    }
    // One class per style, registered on first use.
    static const char* ClassFor(UINT style) {
        static std::map<UINT, std::string> names;
        auto [it, added] = names.emplace(style, "RadarchartRedraw" + std::to_string(style));
        if (added) {
            WNDCLASSEX wc{};
            wc.cbSize = sizeof wc;
            wc.style = style;
            wc.lpfnWndProc = DefWindowProc;
            wc.hInstance = GetModuleHandle(nullptr);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            wc.lpszClassName = it->second.c_str();
            RegisterClassEx(&wc);
        }
        return it->second.c_str();
    }
    HWND window_ = nullptr;
};

TEST_P(ClassRedrawStyle, DecidesWhatAResizeInvalidates) {
    const RedrawCase& c = GetParam();
    constexpr int kWidth = 200, kHeight = 150;
    window_ = CreateWindowEx(0, ClassFor(c.ClassStyle), "Redraw", WS_OVERLAPPEDWINDOW, 20, 20,
                             kWidth, kHeight, nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOW);
    SyncLayer();  // the server has mapped and exposed it
    testw::DispatchPending();
    RECT update{};
    ASSERT_FALSE(GetUpdateRect(window_, &update, FALSE)) << "the first paint left a region";

    // Resized from outside, as a user or a manager would.
    const int width = kWidth + c.WidthChange, height = kHeight + c.HeightChange;
    auto observer = testx::Observer();
    XResizeWindow(observer.Get(), XWindowOf(window_), width, height);
    XSync(observer.Get(), False);
    ASSERT_TRUE(testw::DispatchUntil([&] {
        win32::ProcessEvents();
        RECT client{};
        GetClientRect(window_, &client);
        return client.right == width && client.bottom == height;
    }));
    // Whatever the server exposes has arrived by the time it answers a round trip.
    SyncLayer();
    win32::ProcessEvents();
    const bool pending = GetUpdateRect(window_, &update, FALSE);
    if (c.Whole) {
        ASSERT_TRUE(pending);
        EXPECT_EQ(update.left, 0);
        EXPECT_EQ(update.top, 0);
        EXPECT_EQ(update.right, width);
        EXPECT_EQ(update.bottom, height);
    } else {
        EXPECT_FALSE(pending) << update.left << "," << update.top << "-" << update.right << ","
                              << update.bottom;
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, ClassRedrawStyle, testing::ValuesIn(kRedrawCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST_F(Painting, WindowDcOfADestroyedWindowDrawsNothingAndDoesNotCrash) {
    HDC dc = GetDC(window_);
    DestroyWindow(window_);
    RECT rect{0, 0, 10, 10};
    EXPECT_EQ(FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);
    PatternBitmap bitmap(10, 10, true);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 10, 10, bitmap.Dc, 0, 0, SRCCOPY));
    EXPECT_EQ(ReleaseDC(window_, dc), 1);
}

}  // namespace
