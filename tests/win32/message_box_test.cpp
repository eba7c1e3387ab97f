// MessageBox on a live display: closed by a key, a click on OK or the close
// request, while the program's other windows go on painting.
#include <gtest/gtest.h>

#include <windows.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "box_closer.h"
#include "test_window.h"
#include "x11_driver.h"
#include "x_server.h"

namespace {

using testx::BoxCloser;

struct CloseCase {
    const char* Label;
    BoxCloser::Close Close;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.Label;
}

void PressKey(const char* key) {
    testx::RunCommand({"xdotool", "key", key}, 10);
}

class MessageBoxClosing : public testing::TestWithParam<CloseCase> {
protected:
    void TearDown() override { testw::Reset(); }
};

TEST_P(MessageBoxClosing, ReturnsIdOkAndWritesTheTextToStderr) {
    const std::string caption = std::string("Box ") + GetParam().Label;
    BoxCloser closer(caption, GetParam().Close);
    testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    const int answer =
        MessageBox(nullptr, "Something went wrong.", caption.c_str(), MB_OK | MB_ICONERROR);
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(closer.Found());
    EXPECT_FALSE(closer.NeededFallback());
    EXPECT_EQ(answer, IDOK);
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_NE(output.find(caption + ": Something went wrong."), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MessageBoxClosing,
    testing::Values(CloseCase{"Return", [](testx::Observer&, ::Window) { PressKey("Return"); }},
                    CloseCase{"Escape", [](testx::Observer&, ::Window) { PressKey("Escape"); }},
                    CloseCase{"ClickOnOk",
                              [](testx::Observer& observer, ::Window box) {
                                  const auto where = observer.RootGeometry(box);
                                  // OK sits centred, 16 pixels above the bottom edge.
                                  const int x = where.x + where.width / 2;
                                  const int y = where.y + where.height - 16 - 13;
                                  testx::RunCommand({"xdotool", "mousemove", std::to_string(x),
                                                     std::to_string(y), "click", "1"},
                                                    10);
                              }},
                    CloseCase{"CloseRequest",
                              [](testx::Observer& observer, ::Window box) {
                                  observer.SendProtocol(box, "WM_DELETE_WINDOW");
                              }}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.Label); });

TEST(MessageBoxModal, OtherWindowsKeepPaintingAndTheOwnerTakesNoInput) {
    HWND owner = testw::CreateShown(0, 0, 200, 200);
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(owner, WM_PAINT) > 0; }));
    testw::Log().clear();
    InvalidateRect(owner, nullptr, TRUE);
    BoxCloser closer("Modal", [](testx::Observer&, ::Window) { PressKey("Return"); });
    bool disabledDuringBox = false;
    testw::SetHandler([&](HWND window, UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_PAINT) disabledDuringBox = !IsWindowEnabled(window);
        return false;
    });
    testing::internal::CaptureStderr();
    MessageBox(owner, "text", "Modal", MB_OK);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testw::CountOf(owner, WM_PAINT), 1u);
    EXPECT_TRUE(disabledDuringBox);
    EXPECT_TRUE(IsWindowEnabled(owner));
    testw::Reset();
}

TEST(MessageBoxModal, QuitEndsTheBoxAndIsLeftForTheProgram) {
    PostQuitMessage(3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "never seen", "Quit", MB_OK), IDOK);
    testing::internal::GetCapturedStderr();
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 3u);
}

// The box names itself as the program's windows do (its caption in the ANSI
// code page, Windows-1252), as a dialog, over its owner.
TEST(MessageBoxModal, PropertiesNameTheBoxAsTheProgramsWindowsAreNamed) {
    HWND owner = testw::CreateShown(0, 0, 200, 200);
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(owner, WM_PAINT) > 0; }));
    // WM_NAME is Latin-1, where the Euro sign has no place.
    BoxCloser closer("Box \xE9?", [owner](testx::Observer& observer, ::Window box) {
        EXPECT_EQ(observer.StringProperty(box, "_NET_WM_NAME", "UTF8_STRING"),
                  "Box \xC3\xA9\xE2\x82\xAC");
        EXPECT_EQ(observer.StringProperty(box, "WM_CLASS", "STRING"),
                  std::string(program_invocation_short_name) + '\0' + "MessageBox" + '\0');
        char host[256] = "";
        gethostname(host, sizeof host - 1);
        EXPECT_EQ(observer.StringProperty(box, "WM_CLIENT_MACHINE", "STRING"), host);
        EXPECT_EQ(observer.CardinalProperty(box, "_NET_WM_PID", XA_CARDINAL),
                  std::vector<unsigned long>{static_cast<unsigned long>(getpid())});
        EXPECT_EQ(observer.CardinalProperty(box, "_NET_WM_WINDOW_TYPE", XA_ATOM),
                  std::vector<unsigned long>{observer.Intern("_NET_WM_WINDOW_TYPE_DIALOG")});
        ::Window transientFor = 0;
        ASSERT_TRUE(XGetTransientForHint(observer.display(), box, &transientFor));
        EXPECT_EQ(transientFor, win32::x11::XWindowOf(owner));
        observer.SendProtocol(box, "WM_DELETE_WINDOW");
    });
    testing::internal::CaptureStderr();
    MessageBox(owner, "text", "Box \xE9\x80", MB_OK);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(closer.Found());
    testw::Reset();
}

TEST(MessageBoxModal, LongTextIsWrappedIntoABoxOfReadableWidth) {
    const std::string text(2000, 'x');
    BoxCloser closer("Long", [](testx::Observer& observer, ::Window box) {
        const auto where = observer.RootGeometry(box);
        EXPECT_LE(where.width, 500);
        EXPECT_GT(where.height, 100);
        observer.SendProtocol(box, "WM_DELETE_WINDOW");
    });
    testing::internal::CaptureStderr();
    MessageBox(nullptr, text.c_str(), "Long", MB_OK);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(closer.Found());
}

}  // namespace
