// MessageBox on a live display: closed by a key, a click on OK or the close
// request, while the program's other windows go on painting.
#include <gtest/gtest.h>

#include <windows.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include "box_closer.h"
#include "test_window.h"
#include "x11_driver.h"
#include "x11_message_box.h"
#include "x_server.h"

namespace {

using testx::BoxCloser;

// Each case carries its own way of ending the box. The label serves both as the test's name and as
// part of the box's caption.
struct CloseCase {
    const char* Label;
    BoxCloser::Close Close;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.Label;
}

// No window is named, so the key goes to whichever window holds the focus. The box must therefore
// have the keyboard for this to close it.
void PressKey(const char* key) {
    testx::RunCommand({"xdotool", "key", key}, 10);
}

class MessageBoxClosing : public testing::TestWithParam<CloseCase> {
protected:
    void TearDown() override { testw::Reset(); }
};

TEST_P(MessageBoxClosing, ReturnsIdOkAndWritesTheTextToStderr) {
    // Every case gets a caption of its own, such as "Box Escape", and the closer looks for the box
    // under that caption.
    const std::string caption = std::string("Box ") + GetParam().Label;
    // MessageBox does not return until the box is closed, so whatever closes it has to be set up
    // before the call.
    BoxCloser closer(caption, GetParam().Close);
    testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    const int answer =
        MessageBox(nullptr, "Something went wrong.", caption.c_str(), MB_OK | MB_ICONERROR);
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(closer.Found());
    // IDOK alone would not show that the case's own way of closing worked, so the fallback and the
    // time taken are checked as well.
    EXPECT_FALSE(closer.NeededFallback());
    EXPECT_EQ(answer, IDOK);
    EXPECT_LT(took, std::chrono::seconds(10));
    // Searching rather than comparing allows other output around the line. For the first case the
    // text looked for is "Box Return: Something went wrong."
    EXPECT_NE(output.find(caption + ": Something went wrong."), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MessageBoxClosing,
    testing::Values(
        CloseCase{"Return", [](testing_support::XConnection&, ::Window) { PressKey("Return"); }},
        CloseCase{"Escape", [](testing_support::XConnection&, ::Window) { PressKey("Escape"); }},
        CloseCase{"ClickOnOk",
                  [](testing_support::XConnection& observer, ::Window box) {
                      // xdotool moves the pointer in screen coordinates when it is given no
                      // window, so the rectangle's corner has to be added to the offsets within
                      // the box.
                      const auto where = observer.ClientRect(box);
                      // OK sits centred, 16 pixels above the bottom edge.
                      const int x = where.X + where.Width / 2;
                      // The further 13 pixels lift the point off the button's lower edge into its
                      // inside. A box at Y 200 with height 100 gives 200 + 100 - 16 - 13 = 271.
                      const int y = where.Y + where.Height - 16 - 13;
                      testx::RunCommand({"xdotool", "mousemove", std::to_string(x),
                                         std::to_string(y), "click", "1"},
                                        10);
                  }},
        CloseCase{"CloseRequest",
                  [](testing_support::XConnection& observer, ::Window box) {
                      // This is the message a window manager sends when the user closes a window.
                      // Sending it directly works without a manager on the display.
                      observer.SendProtocol(box, "WM_DELETE_WINDOW");
                  }}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.Label); });

TEST(MessageBoxModal, OtherWindowsKeepPaintingAndTheOwnerTakesNoInput) {
    HWND owner = testw::CreateShown(0, 0, 200, 200);
    // The first exposure has to be painted before the log is cleared, or its WM_PAINT could be
    // counted along with the one requested below.
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(owner, WM_PAINT) > 0; }));
    testw::Log().clear();
    // Nothing dispatches between this call and MessageBox, so the paint can only be delivered by
    // the box's own message loop.
    InvalidateRect(owner, nullptr, TRUE);
    BoxCloser closer("Modal", [](testing_support::XConnection&, ::Window) { PressKey("Return"); });
    bool disabledDuringBox = false;
    // The handler writes to a local by reference, so it must not be called once this test has
    // returned.
    testw::SetHandler([&](HWND window, UINT message, WPARAM, LPARAM, LRESULT&) {
        // The owner's state is sampled while the box is up. Returning false leaves the paint to
        // the default procedure, which validates the window; otherwise WM_PAINT would repeat and
        // the count below would exceed one.
        if (message == WM_PAINT) disabledDuringBox = !IsWindowEnabled(window);
        return false;
    });
    testing::internal::CaptureStderr();
    MessageBox(owner, "text", "Modal", MB_OK);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testw::CountOf(owner, WM_PAINT), 1u);
    EXPECT_TRUE(disabledDuringBox);
    // Being disabled must end with the box, or the owner would stay deaf to input afterwards.
    EXPECT_TRUE(IsWindowEnabled(owner));
    testw::Reset();
}

TEST(MessageBoxModal, QuitEndsTheBoxAndIsLeftForTheProgram) {
    // The quit is already pending when the box opens, so the box's loop meets it and ends without
    // a closer.
    PostQuitMessage(3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "never seen", "Quit", MB_OK), IDOK);
    testing::internal::GetCapturedStderr();
    MSG msg;
    // GetMessage returns FALSE only for WM_QUIT. Had the box swallowed it, the program's main loop
    // would never learn that it should end with code 3.
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 3u);
}

// The box names itself as the program's windows do (its caption in the ANSI
// code page, Windows-1252), as a dialog, over its owner.
TEST(MessageBoxModal, PropertiesNameTheBoxAsTheProgramsWindowsAreNamed) {
    HWND owner = testw::CreateShown(0, 0, 200, 200);
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(owner, WM_PAINT) > 0; }));
    // WM_NAME is Latin-1, where the Euro sign has no place.
    BoxCloser closer("Box \xE9?", [owner](testing_support::XConnection& observer, ::Window box) {
        // In Windows-1252 the byte E9 is e acute and 80 is the Euro sign. In UTF-8 they become C3
        // A9 and E2 82 AC.
        EXPECT_EQ(observer.TextProperty(box, "_NET_WM_NAME", "UTF8_STRING"),
                  "Box \xC3\xA9\xE2\x82\xAC");
        // WM_CLASS holds two strings, instance and class, each with its own terminating null, so
        // both nulls belong to the expected value.
        EXPECT_EQ(observer.TextProperty(box, "WM_CLASS", "STRING"),
                  std::string(program_invocation_short_name) + '\0' +
                      program_invocation_short_name + '\0');
        // One byte is held back from gethostname because a name that is cut short may arrive
        // without a terminating null.
        char host[256] = "";
        gethostname(host, sizeof host - 1);
        EXPECT_EQ(observer.TextProperty(box, "WM_CLIENT_MACHINE", "STRING"), host);
        // A process id means something only together with the machine it runs on, which is why the
        // host name is checked too.
        EXPECT_EQ(observer.CardinalProperty(box, "_NET_WM_PID"), std::vector<long>{getpid()});
        EXPECT_EQ(
            observer.CardinalProperty(box, "_NET_WM_WINDOW_TYPE", "ATOM"),
            std::vector<long>{static_cast<long>(observer.AtomOf("_NET_WM_WINDOW_TYPE_DIALOG"))});
        ::Window transientFor = 0;
        // The hint names the owner by its X window, so the HWND has to be translated before the
        // comparison.
        ASSERT_TRUE(XGetTransientForHint(observer.Get(), box, &transientFor));
        EXPECT_EQ(transientFor, win32::x11::XWindowOf(owner));
        // The request comes last because the properties read above disappear with the window.
        observer.SendProtocol(box, "WM_DELETE_WINDOW");
    });
    testing::internal::CaptureStderr();
    MessageBox(owner, "text", "Box \xE9\x80", MB_OK);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(closer.Found());
    testw::Reset();
}

TEST(MessageBoxModal, LongTextIsWrappedIntoABoxOfReadableWidth) {
    // The text has no spaces, so breaking only between words would leave one very long line.
    const std::string text(2000, 'x');
    BoxCloser closer("Long", [](testing_support::XConnection& observer, ::Window box) {
        const auto where = observer.ClientRect(box);
        EXPECT_LE(where.Width, 500);
        // Height is the evidence that the text was spread over several lines and not merely cut
        // off at the width limit.
        EXPECT_GT(where.Height, 100);
        observer.SendProtocol(box, "WM_DELETE_WINDOW");
    });
    testing::internal::CaptureStderr();
    MessageBox(nullptr, text.c_str(), "Long", MB_OK);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(closer.Found());
}

// An owner larger than the screen: the box lies on the screen, not at the
// owner's middle far beyond it.
TEST(MessageBoxPlace, OnTheScreenForAnOwnerLargerThanIt) {
    // The owner's middle lies near x = 150 + 32767 / 2, about 16533, so plain centring would put
    // the box out of sight.
    HWND owner = testw::CreateShown(150, 100, 32767, 32767);
    ASSERT_NE(owner, nullptr);
    int screenWidth = 0, screenHeight = 0;
    testing_support::Rect where{};
    BoxCloser closer("Huge owner", [&](testing_support::XConnection& observer, ::Window box) {
        where = observer.ClientRect(box);
        screenWidth = DisplayWidth(observer.Get(), DefaultScreen(observer.Get()));
        screenHeight = DisplayHeight(observer.Get(), DefaultScreen(observer.Get()));
        PressKey("Return");
    });
    testing::internal::CaptureStderr();
    MessageBox(owner, "text", "Huge owner", MB_OK);
    testing::internal::GetCapturedStderr();
    // This must come before the check of the place: if the callback never ran, the rectangle and
    // the screen size are all zero and the condition below would hold.
    ASSERT_TRUE(closer.Found());
    EXPECT_TRUE(where.X >= 0 && where.Y >= 0 && where.X + where.Width <= screenWidth &&
                where.Y + where.Height <= screenHeight)
        << "the box is at " << where.X << "," << where.Y << " " << where.Width << "x"
        << where.Height << ", off the " << screenWidth << "x" << screenHeight << " screen";
    DestroyWindow(owner);
    testw::Reset();
}

// The rectangles are given by their edges, not by width and height. Owner is ignored when HasOwner
// is false.
struct PlaceCase {
    const char* Label;
    bool HasOwner;
    RECT Owner;
    std::vector<RECT> Monitors;
    POINT Pointer;
    RECT Expected;  // for a box of 200 x 100
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.Label;
}

// A point that lies on no monitor stands for a missing pointer, so no separate flag is needed.
constexpr POINT kNoPointer{INT_MIN, INT_MIN};
const RECT kLeft{0, 0, 1000, 800}, kRight{1000, 0, 2000, 800};

// The box is centred on the owner's part within the monitor that shows most of it. An owner at
// 800..1400 by 600..1000 leaves 800..1000 by 600..800 visible, with its middle at 900,700, hence
// 800,650. The pointer becomes the centre only if the owner is larger than the screen and the
// pointer is over it. The result is then pushed inside: a pointer at 990,790 gives 890,740, which
// becomes 800,700. Without a visible owner the box is centred on the pointer's monitor, or else on
// the first.
const PlaceCase kPlaceCases[] = {
    {"CentredOnASmallOwner", true, {100, 100, 500, 400}, {kLeft}, kNoPointer, {200, 200, 400, 300}},
    {"PointerOverASmallOwnerIsNotFollowed",
     true,
     {100, 100, 500, 400},
     {kLeft},
     {120, 120},
     {200, 200, 400, 300}},
    {"OwnerPartlyOffTheRightIsCentredOnItsVisiblePart",
     true,
     {800, 600, 1400, 1000},
     {kLeft},
     kNoPointer,
     {800, 650, 1000, 750}},
    {"OwnerLargerThanTheScreenIsCentredOnItsVisiblePart",
     true,
     {200, 100, 32967, 32867},
     {kLeft},
     kNoPointer,
     {500, 400, 700, 500}},
    {"OwnerLargerThanTheScreenWithThePointerOverIt",
     true,
     {200, 100, 32967, 32867},
     {kLeft},
     {300, 200},
     {200, 150, 400, 250}},
    {"PointerOffTheOwnerIsNotFollowed",
     true,
     {200, 100, 32967, 32867},
     {kLeft},
     {50, 50},
     {500, 400, 700, 500}},
    {"BoxNearAnEdgeStaysInside",
     true,
     {-5000, -5000, 30000, 30000},
     {kLeft},
     {990, 790},
     {800, 700, 1000, 800}},
    {"MonitorWithMostOfTheOwner",
     true,
     {900, 100, 1500, 500},
     {kLeft, kRight},
     {10, 10},
     {1150, 250, 1350, 350}},
    {"OwnerOffEveryMonitorGoesToThePointersMonitor",
     true,
     {5000, 5000, 5400, 5300},
     {kLeft, kRight},
     {1500, 300},
     {1400, 350, 1600, 450}},
    {"NoOwnerGoesToThePointersMonitor",
     false,
     {},
     {kLeft, kRight},
     {1200, 10},
     {1400, 350, 1600, 450}},
    {"NoOwnerNoPointerGoesToTheFirstMonitor",
     false,
     {},
     {kLeft, kRight},
     kNoPointer,
     {400, 350, 600, 450}},
    {"BoxLargerThanTheMonitorStartsAtItsCorner",
     true,
     {0, 0, 100, 50},
     {{0, 0, 150, 80}},
     kNoPointer,
     {0, 0, 200, 100}},
};

class MessageBoxPlacing : public testing::TestWithParam<PlaceCase> {};

TEST_P(MessageBoxPlacing, OnTheMonitorOfTheOwnersVisiblePart) {
    const PlaceCase& c = GetParam();
    // Owner, monitors and pointer are all passed in, so layouts the test display does not have can
    // be tried.
    const RECT got = win32::x11::PlaceMessageBox(c.HasOwner ? &c.Owner : nullptr, c.Monitors,
                                                 c.Pointer, 200, 100);
    EXPECT_TRUE(got.left == c.Expected.left && got.top == c.Expected.top &&
                got.right == c.Expected.right && got.bottom == c.Expected.bottom)
        << got.left << "," << got.top << "-" << got.right << "," << got.bottom << " expected "
        << c.Expected.left << "," << c.Expected.top << "-" << c.Expected.right << ","
        << c.Expected.bottom;
}

// The labels become parts of test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxPlacing, testing::ValuesIn(kPlaceCases),
                         [](const testing::TestParamInfo<PlaceCase>& info) {
                             return std::string(info.param.Label);
                         });

}  // namespace
