// The window side's Win32 rules on a double of the display driver, with no
// X server: what a window procedure is told and what reaches the display,
// in order, when the display exposes, the program invalidates and paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client_region.h"
#include "driver.h"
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
    void Put(const win32::Bitmap&, int, int, int x, int y, int cx, int cy) override {
        DisplayLog().push_back("put " + Text(RECT{x, y, x + cx, y + cy}));
    }
};

// A display without frames that shows a window when told to, and exposes
// it only when the test says the display has done so.
class DoubleDriver : public win32::Driver {
public:
    void Create(win32::Wnd& window, const RECT& outer, bool) override {
        window.ClientOrigin = POINT{outer.left, outer.top};
        window.ClientSize = SIZE{std::max<LONG>(1, outer.right - outer.left),
                                 std::max<LONG>(1, outer.bottom - outer.top)};
        window.Native = std::make_unique<win32::NativeWindow>();
    }
    bool Exists(const win32::Wnd& window) const override { return window.Native != nullptr; }
    void Destroy(win32::Wnd& window) override { window.Native.reset(); }
    void SetText(win32::Wnd&) override {}
    void SetIcon(win32::Wnd&) override {}
    void Show(win32::Wnd& window, bool) override { DisplayLog().push_back("show " + window.Text); }
    void Hide(win32::Wnd& window, bool) override {
        window.Exposed = false;
        DisplayLog().push_back("hide " + window.Text);
    }
    void Place(win32::Wnd&, POINT, SIZE, bool, bool, SIZE) override {}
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
    void Flush() override {}
    // Exposures the display has made, reported at the next look.
    void ProcessEvents() override {
        std::vector<std::pair<HWND, RECT>> exposures;
        exposures.swap(exposures_);
        for (const auto& [handle, rect] : exposures) {
            win32::WindowPtr window = win32::FindWindowQuietly(handle);
            if (window == nullptr) continue;
            win32::AddToUpdate(*window, &rect, true);
            window->Exposed = true;
        }
    }
    bool EventsWaiting() override { return !exposures_.empty(); }
    int WaitDescriptor() override { return -1; }

    void Expose(HWND window, const RECT& rect) { exposures_.emplace_back(window, rect); }

private:
    std::vector<std::pair<HWND, RECT>> exposures_;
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

}  // namespace

// The double is the driver of this program.
namespace win32 {
Driver* Driver::Get() {
    return &TheDouble();
}
Driver* Driver::IfOpen() {
    return &TheDouble();
}
std::string Driver::OpenFailure() {
    return {};
}
}  // namespace win32
