// The window side's Win32 rules on a double of the display driver, with no
// X server: what a window procedure is told and what reaches the display,
// in order, when the display exposes, the program invalidates and paints.
// The double tells the window side what its display did through the report
// calls (driver_reports.h), as a real driver does.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client_region.h"
#include "failing_allocations.h"
#include "display_environment.h"
#include "driver.h"
#include "driver_reports.h"
#include "pixel_memory.h"
#include "wake_signal.h"
#include "window_objects.h"

namespace {

// What reached the display, one line a request, such as "fill 0,0-200,150".
std::vector<std::string>& DisplayLog() {
    static std::vector<std::string> log;
    return log;
}

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

class RecordingCanvas : public win32::WindowCanvas {
public:
    explicit RecordingCanvas(const win32::ClientRegion& clip) {
        std::vector<RECT> rects = clip.Rects();
        std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) {
            return a.top != b.top ? a.top < b.top : a.left < b.left;
        });
        std::string line = "clip";
        for (const RECT& rect : rects) line += " " + Text(rect);
        DisplayLog().push_back(line);
    }
    void Fill(const RECT& rect, COLORREF) override { DisplayLog().push_back("fill " + Text(rect)); }
    bool Put(const win32::Bitmap&, int, int, int x, int y, int cx, int cy) override {
        DisplayLog().push_back("put " + Text(RECT{x, y, x + cx, y + cy}));
        return true;
    }
};

// The double's record of a window.
struct DoubleWindow : win32::NativeWindow {
    bool Destroyed = false;
};

std::string Text(SIZE s) {
    return std::to_string(s.cx) + "x" + std::to_string(s.cy);
}

// A display without frames that shows a window when told to, and exposes
// it only when the test says the display has done so. Its sizes stop at
// kLargest, as a display's do.
class DoubleDriver : public win32::Driver {
public:
    static constexpr LONG kLargest = 4000;

    const char* Name() const override { return "double"; }
    LONG LargestSize() const override { return kLargest; }
    win32::CreatedWindow Create(const win32::Wnd&, const RECT& outer, bool) override {
        win32::CreatedWindow created;
        created.Native = std::make_unique<DoubleWindow>();
        created.ClientOrigin = POINT{outer.left, outer.top};
        created.ClientSize = SIZE{std::max<LONG>(1, outer.right - outer.left),
                                  std::max<LONG>(1, outer.bottom - outer.top)};
        return created;
    }
    bool Exists(const win32::Wnd& window) const override {
        return window.Native != nullptr && !static_cast<DoubleWindow&>(*window.Native).Destroyed;
    }
    void Destroy(win32::Wnd& window) override {
        static_cast<DoubleWindow&>(*window.Native).Destroyed = true;
    }
    void SetText(win32::Wnd&) override {}
    // What WM_SETICON has the display do.
    void SetIcon(const win32::Wnd& window) override {
        DisplayLog().push_back("icon " + window.Text);
    }
    void Show(win32::Wnd& window, bool) override {
        DisplayLog().push_back("show " + window.Text);
        win32::report::Mapped(window.Handle);
    }
    void Hide(win32::Wnd& window, bool) override {
        DisplayLog().push_back("hide " + window.Text);
        win32::report::Unmapped(window.Handle);
    }
    void Place(win32::Wnd&, std::optional<POINT> moveTo,
               std::optional<win32::WindowSize> resizeTo) override {
        std::string line = "place";
        if (moveTo) line += " to " + std::to_string(moveTo->x) + "," + std::to_string(moveTo->y);
        if (resizeTo)
            line += " client " + Text(resizeTo->Client) + " outer " + Text(resizeTo->Outer);
        DisplayLog().push_back(line);
    }
    void Focus(win32::Wnd&) override {}
    std::unique_ptr<win32::WindowCanvas> Canvas(win32::Wnd&,
                                                const win32::ClientRegion& clip) override {
        return std::make_unique<RecordingCanvas>(clip);
    }
    // A dialog the user closes at once.
    std::unique_ptr<win32::MessageDialog> OpenMessageDialog(HWND, const std::string&,
                                                            const std::string&) override {
        struct Closed : win32::MessageDialog {
            bool Done() const override { return true; }
        };
        return std::make_unique<Closed>();
    }
    win32::PixelBlockLender* PixelLender() override { return lender_; }
    void Flush() override {}
    // Exposures the display has made, reported at the next look.
    void ProcessEvents() override {
        std::vector<std::pair<HWND, RECT>> exposures;
        exposures.swap(exposures_);
        for (const auto& [handle, rect] : exposures) win32::report::Exposed(handle, rect);
    }
    // Waits for a wake only (its display never has news of its own), and
    // never longer than a test may take.
    void Wait(int timeoutMs) override {
        if (!exposures_.empty()) return;
        constexpr int kLongest = 10000;
        const int limit = timeoutMs < 0 || timeoutMs > kLongest ? kLongest : timeoutMs;
        Waiting = true;
        const auto start = std::chrono::steady_clock::now();
        wake_.WaitWith(-1, limit);
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kLongest))
            WaitsCutShort++;
        Waiting = false;
    }
    void Wake() override { wake_.Wake(); }

    void Expose(HWND window, const RECT& rect) { exposures_.emplace_back(window, rect); }
    void SetLender(win32::PixelBlockLender* lender) { lender_ = lender; }

    std::atomic<bool> Waiting{false};
    int WaitsCutShort = 0;

private:
    std::vector<std::pair<HWND, RECT>> exposures_;
    win32::PixelBlockLender* lender_ = nullptr;
    win32::WakeSignal wake_;
};

DoubleDriver& TheDouble() {
    static DoubleDriver driver;
    return driver;
}

// What the window procedure was told, one line a message, such as "paint 0,0-200,150".
std::vector<std::string>& ProcedureLog() {
    static std::vector<std::string> log;
    return log;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            ProcedureLog().push_back("paint " + Text(paint.rcPaint));
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            ProcedureLog().push_back("erase");
            break;
        case WM_APP:
            ProcedureLog().push_back("posted " + std::to_string(wParam));
            return 0;
        case WM_DESTROY:
            ProcedureLog().push_back("destroy");
            break;
        case WM_NCDESTROY:
            ProcedureLog().push_back("ncdestroy");
            break;
        default:
            break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class Semantics : public testing::Test {
protected:
    void SetUp() override {
        static const bool registered = [] {
            WNDCLASSEX wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = Procedure;
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            wc.lpszClassName = "SemanticsTest";
            return RegisterClassEx(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        window_ = CreateWindowEx(0, "SemanticsTest", "w", WS_OVERLAPPEDWINDOW, 0, 0, kWidth,
                                 kHeight, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(window_);
        DispatchAll();
        DisplayLog().clear();
        ProcedureLog().clear();
    }
    // Shows the window and lets the display expose all of it.
    void ShowAndExpose() {
        ShowWindow(window_, SW_SHOW);
        TheDouble().Expose(window_, RECT{0, 0, kWidth, kHeight});
        DispatchAll();
        DisplayLog().clear();
        ProcedureLog().clear();
    }
    static void DispatchAll() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    static constexpr int kWidth = 200, kHeight = 150;
    HWND window_ = nullptr;
};

using Lines = std::vector<std::string>;

// ShowWindow does not paint: the paint waits in the queue until the display
// has exposed the window, and then comes once for the whole client area.
TEST_F(Semantics, TheFirstPaintComesThroughTheQueueOnceTheDisplayExposes) {
    EXPECT_FALSE(ShowWindow(window_, SW_SHOW));
    EXPECT_EQ(DisplayLog(), Lines{"show w"});
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "a paint before the exposure";
    UpdateWindow(window_);
    EXPECT_TRUE(ProcedureLog().empty()) << "UpdateWindow painted a window not yet on screen";

    TheDouble().Expose(window_, RECT{0, 0, 120, 80});
    DispatchAll();
    EXPECT_EQ(ProcedureLog(), (Lines{"erase", "paint 0,0-200,150"}));
    EXPECT_EQ(DisplayLog(), (Lines{"show w", "clip 0,0-200,150", "fill 0,0-200,150"}));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "painted, yet more to paint";
}

// Posted messages come before the paint the queue makes, in the order they
// were posted, whenever they were posted.
TEST_F(Semantics, PostedMessagesComeBeforeThePaint) {
    ShowAndExpose();
    PostMessage(window_, WM_APP, 1, 0);
    InvalidateRect(window_, nullptr, FALSE);
    PostMessage(window_, WM_APP, 2, 0);
    DispatchAll();
    EXPECT_EQ(ProcedureLog(), (Lines{"posted 1", "posted 2", "paint 0,0-200,150"}));
}

// The DC's clip is the update region itself, not its bounding box: what was
// invalidated, less what was validated, clipped to the client area.
TEST_F(Semantics, ThePaintsClipIsTheUpdateRegion) {
    ShowAndExpose();
    const RECT first{10, 10, 60, 40}, second{150, 100, 260, 200}, validated{10, 10, 60, 20};
    InvalidateRect(window_, &first, FALSE);
    InvalidateRect(window_, &second, FALSE);
    ValidateRect(window_, &validated);
    DispatchAll();
    EXPECT_EQ(ProcedureLog(), Lines{"paint 10,20-200,150"});
    EXPECT_EQ(DisplayLog(), Lines{"clip 10,20-60,40 150,100-200,150"});
}

// The erase that starts a paint is held back, and a copy that covers it
// leaves it unsent; a copy that covers only part of it does not.
TEST_F(Semantics, AnEraseACopyCoversNeverReachesTheDisplay) {
    ShowAndExpose();
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, kWidth, kHeight);
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (const int copyWidth : {kWidth, kWidth / 2}) {
        InvalidateRect(window_, nullptr, TRUE);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window_, &paint);
        BitBlt(dc, 0, 0, copyWidth, kHeight, memory, 0, 0, SRCCOPY);
        EndPaint(window_, &paint);
    }
    EXPECT_EQ(DisplayLog(), (Lines{"clip 0,0-200,150", "put 0,0-200,150", "clip 0,0-200,150",
                                   "fill 0,0-200,150", "put 0,0-100,150"}));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

// A hidden window is painted again only once the display has shown it again.
TEST_F(Semantics, AWindowShownAgainWaitsForItsExposure) {
    ShowAndExpose();
    ShowWindow(window_, SW_HIDE);
    ShowWindow(window_, SW_SHOW);
    DispatchAll();
    EXPECT_TRUE(ProcedureLog().empty());
    TheDouble().Expose(window_, RECT{0, 0, kWidth, kHeight});
    DispatchAll();
    EXPECT_EQ(ProcedureLog(), (Lines{"erase", "paint 0,0-200,150"}));
}

struct KeyCase {
    const char* Label;
    WPARAM Key;
    bool AltHeld;
    bool Closes;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.Label;
}

class SystemKeys : public Semantics, public testing::WithParamInterface<KeyCase> {};

// DefWindowProc turns Alt+F4 into SC_CLOSE, posted, and that into WM_CLOSE,
// which destroys the window; other system keys close nothing.
TEST_P(SystemKeys, OnlyAltF4ClosesTheWindow) {
    ShowAndExpose();
    const KeyCase& c = GetParam();
    MSG key{};
    key.hwnd = window_;
    key.message = WM_SYSKEYDOWN;
    key.wParam = c.Key;
    key.lParam = 1 | (c.AltHeld ? static_cast<LPARAM>(1) << 29 : 0);
    DispatchMessage(&key);
    EXPECT_TRUE(IsWindow(window_)) << "closed before the key's own message was handled";
    DispatchAll();
    EXPECT_EQ(IsWindow(window_) == FALSE, c.Closes);
}

INSTANTIATE_TEST_SUITE_P(Keys, SystemKeys,
                         testing::Values(KeyCase{"AltF4", VK_F4, true, true},
                                         KeyCase{"F4WithoutAlt", VK_F4, false, false},
                                         KeyCase{"AltF5", VK_F4 + 1, true, false}),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.Label);
                         });

// SetWindowPos asks the driver to move and size only what the flags let
// through, and no client size beyond what the display takes.
TEST_F(Semantics, SetWindowPosPlacesOnlyWhatItsFlagsAllowWithinTheDisplaysLimit) {
    constexpr LONG kLargest = DoubleDriver::kLargest;
    SetWindowPos(window_, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(window_, nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(window_, nullptr, 5, 6, 50000, 40, SWP_NOZORDER);
    const std::string largest = std::to_string(kLargest);
    EXPECT_EQ(DisplayLog(), (Lines{"place to 10,20", "place client 300x250 outer 300x250",
                                   "place to 5,6 client " + largest + "x40 outer 50000x40"}));
    RECT client{};
    GetClientRect(window_, &client);
    EXPECT_EQ(client.right, kLargest);
}

// PostMessage from another thread ends the driver's wait of a GetMessage
// that has nothing to take yet.
TEST_F(Semantics, APostFromAnotherThreadEndsTheDriversWait) {
    ShowAndExpose();
    std::thread poster([this] {
        while (!TheDouble().Waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        PostMessage(window_, WM_APP, 7, 0);
    });
    MSG msg{};
    const BOOL got = GetMessage(&msg, nullptr, 0, 0);
    poster.join();
    EXPECT_EQ(got, TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(TheDouble().WaitsCutShort, 0) << "the wait ran to its limit, not to the wake";
}

// What the display reports reaches the window procedure as Win32 tells it,
// and a disabled window takes neither the close nor keys.
TEST_F(Semantics, ReportsOfTheDisplayBecomeWin32Messages) {
    ShowAndExpose();
    win32::report::Frame(window_, RECT{4, 30, 4, 4});
    win32::report::Geometry(window_, POINT{104, 130}, SIZE{192, 116});
    RECT outer{};
    GetWindowRect(window_, &outer);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 100);
    EXPECT_EQ(outer.right, 300);
    EXPECT_EQ(outer.bottom, 250);

    win32::report::FocusGained(window_);
    EXPECT_EQ(GetFocus(), window_);
    win32::report::FocusLost(window_);
    EXPECT_EQ(GetFocus(), nullptr);

    win32::report::Key key;
    key.VirtualKey = 'A';
    key.ScanCode = 30;
    win32::report::KeyInput(window_, key);
    key.Down = false;
    key.AltHeld = true;
    win32::report::KeyInput(window_, key);
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.lParam, static_cast<LPARAM>(1 | (30 << 16)));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSKEYUP));
    EXPECT_EQ(static_cast<DWORD>(msg.lParam), 0xE01E0001u);

    EnableWindow(window_, FALSE);
    win32::report::CloseAsked(window_);
    win32::report::KeyInput(window_, key);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "a disabled window took input";
    EnableWindow(window_, TRUE);
    win32::report::CloseAsked(window_);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(msg.hwnd, window_);

    // An unmapped window paints nothing until it is exposed again.
    win32::report::Unmapped(window_);
    InvalidateRect(window_, nullptr, FALSE);
    DispatchAll();
    EXPECT_TRUE(ProcedureLog().empty());
    win32::report::Exposed(window_, RECT{0, 0, 10, 10});
    DispatchAll();
    EXPECT_EQ(ProcedureLog(), (Lines{"erase", "paint 0,0-192,116"}));
}

// Without a descriptor for wakes (the process has run out of them), a wake
// does nothing, but a wait for the display still ends soon, so that a
// message loop waiting there sees what another thread posted.
TEST(WakeSignalWithoutDescriptor, AWaitForTheDisplayEndsSoonAnyway) {
    int quiet[2];  // a display that has nothing to say
    ASSERT_EQ(pipe(quiet), 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    std::optional<win32::WakeSignal> wake;
    wake.emplace();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_LT(wake->Descriptor(), 0);
    const auto start = std::chrono::steady_clock::now();
    wake->Wake();
    EXPECT_FALSE(wake->WaitWith(quiet[0], 5000));
    EXPECT_FALSE(wake->WaitWith(quiet[0], -1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    close(quiet[0]);
    close(quiet[1]);
}

// A native window destroyed by another program is a destroyed window: the
// window procedure hears of it as of any other, the handle is gone, and the
// process will end with 1 whatever the program returns.
TEST_F(Semantics, AWindowTheDisplayDestroyedIsDestroyed) {
    ShowAndExpose();
    EXPECT_EQ(win32::ProcessExitCode(0), 0);
    win32::report::Destroyed(window_);
    EXPECT_EQ(ProcedureLog(), (Lines{"destroy", "ncdestroy"}));
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(win32::ProcessExitCode(0), 1);
    win32::report::Destroyed(window_);  // a stale handle: nothing more
    EXPECT_EQ(ProcedureLog().size(), 2u);
}

// ---- Memory that cannot be had ---------------------------------------------------

using testing_support::WithEachAllocationFailing;

// Every allocation of a call failing in turn: the call fails as Win32
// documents, with ERROR_NOT_ENOUGH_MEMORY, and has made nothing; with memory
// it succeeds.
struct MakingCase {
    const char* Name;
    std::function<bool()> Make;  // true: made
    std::function<void()> Free;
};

TEST(OutOfMemory, MakingAnObjectFailsWithNotEnoughMemoryAndLeavesNothing) {
    HANDLE made = nullptr;
    void* bits = nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 40;
    info.bmiHeader.biHeight = -30;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    const MakingCase cases[] = {
        {"CreateCompatibleDC", [&] { return (made = CreateCompatibleDC(nullptr)) != nullptr; },
         [&] { DeleteDC(static_cast<HDC>(made)); }},
        {"CreateDIBSection",
         [&] {
             made = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
             return made != nullptr && bits != nullptr;
         },
         [&] { DeleteObject(made); }},
        {"CreateCompatibleBitmap",
         [&] { return (made = CreateCompatibleBitmap(screen, 40, 30)) != nullptr; },
         [&] { DeleteObject(made); }},
        {"CreateSolidBrush", [&] { return (made = CreateSolidBrush(RGB(1, 2, 3))) != nullptr; },
         [&] { DeleteObject(made); }},
        {"GetDC(NULL)", [&] { return (made = GetDC(nullptr)) != nullptr; },
         [&] { ReleaseDC(nullptr, static_cast<HDC>(made)); }},
        {"RegisterClassEx",
         [&] {
             WNDCLASSEX wc{};
             wc.cbSize = sizeof wc;
             wc.lpfnWndProc = DefWindowProc;
             wc.lpszClassName = "OutOfMemoryClass";
             return RegisterClassEx(&wc) != 0;
         },
         [] { UnregisterClass("OutOfMemoryClass", nullptr); }},
    };
    for (const MakingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bool madeIt = false;
        DWORD error = 0;
        const int failures = WithEachAllocationFailing(
            [&] {
                SetLastError(0);
                madeIt = c.Make();
                error = GetLastError();
            },
            [&](bool refused) {
                if (!refused) {
                    EXPECT_TRUE(madeIt);
                    if (madeIt) c.Free();
                    return;
                }
                EXPECT_FALSE(madeIt);
                EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
                if (madeIt) c.Free();
            });
        EXPECT_GT(failures, 0) << "nothing was allocated: the case shows nothing";
    }
    ReleaseDC(nullptr, screen);
}

// A window that cannot be made leaves no record behind, and a text, a post
// or a paint that cannot be had leaves the window as it was.
TEST_F(Semantics, AWindowFailsWholeWithoutMemory) {
    HWND made = nullptr;
    const size_t windows = win32::AllWindows().size();
    int failures = WithEachAllocationFailing(
        [&] {
            SetLastError(0);
            made = CreateWindowEx(0, "SemanticsTest", "second", WS_OVERLAPPEDWINDOW, 0, 0, 50, 40,
                                  nullptr, nullptr, nullptr, nullptr);
        },
        [&](bool refused) {
            if (!refused) {
                EXPECT_NE(made, nullptr);
                DestroyWindow(made);
                return;
            }
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
            EXPECT_EQ(win32::AllWindows().size(), windows) << "a window record was left";
        });
    EXPECT_GT(failures, 0);

    BOOL set = FALSE;
    failures = WithEachAllocationFailing(
        [&] { set = SetWindowText(window_, "a title long enough to be had from the heap"); },
        [&](bool refused) {
            char text[64] = "";
            GetWindowText(window_, text, sizeof text);
            if (refused) {
                EXPECT_FALSE(set);
                EXPECT_STREQ(text, "w");
            } else {
                EXPECT_TRUE(set);
                EXPECT_STREQ(text, "a title long enough to be had from the heap");
                SetWindowText(window_, "w");
            }
        });
    EXPECT_GT(failures, 0);

    // Posts that cannot be queued fail; those that could come, in order.
    ShowAndExpose();
    std::vector<std::pair<BOOL, DWORD>> posts;
    posts.reserve(40);  // the test's own memory is had before the failures start
    failures = WithEachAllocationFailing(
        [&] {
            posts.clear();
            for (int i = 0; i < 40; ++i) {
                SetLastError(0);
                const BOOL posted = PostMessage(window_, WM_APP, static_cast<WPARAM>(i), 0);
                posts.emplace_back(posted, GetLastError());
            }
        },
        [&](bool refused) {
            DispatchAll();
            Lines came;
            for (size_t i = 0; i < posts.size(); ++i) {
                if (posts[i].first) {
                    came.push_back("posted " + std::to_string(i));
                } else {
                    EXPECT_TRUE(refused);
                    EXPECT_EQ(posts[i].second, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
                }
            }
            EXPECT_EQ(ProcedureLog(), came);
            if (refused) {
                EXPECT_LT(came.size(), posts.size()) << "no post failed";
            }
            ProcedureLog().clear();
        });
    EXPECT_GT(failures, 0);

    // A paint whose DC cannot be had paints nothing and validates nothing:
    // the next paint has the whole region.
    HDC dc = nullptr;
    PAINTSTRUCT paint{};
    failures = WithEachAllocationFailing(
        [&] {
            SetLastError(0);
            dc = BeginPaint(window_, &paint);
        },
        [&](bool refused) {
            if (!refused) {
                EXPECT_NE(dc, nullptr);
                EndPaint(window_, &paint);
                return;
            }
            EXPECT_EQ(dc, nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
            DispatchAll();
            EXPECT_EQ(ProcedureLog(), (Lines{"erase", "paint 10,10-60,50"}));
            ProcedureLog().clear();
        },
        [&] {
            const RECT area{10, 10, 60, 50};
            InvalidateRect(window_, &area, TRUE);
        });
    EXPECT_GT(failures, 0);
}

extern "C" void Win32RegisterIconFile(const char* name, unsigned name_id, const void* data,
                                      unsigned long size);

// The bytes of a file of the test's data, kept for the life of the process
// (a registered resource points into them).
const std::vector<char>& DataFile(const char* name) {
    static std::map<std::string, std::vector<char>> files;
    std::vector<char>& bytes = files[name];
    if (bytes.empty()) {
        std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
}

// An icon file registered as the generated resource sources do, an icon
// loaded from it, and a window given it: without memory each fails whole,
// with ERROR_NOT_ENOUGH_MEMORY where the call has a result to say it, and
// nothing of it is left behind; with memory each works.
TEST_F(Semantics, IconsFailWholeWithoutMemory) {
    const std::vector<char>& ico = DataFile("test.ico");
    ASSERT_FALSE(ico.empty());
    int failures = WithEachAllocationFailing(
        [&] { Win32RegisterIconFile("OUTOFMEMORYICON", 0, ico.data(), ico.size()); },
        [&](bool refused) {
            const HRSRC group = FindResource(nullptr, "OutOfMemoryIcon", RT_GROUP_ICON);
            if (refused)
                EXPECT_EQ(group, nullptr) << "an icon group registered in part";
            else
                EXPECT_NE(group, nullptr);
        });
    EXPECT_GT(failures, 0);

    struct LoadCase {
        const char* Name;
        std::function<HICON()> Load;
        bool Shared;
    };
    const LoadCase loads[] = {
        {"LoadImage",
         [] {
             return static_cast<HICON>(
                 LoadImage(GetModuleHandle(nullptr), "OutOfMemoryIcon", IMAGE_ICON, 24, 24, 0));
         },
         false},
        {"LoadImage, shared",
         [] {
             return static_cast<HICON>(LoadImage(GetModuleHandle(nullptr), "OutOfMemoryIcon",
                                                 IMAGE_ICON, 20, 20, LR_SHARED));
         },
         true},
        {"LoadIcon", [] { return LoadIcon(GetModuleHandle(nullptr), "OutOfMemoryIcon"); }, true},
    };
    for (const LoadCase& c : loads) {
        SCOPED_TRACE(c.Name);
        HICON icon = nullptr;
        DWORD error = 0;
        failures = WithEachAllocationFailing(
            [&] {
                SetLastError(0);
                icon = c.Load();
                error = GetLastError();
            },
            [&](bool refused) {
                if (refused) {
                    EXPECT_EQ(icon, nullptr);
                    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
                    return;
                }
                ASSERT_NE(icon, nullptr);
                if (c.Shared) {
                    // Listed as loaded: a second load is the same icon.
                    EXPECT_EQ(c.Load(), icon);
                } else {
                    EXPECT_TRUE(DestroyIcon(icon));
                }
            });
        EXPECT_GT(failures, 0);
    }

    // A big icon alone: the window makes a small one from it and has the
    // display show both; short of memory for either, it keeps what it had.
    const HICON big = LoadIcon(GetModuleHandle(nullptr), "OutOfMemoryIcon");
    ASSERT_NE(big, nullptr);
    LRESULT previous = -1;
    DWORD error = 0;
    failures = WithEachAllocationFailing(
        [&] {
            SetLastError(0);
            previous = SendMessage(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
            error = GetLastError();
        },
        [&](bool refused) {
            const auto shown = [&](WPARAM which) {
                return reinterpret_cast<HICON>(SendMessage(window_, WM_GETICON, which, 0));
            };
            EXPECT_EQ(previous, 0);
            if (refused) {
                EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
                EXPECT_EQ(shown(ICON_BIG), nullptr);
                EXPECT_EQ(shown(ICON_SMALL2), nullptr);
                EXPECT_EQ(DisplayLog(), Lines{});
                return;
            }
            EXPECT_EQ(shown(ICON_BIG), big);
            EXPECT_NE(shown(ICON_SMALL2), nullptr);
            EXPECT_EQ(DisplayLog(), Lines{"icon w"});
            SendMessage(window_, WM_SETICON, ICON_BIG, 0);
            DisplayLog().clear();
        });
    EXPECT_GT(failures, 0);
}

// A server that reads what it is lent in order, `lag` lends behind: once a
// block is lent, every block lent more than `lag` lends before has been read.
// It remembers what it was lent itself, since the pool clears LentMark. The
// double driver hands it out as its lender, as a display driver does.
class LaggingServer : public win32::PixelBlockLender {
public:
    explicit LaggingServer(unsigned long lag) : lag_(lag) { TheDouble().SetLender(this); }
    ~LaggingServer() override { TheDouble().SetLender(nullptr); }

    void Lend(win32::PixelBlock& block) {
        block.LentMark = lentAt_[block.Data] = ++sent_;
        if (sent_ > lag_) read_ = std::max(read_, sent_ - lag_);
    }
    // The server has not yet read all it was lent in this memory.
    bool Reads(const uint8_t* data) const {
        const auto lent = lentAt_.find(data);
        return lent != lentAt_.end() && lent->second > read_;
    }

    bool TakesSharedMemory() const override { return true; }
    void WaitUntilReturned(win32::PixelBlock& block) override {
        if (!Reads(block.Data)) return;
        ++Waits;
        read_ = lentAt_[block.Data];
    }
    bool IsReturned(const win32::PixelBlock& block) override { return !Reads(block.Data); }
    void WaitForAll() override { read_ = sent_; }
    void Forget(win32::PixelBlock& block) override { lentAt_.erase(block.Data); }

    int Waits = 0;

private:
    unsigned long lag_, sent_ = 0, read_ = 0;
    std::map<const uint8_t*, unsigned long> lentAt_;
};

struct LagCase {
    const char* Label;
    unsigned long Lag;  // lends the server has not read when the next paint starts
    size_t Blocks;      // blocks the paints go round
    int Waits;          // of kPaints
};

void PrintTo(const LagCase& c, std::ostream* os) {
    *os << c.Label;
}

class BackToBackBuffers : public testing::TestWithParam<LagCase> {};

// Each paint's buffer is taken, lent to the server and given back, as when
// paints follow one another. Whatever the server's lag, no buffer is handed
// out while the server still reads it; a server one paint behind never makes
// a paint wait (the paints alternate between two blocks); however far behind
// it is, the paints keep to two blocks and then wait.
TEST_P(BackToBackBuffers, NeverGetMemoryTheServerReadsAndKeepToTwoBlocks) {
    constexpr int kPaints = 20;
    constexpr size_t kBytes = 1000 * 1000 * 4;  // a size no other test here pools
    const LagCase& c = GetParam();
    win32::OpenDriver();
    LaggingServer server(c.Lag);
    std::set<uint8_t*> blocks;
    for (int paint = 0; paint < kPaints; ++paint) {
        win32::PixelBlock* block = win32::AcquirePixels(kBytes);
        ASSERT_NE(block, nullptr);
        ASSERT_FALSE(server.Reads(block->Data)) << "paint " << paint;
        blocks.insert(block->Data);
        server.Lend(*block);
        win32::ReleasePixels(block);
    }
    EXPECT_EQ(blocks.size(), c.Blocks);
    EXPECT_EQ(server.Waits, c.Waits);
}

INSTANTIATE_TEST_SUITE_P(ServerLags, BackToBackBuffers,
                         testing::Values(LagCase{"KeepsUp", 0, 1, 0},
                                         LagCase{"OnePaintBehind", 1, 2, 0},
                                         LagCase{"ReadsNothing", ~0ul, 2, 18}),
                         [](const testing::TestParamInfo<LagCase>& info) {
                             return std::string(info.param.Label);
                         });

// The run-time choice of a driver, on the environment's real rules for
// whether a display of each kind is there (display_environment.h), with
// drivers that are never opened.
win32::Driver* NeverOpened(std::string&) {
    return nullptr;
}

const win32::DriverEntry kX11{"x11", win32::EnvironmentNamesXDisplay, "DISPLAY is not set",
                              NeverOpened};
const win32::DriverEntry kWayland{"wayland", win32::EnvironmentNamesWaylandDisplay,
                                  "WAYLAND_DISPLAY is not set", NeverOpened};

struct ChoiceCase {
    const char* Label;
    bool WithWayland;            // built in beside X11
    const char* Display;         // null: unset
    const char* WaylandDisplay;  // null: unset
    bool DefaultSocket;          // $XDG_RUNTIME_DIR/wayland-0 exists
    const char* Option;          // RADARCHART_DRIVER, null: unset
    const char* Chosen;          // null: none, with Refusal
    const char* Refusal;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.Label;
}

class DriverChoice : public testing::TestWithParam<ChoiceCase> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/radarchart-runtime-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime_ = pattern;
    }
    void TearDown() override {
        unlink((runtime_ + "/wayland-0").c_str());
        rmdir(runtime_.c_str());
    }
    // A listening socket where a compositor's default one would be.
    void MakeDefaultSocket() {
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = runtime_ + "/wayland-0";
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(socket_);
    }
    static void Set(const char* name, const char* value) {
        if (value == nullptr)
            unsetenv(name);
        else
            setenv(name, value, 1);
    }
    std::string runtime_;
    int socket_ = -1;
};

TEST_P(DriverChoice, FollowsTheOptionElseTheFirstDisplayPresent) {
    const ChoiceCase& c = GetParam();
    Set("DISPLAY", c.Display);
    Set("WAYLAND_DISPLAY", c.WaylandDisplay);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    if (c.DefaultSocket) MakeDefaultSocket();
    std::vector<win32::DriverEntry> builtIn{kX11};
    if (c.WithWayland) builtIn.push_back(kWayland);
    std::optional<std::string> option;
    if (c.Option != nullptr) option = c.Option;
    std::string refusal;
    const win32::DriverEntry* chosen = win32::ChooseDriver(builtIn, option, refusal);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_RUNTIME_DIR");
    if (c.Chosen == nullptr) {
        EXPECT_EQ(chosen, nullptr) << chosen->Name;
        EXPECT_EQ(refusal, c.Refusal);
    } else {
        ASSERT_NE(chosen, nullptr) << refusal;
        EXPECT_STREQ(chosen->Name, c.Chosen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DriverChoice,
    testing::Values(
        ChoiceCase{"DisplaySet", true, ":1", nullptr, false, nullptr, "x11", nullptr},
        ChoiceCase{"BothSetX11First", true, ":1", "wayland-1", true, nullptr, "x11", nullptr},
        ChoiceCase{"EmptyDisplayIsNone", true, "", "wayland-1", false, nullptr, "wayland", nullptr},
        ChoiceCase{"WaylandDisplaySet", true, nullptr, "wayland-1", false, nullptr, "wayland",
                   nullptr},
        ChoiceCase{"DefaultSocketOnly", true, nullptr, nullptr, true, nullptr, "wayland", nullptr},
        ChoiceCase{"NothingWithBoth", true, nullptr, nullptr, false, nullptr, nullptr,
                   "cannot open display: DISPLAY is not set and WAYLAND_DISPLAY is not set"},
        ChoiceCase{"NothingWithX11Only", false, nullptr, nullptr, false, nullptr, nullptr,
                   "cannot open display: DISPLAY is not set"},
        ChoiceCase{"SocketButNoWaylandBuiltIn", false, nullptr, nullptr, true, nullptr, nullptr,
                   "cannot open display: DISPLAY is not set"},
        ChoiceCase{"OptionOverridesDisplay", true, ":1", nullptr, false, "wayland", "wayland",
                   nullptr},
        ChoiceCase{"OptionWithoutItsDisplay", true, nullptr, nullptr, false, "x11", "x11", nullptr},
        ChoiceCase{"OptionNotBuiltIn", false, ":1", nullptr, false, "wayland", nullptr,
                   "RADARCHART_DRIVER=wayland names no display driver of this program (it has "
                   "x11)"},
        ChoiceCase{"OptionUnknown", true, ":1", "wayland-1", false, "X11", nullptr,
                   "RADARCHART_DRIVER=X11 names no display driver of this program (it has x11, "
                   "wayland)"}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.Label); });

}  // namespace

// The double is the one driver of this program.
namespace win32 {

namespace {
Driver* OpenTheDouble(std::string&) {
    return &TheDouble();
}
bool AlwaysThere() {
    return true;
}
}  // namespace

const std::vector<DriverEntry>& BuiltInDrivers() {
    static const std::vector<DriverEntry> drivers{{"double", AlwaysThere, "", OpenTheDouble}};
    return drivers;
}

}  // namespace win32
