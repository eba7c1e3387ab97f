// The layer with no X server at all: how window calls fail, what MessageBox
// does, bad arguments, the pixel memory, and the program entry. The lost
// display test runs a program of its own against a server it then kills.
#include <gtest/gtest.h>

#include <windows.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>

#include "child_process.h"
#include "dib_canvas.h"
#include "pixel_memory.h"
#include "test_window.h"
#include "win32_testing.h"
#include "x_server.h"

namespace {

LRESULT CALLBACK Plain(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProc(w, m, wp, lp);
}

// Registers the class on the first call only, through the function-local static; later calls just
// return the name. Every test that creates a window goes through here, so each can run alone or in
// any order.
const char* PlainClass() {
    static const char* name = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Plain;
        wc.lpszClassName = "HeadlessPlain";
        RegisterClassEx(&wc);
        return "HeadlessPlain";
    }();
    return name;
}

// The layer's message text for an error code. The buffer starts empty, so a code without a text
// gives an empty string, and inserts are ignored because no arguments are passed for them.
std::string SystemText(DWORD code) {
    char text[256] = "";
    FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                  text, sizeof text, nullptr);
    return text;
}

// One setting of DISPLAY and the text that window creation must then leave behind the error code.
// An empty DISPLAY is expected to read the same as an unset one.
struct NoDisplayCase {
    const char* Label;
    const char* Display;  // null: unset
    const char* Reason;
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) {
    *os << c.Label;
}

class NoDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, CreateWindowFailsWithAReasonAndWritesNothing) {
    const NoDisplayCase& c = GetParam();
    // No Wayland compositor either, named or at the default socket.
    unsetenv("WAYLAND_DISPLAY");
    // Both Wayland variables go: the first names a compositor, the second is the directory in
    // which the default socket would be looked for. They stay unset for whatever runs later in
    // this process.
    unsetenv("XDG_RUNTIME_DIR");
    if (c.Display == nullptr)
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", c.Display, 1);
    // The failure must reach the caller through the last error alone, so stderr is captured around
    // the call and has to be empty.
    testing::internal::CaptureStderr();
    SetLastError(0);
    HWND window = CreateWindowEx(0, PlainClass(), "x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    // Read before anything else runs, since the capture and environment calls that follow could
    // change the last error.
    const DWORD error = GetLastError();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    unsetenv("DISPLAY");
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    // All cases share one error code, so only the formatted text tells them apart. For ":9999" it
    // is the reason with the display name in quotes, ended by CR LF as system messages are.
    EXPECT_EQ(SystemText(error), std::string(c.Reason) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Displays, NoDisplay,
    testing::Values(NoDisplayCase{"Unset", nullptr,
                                  "cannot open display: DISPLAY is not set and WAYLAND_DISPLAY "
                                  "is not set"},
                    NoDisplayCase{"Empty", "",
                                  "cannot open display: DISPLAY is not set and WAYLAND_DISPLAY "
                                  "is not set"},
                    NoDisplayCase{"NoServer", ":9999", "cannot open display \":9999\""}),
    [](const testing::TestParamInfo<NoDisplayCase>& info) {
        return std::string(info.param.Label);
    });

// A display driver named by the user that cannot open fails window creation
// with its reason, here a name no driver has, although DISPLAY is set: no
// other driver is tried.
TEST(ChosenDriver, ThatCannotOpenFailsWithItsReason) {
    // DISPLAY names a server that is not there. If the layer fell back to X11, the text checked
    // below would be about display ":9999" and not about the driver's name.
    setenv("DISPLAY", ":9999", 1);
    setenv("RADARCHART_DRIVER", "wayland-or-so", 1);
    SetLastError(0);
    HWND window = CreateWindowEx(0, PlainClass(), "x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    const DWORD error = GetLastError();
    // Both variables are removed before the checks, so a failed expectation leaves no driver
    // choice behind for later tests.
    unsetenv("DISPLAY");
    unsetenv("RADARCHART_DRIVER");
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_EQ(SystemText(error),
              "RADARCHART_DRIVER=wayland-or-so names no display driver of this program (it has "
              "x11, wayland)\r\n");
}

// With no display the null driver still waits for, and is woken by, a
// message another thread posts to a thread's own loop.
TEST(NoDisplayQueue, APostFromAnotherThreadEndsGetMessage) {
    unsetenv("DISPLAY");
    // The creation has to fail first: it proves that the wait below runs without a display, when
    // no server connection could wake the thread.
    ASSERT_EQ(CreateWindowEx(0, PlainClass(), "x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr),
              nullptr);
    // Taken before the thread exists, so its 100 ms sleep lies wholly inside the measured time,
    // and a GetMessage that returned early would measure less.
    const auto start = std::chrono::steady_clock::now();
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // With a null window the message belongs to no window. It is posted from the second
        // thread, yet the GetMessage loop of the main thread has to receive it; 42 identifies it.
        PostMessage(nullptr, WM_APP, 42, 0);
    });
    MSG msg{};
    const BOOL got = GetMessage(&msg, nullptr, 0, 0);
    // Joined before the checks, because a std::thread destroyed while still joinable ends the
    // program.
    poster.join();
    EXPECT_EQ(got, TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    EXPECT_EQ(msg.wParam, 42u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100))
        << "GetMessage returned before the message was posted";
}

TEST(NoDisplayMessageBox, WritesTheTextToStderrAndReturnsAtOnce) {
    unsetenv("DISPLAY");
    testing::internal::CaptureStderr();
    // Nobody can press a button without a display, so the box turns into one line of caption,
    // colon and text, and the answer is that of the OK button.
    EXPECT_EQ(MessageBox(nullptr, "It failed.", "Radar", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Radar: It failed.\n");
    testing::internal::CaptureStderr();
    // Null pointers are accepted: a null caption becomes "Error" and a null text is empty, which
    // leaves "Error: " and the line end.
    EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: \n");
}

// Every window call refuses a handle that names no window, the Win32 way.
TEST(BadArguments, MadeUpWindowHandlesAreRefused) {
    HWND bogus = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4321));
    RECT rect{};
    PAINTSTRUCT paint{};
    MSG msg{};
    char text[8];
    // The calls run while this array is being filled, in the order listed, and each keeps only
    // whether it failed in its own way: FALSE, null, 0, or -1 for GetMessage. The loop then
    // reports each wrong one by name instead of stopping at the first.
    struct Call {
        const char* Name;
        bool Failed;
    } calls[] = {
        {"IsWindow", !IsWindow(bogus)},
        {"IsWindowVisible", !IsWindowVisible(bogus)},
        {"ShowWindow", !ShowWindow(bogus, SW_SHOW)},
        {"DestroyWindow", !DestroyWindow(bogus)},
        {"GetWindowRect", !GetWindowRect(bogus, &rect)},
        {"GetClientRect", !GetClientRect(bogus, &rect)},
        {"SetWindowPos", !SetWindowPos(bogus, nullptr, 0, 0, 1, 1, 0)},
        {"MoveWindow", !MoveWindow(bogus, 0, 0, 1, 1, TRUE)},
        {"InvalidateRect", !InvalidateRect(bogus, nullptr, TRUE)},
        {"ValidateRect", !ValidateRect(bogus, nullptr)},
        {"GetUpdateRect", !GetUpdateRect(bogus, &rect, FALSE)},
        {"UpdateWindow", !UpdateWindow(bogus)},
        {"BeginPaint", BeginPaint(bogus, &paint) == nullptr},
        {"GetDC", GetDC(bogus) == nullptr},
        {"SendMessage", SendMessage(bogus, WM_USER, 0, 0) == 0},
        {"PostMessage", !PostMessage(bogus, WM_USER, 0, 0)},
        {"GetMessage", GetMessage(&msg, bogus, 0, 0) == -1},
        {"PeekMessage", !PeekMessage(&msg, bogus, 0, 0, PM_REMOVE)},
        {"SetWindowText", !SetWindowText(bogus, "x")},
        {"GetWindowText", GetWindowText(bogus, text, sizeof text) == 0},
        {"GetWindowLongPtr", GetWindowLongPtr(bogus, GWLP_USERDATA) == 0},
        {"SetWindowLongPtr", SetWindowLongPtr(bogus, GWLP_USERDATA, 1) == 0},
        {"EnableWindow", !EnableWindow(bogus, TRUE)},
        {"SetFocus", SetFocus(bogus) == nullptr},
    };
    for (const Call& call : calls) {
        EXPECT_TRUE(call.Failed) << call.Name;
    }
    // Cleared so that the code found afterwards can only come from this one GetWindowRect call.
    SetLastError(0);
    GetWindowRect(bogus, &rect);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // Null message pointers are refused as well. GetMessage answers -1 here and not 0, since 0
    // would mean WM_QUIT and would end a loop without an error.
    EXPECT_EQ(DispatchMessage(nullptr), 0);
    EXPECT_FALSE(TranslateMessage(nullptr));
    EXPECT_EQ(GetMessage(nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(BeginPaint(nullptr, nullptr), nullptr);
    // EndPaint is the exception: it returns TRUE even for a window that does not exist and a null
    // paint structure.
    EXPECT_TRUE(EndPaint(bogus, nullptr));
    EXPECT_EQ(ReleaseDC(bogus, nullptr), 0);
}

TEST(BadArguments, ClassRegistrationAndCreation) {
    EXPECT_EQ(RegisterClassEx(nullptr), 0);
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    // Everything but the window procedure is filled in, so the missing procedure is what makes the
    // registration fail.
    wc.lpszClassName = "NoProcedure";
    EXPECT_EQ(RegisterClassEx(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Makes sure the class exists before the duplicate is tried, also when this test runs first or
    // alone.
    PlainClass();
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "headlessPLAIN";  // class names ignore case
    EXPECT_EQ(RegisterClassEx(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    EXPECT_EQ(
        CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    // A child window needs a parent. With WS_CHILD and a null parent the creation fails with a
    // code of its own, although the class is known.
    EXPECT_EQ(CreateWindowEx(0, PlainClass(), "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                             nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
    // Unregistering ignores case too, and works here because no window of the class exists. The
    // second attempt, with the original spelling, then finds nothing.
    EXPECT_TRUE(UnregisterClass("HEADLESSPLAIN", nullptr));
    EXPECT_FALSE(UnregisterClass("HeadlessPlain", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
    // Puts the class back. PlainClass registers only once per process, so without this later tests
    // would get a name that no longer exists. The different spelling does not matter, as lookups
    // ignore case.
    EXPECT_NE(RegisterClassEx(&wc), 0);
}

// What is not there fails with Win32's own codes: a library by name (no
// library is a module here), a message text no code has.
TEST(BadArguments, ModuleAndMessageLookupsFailWithWin32Codes) {
    SetLastError(0);
    EXPECT_EQ(GetModuleHandle("user32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), 126u);  // ERROR_MOD_NOT_FOUND
    // A null name asks for the program itself, the one module that can be found.
    EXPECT_NE(GetModuleHandle(nullptr), nullptr);
    char text[64] = "";
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x7654321, 0, text, sizeof text,
                            nullptr),
              0u);
    EXPECT_EQ(GetLastError(), 317u);  // ERROR_MR_MID_NOT_FOUND
}

// ---- Pixel memory --------------------------------------------------------------------------

struct Dib {
    // Creates a top-down 32-bit bitmap and keeps the last error at once, before another call can
    // replace it. Error means something only when Handle is null.
    Dib(int width, int height) {
        Handle = testing_support::CreateDib32(width, height, true, &Bits);
        Error = GetLastError();
    }
    ~Dib() {
        // Handle is null in the tests that make the creation fail. The bitmap must be out of every
        // DC by now, or DeleteObject refuses it.
        if (Handle) DeleteObject(Handle);
    }
    HBITMAP Handle;
    void* Bits = nullptr;
    DWORD Error;
};

// A rectangle to fill, in the coordinates of a 24 x 16 bitmap. It may reach past the edges, as
// {-3, 12, 40, 30} does, where only columns 0 to 23 of rows 12 to 15 exist.
struct FillCase {
    const char* Label;
    RECT Rect;
    int Brush;  // a stock brush
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.Label;
}

class MemoryFill : public testing::TestWithParam<std::tuple<FillCase, bool>> {};

// FillRect on a memory DC colours its rectangle (clipped to the bitmap) and
// nothing else, in either row order: whole rows or parts of rows, black (one
// byte repeated) or another colour.
TEST_P(MemoryFill, ColoursTheRectangleOnly) {
    const auto& [c, topDown] = GetParam();
    constexpr int kWidth = 24, kHeight = 16;
    void* bits = nullptr;
    HBITMAP dib = testing_support::CreateDib32(kWidth, kHeight, topDown, &bits);
    ASSERT_NE(dib, nullptr);
    auto* pixels = static_cast<uint32_t*>(bits);
    // A background that is neither black nor grey, with three different bytes, so that a pixel
    // wrongly filled, missed or partly written shows up.
    std::fill(pixels, pixels + kWidth * kHeight, 0x123456u);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    EXPECT_EQ(FillRect(dc, &c.Rect, static_cast<HBRUSH>(GetStockObject(c.Brush))), 1);
    const uint32_t colour = c.Brush == BLACK_BRUSH ? 0x000000u : 0x808080u;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // In a bottom-up bitmap the last row comes first in memory: row 5 of 16 is found at
            // memory row 16 - 1 - 5 = 10.
            const int memoryRow = topDown ? y : kHeight - 1 - y;
            // Right and bottom are exclusive, as in Win32: {3, 2, 20, 7} colours columns 3 to 19
            // and rows 2 to 6, which is 17 x 5 = 85 pixels.
            const bool inside =
                x >= c.Rect.left && x < c.Rect.right && y >= c.Rect.top && y < c.Rect.bottom;
            // The top byte is masked off because it is no part of the colour; the test does not
            // say what a fill leaves there.
            ASSERT_EQ(pixels[memoryRow * kWidth + x] & 0xFFFFFF, inside ? colour : 0x123456u)
                << x << "," << y;
        }
    // The old bitmap goes back in first, since a bitmap still selected into a DC cannot be
    // deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

INSTANTIATE_TEST_SUITE_P(
    Rects, MemoryFill,
    testing::Combine(testing::Values(FillCase{"WholeRowsInTheMiddle", {0, 5, 24, 9}, BLACK_BRUSH},
                                     FillCase{
                                         "WholeRowsToTheBottom", {-3, 12, 40, 30}, BLACK_BRUSH},
                                     FillCase{"AllOfIt", {0, 0, 24, 16}, BLACK_BRUSH},
                                     FillCase{"PartsOfRows", {3, 2, 20, 7}, BLACK_BRUSH},
                                     FillCase{"WholeRowsGrey", {0, 5, 24, 9}, GRAY_BRUSH}),
                     testing::Values(true, false)),
    [](const auto& info) {
        // The row order is part of the name because each rectangle runs twice, and googletest
        // needs unique names: "AllOfItTopDown" and "AllOfItBottomUp".
        return std::string(std::get<0>(info.param).Label) +
               (std::get<1>(info.param) ? "TopDown" : "BottomUp");
    });

// Page faults served without disk access since the process began. The count only grows and covers
// all threads, so callers compare two readings.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The paint cycle's buffer: created, filled, destroyed, every paint.
void OnePaintsBuffer(int width, int height) {
    // The DC is made before the bitmap, and the old bitmap is selected back before the function
    // ends, so that the Dib destructor finds its bitmap free to delete and the memory can be used
    // again.
    HDC dc = CreateCompatibleDC(nullptr);
    Dib dib(width, height);
    HGDIOBJ old = SelectObject(dc, dib.Handle);
    RECT client{0, 0, width, height - 30};
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, old);
    DeleteDC(dc);
}

TEST(PixelMemory, ABufferMadeEveryPaintCostsNoPageFaults) {
    OnePaintsBuffer(615, 582);  // the first one maps its memory
    const long before = MinorFaults();
    // One buffer is 615 x 582 x 4 = 1,431,720 bytes, or about 350 pages of 4 KiB. Fifty fresh ones
    // would cost some 17,500 faults, so the limit of 50 leaves room only for unrelated ones.
    for (int i = 0; i < 50; ++i) OnePaintsBuffer(615, 582);
    // Fresh memory would fault on each of its ~350 pages every time.
    EXPECT_LT(MinorFaults() - before, 50);
}

TEST(PixelMemory, TheSameSizeGetsTheSameMemoryBackAndSmallBitmapsStayZeroed) {
    void* first = nullptr;
    {
        Dib dib(615, 582);
        first = dib.Bits;
        // A mark in the first pixel. Finding it again after the bitmap is deleted at the end of
        // this block shows that the memory was kept and not cleared.
        static_cast<uint32_t*>(dib.Bits)[0] = 0xC0FFEE;
    }
    {
        // The pool's memory, as it was left: fresh memory would be zero.
        Dib again(615, 582);
        EXPECT_EQ(again.Bits, first);
        EXPECT_EQ(static_cast<uint32_t*>(again.Bits)[0], 0xC0FFEEu);
        Dib other(615, 582);  // the pool's block is taken: fresh memory
        EXPECT_NE(other.Bits, first);
    }
    // Small bitmaps never come from the pool, so they are zero as on Win32.
    for (int round = 0; round < 3; ++round) {
        // 64 x 64 x 4 = 16,384 bytes. Each round fills the bitmap with 0xAB before deleting it, so
        // the next round would see those bytes if small bitmaps were handed out uncleared.
        Dib small(64, 64);
        auto* pixels = static_cast<uint32_t*>(small.Bits);
        for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(pixels[i], 0u) << i;
        std::memset(small.Bits, 0xAB, 64 * 64 * 4);
    }
}

TEST(PixelMemory, InjectedFailuresFailTheWin32Way) {
    // The limit is in bytes, for one bitmap: 1,431,720 is over 1,048,576 and fails, while 400 x
    // 400 x 4 = 640,000 passes. A compatible bitmap of 1000 x 1000 is refused as well.
    Win32TestSetPixelLimit(1024 * 1024);
    {
        Dib big(615, 582);
        EXPECT_EQ(big.Handle, nullptr);
        EXPECT_EQ(big.Error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        Dib fits(400, 400);
        EXPECT_NE(fits.Handle, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        EXPECT_EQ(CreateCompatibleBitmap(dc, 1000, 1000), nullptr);
        DeleteDC(dc);
    }
    // Zero takes the limit away again and does not mean zero bytes: the second small bitmap below
    // can be made. The limit is global to the process, so it must not outlast this test.
    Win32TestSetPixelLimit(0);
    // A countdown: the next allocation fails whatever its size, and the one after it works.
    Win32TestFailNextPixelAllocations(1);
    {
        Dib failed(10, 10);
        EXPECT_EQ(failed.Handle, nullptr);
        Dib next(10, 10);
        EXPECT_NE(next.Handle, nullptr);
    }
    // A size no 32-bit process could have.
    Dib huge(32767, 32767);
    // 32767 x 32767 x 4 is 4,294,705,156 bytes, just below 4 GiB. It fails without any limit or
    // injected failure in force.
    EXPECT_EQ(huge.Handle, nullptr);
    EXPECT_EQ(huge.Error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

// ---- The program entry and a lost display ----------------------------------------------------

// The probe program with this process's environment as it is now.
std::unique_ptr<testing_support::ChildProcess> Start(const std::vector<std::string>& arguments) {
    // DISPLAY is read at the time of the call, so tests set or unset it first. Unset is passed on
    // as no value, which is different from an empty string.
    const char* display = getenv("DISPLAY");
    return std::make_unique<testing_support::ChildProcess>(
        arguments, testing_support::ChildEnvironment(
                       display != nullptr ? std::optional<std::string>(display) : std::nullopt));
}

constexpr std::chrono::seconds kEndsWithin{10};

// The first line the probe wrote, once it has ended.
std::string FirstLine(testing_support::ChildProcess& child) {
    // The result is not looked at: after a timeout the caller gets whatever was written so far,
    // and its comparison fails.
    child.WaitFor(kEndsWithin);
    const std::string out = child.Stdout();
    // The line end is kept, so a comparison with "made\n" also proves that the line was finished.
    // Output without a line end is returned whole.
    return out.substr(0, out.find('\n') == std::string::npos ? out.size() : out.find('\n') + 1);
}

TEST(Entry, MainHandsTheCommandLineToWinMain) {
    const auto child = Start({PROBE_PROGRAM, "echo", "two words", "x"});
    // The program's own name is left out of the line, and the argument with a space in it is
    // quoted again so that WinMain can tell it from two arguments.
    EXPECT_EQ(FirstLine(*child), "instance=1 previous=1 show=10 line=[echo \"two words\" x]\n");
    const auto status = child->LastStatus();
    ASSERT_TRUE(status.has_value()) << "the probe did not end";
    EXPECT_TRUE(status->Exited && status->Code == 0) << status->Describe();
}

// A test that runs a whole program sets the limit in the environment.
TEST(PixelMemory, TheEnvironmentLimitFailsLargerBuffers) {
    // In bytes: 615 x 582 needs 1,431,720 and fails, 400 x 400 needs 640,000 and is made.
    setenv("RADARCHART_WIN32_PIXEL_LIMIT", "1000000", 1);
    const auto big = Start({PROBE_PROGRAM, "dib", "615", "582"});
    const auto small = Start({PROBE_PROGRAM, "dib", "400", "400"});
    // Each child received its environment when it was started, so the variable can go while they
    // still run. The third probe, started afterwards, shows that the limit alone caused the
    // failure.
    unsetenv("RADARCHART_WIN32_PIXEL_LIMIT");
    EXPECT_EQ(FirstLine(*big), "failed 8\n");  // ERROR_NOT_ENOUGH_MEMORY
    EXPECT_EQ(FirstLine(*small), "made\n");
    const auto unlimited = Start({PROBE_PROGRAM, "dib", "615", "582"});
    EXPECT_EQ(FirstLine(*unlimited), "made\n");
}

TEST(LostDisplay, EndsTheProgramWithOneLineAndAnErrorExit) {
    // The server has to be up before Start, which hands the current DISPLAY to the probe.
    std::unique_ptr<testx::XServer> server = std::make_unique<testx::XServer>(false);
    const auto child = Start({PROBE_PROGRAM, "window"});
    // Waits for a complete line, so that the server dies only after the probe has reported itself
    // ready. Killed earlier, it would test a failure to open the display and not the loss of one.
    ASSERT_TRUE(testing_support::WaitUntil(
                    [&] { return child->Stdout().find('\n') != std::string::npos; }, kEndsWithin) &&
                child->Stdout() == "ready\n")
        << child->Stdout();
    kill(server->ServerPid(), SIGKILL);
    const auto killed = std::chrono::steady_clock::now();
    // The wait is longer than the second allowed below, so a slow exit is reported as slow, and
    // only a real hang as a program that did not end.
    const auto status = child->WaitFor(std::chrono::seconds(5));
    const auto took = std::chrono::steady_clock::now() - killed;
    const std::string errors = child->Stderr();
    // The server and DISPLAY are cleaned up before the first ASSERT after the kill, which would
    // leave the test at once on failure.
    server.reset();
    unsetenv("DISPLAY");
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_LT(took, std::chrono::seconds(1));
    // The probe has to exit by itself with an error code; death by a signal, such as SIGPIPE on
    // the broken connection, does not count.
    EXPECT_TRUE(status->Exited) << status->Describe();
    EXPECT_NE(status->Code, 0);
    // Exactly one line end, so the loss is reported once and not again by each call that fails
    // after it.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("lost the connection to X display"), std::string::npos) << errors;
}

TEST(LostDisplay, NoDisplayAtAllIsAClearFailureOfTheProgram) {
    // All three ways to find a display are removed, so the probe fails when it creates its window
    // and not later.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_RUNTIME_DIR");
    const auto child = Start({PROBE_PROGRAM, "window"});
    const auto status = child->WaitFor(kEndsWithin);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(status->Exited && status->Code == 2) << status->Describe();
    // The probe prints the system text of the last error behind its own name, which is why the
    // line ends in CR LF.
    EXPECT_EQ(child->Stderr(),
              "probe: cannot open display: DISPLAY is not set and WAYLAND_DISPLAY is not set\r\n");
}

}  // namespace
