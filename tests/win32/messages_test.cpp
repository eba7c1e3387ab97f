// The message queue and the window life cycle on a bare X server: Win32's
// order of retrieval, the creation and destruction sequences, and the
// messages that X events become.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "test_window.h"
#include "x11_driver.h"
#include "x_server.h"

namespace {

using testw::MessagesOf;

::Window XWindowOf(HWND window) {
    // Other X clients know the window only by its X id, so the tests translate the handle before
    // they act on it through the observer.
    return win32::x11::XWindowOf(window);
}

class Messages : public testing::Test {
protected:
    // This also runs when a failed ASSERT leaves a test early, so the state shared through testw
    // does not reach the next test.
    void TearDown() override { testw::Reset(); }

    // A shown window whose first exposure has been painted.
    HWND PaintedWindow() {
        HWND window = testw::CreateShown(10, 10, 200, 150);
        // ASSERT cannot be used in a function that returns a value, so a timeout here is only
        // recorded and the window is returned all the same.
        EXPECT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(window, WM_PAINT) > 0; }));
        // Dropping the messages of creation, showing and first paint lets the tests count only
        // what they cause themselves.
        testw::Log().clear();
        return window;
    }

    // Such a window with the keyboard, given by another client as a manager
    // would; null if the focus never arrived.
    HWND FocusedWindow() {
        // X refuses the focus to a window that is not viewable. A painted window has been exposed
        // and is therefore mapped.
        HWND window = PaintedWindow();
        auto observer = testx::Observer();
        XSetInputFocus(observer.Get(), XWindowOf(window), RevertToParent, CurrentTime);
        // XSync returns only after the server has processed the request, so the wait that follows
        // is for our own connection's events alone.
        XSync(observer.Get(), False);
        return testw::DispatchUntil([&] { return GetFocus() == window; }) ? window : nullptr;
    }
};

TEST_F(Messages, PostedMessagesComeBeforePaint) {
    HWND window = PaintedWindow();
    ASSERT_NE(window, nullptr);
    // The paint is requested first but must come out last, since WM_PAINT is produced only when
    // nothing posted is waiting.
    InvalidateRect(window, nullptr, FALSE);
    PostMessage(window, WM_USER + 1, 0, 0);
    PostMessage(nullptr, WM_USER + 2, 0, 0);  // a thread message
    PostMessage(window, WM_USER + 3, 0, 0);
    std::vector<UINT> order;
    MSG msg;
    // GetMessage blocks on an empty queue, so the loop stops at the four messages expected.
    for (int i = 0; i < 4 && GetMessage(&msg, nullptr, 0, 0) > 0; ++i) {
        order.push_back(msg.message);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_PAINT}));
    // DefWindowProc's WM_PAINT validated the window: nothing is left.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, CloseRequestIsInputBetweenPostedAndPaint) {
    HWND window = PaintedWindow();
    // Claiming WM_CLOSE keeps the default procedure from destroying the window, which would also
    // take away the WM_PAINT expected after it.
    testw::SetHandler([](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        result = 0;
        return message == WM_CLOSE;  // keep the window
    });
    auto observer = testx::Observer();
    observer.SendProtocol(XWindowOf(window), "WM_DELETE_WINDOW");
    XSync(observer.Get(), False);
    InvalidateRect(window, nullptr, FALSE);
    PostMessage(window, WM_USER, 0, 0);
    // Wait until the server has delivered the close request.
    MSG msg;
    // The filter and PM_NOREMOVE leave all three messages pending, so the loop below can still see
    // their order.
    ASSERT_TRUE(testx::RunUntil(
        [] {}, [&] { return PeekMessage(&msg, window, WM_CLOSE, WM_CLOSE, PM_NOREMOVE); }));
    std::vector<UINT> order;
    for (int i = 0; i < 3 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        order.push_back(msg.message);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_CLOSE, WM_PAINT}));
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(Messages, PaintRepeatsUntilValidated) {
    HWND window = PaintedWindow();
    // The handler claims WM_PAINT without BeginPaint or ValidateRect, so the update region stays
    // and each further retrieval yields WM_PAINT again.
    testw::SetHandler([](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        result = 0;
        return message == WM_PAINT;  // a procedure that never validates
    });
    InvalidateRect(window, nullptr, FALSE);
    MSG msg;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
        DispatchMessage(&msg);
    }
    // A null rectangle validates the whole client area, after which there is no reason left to
    // produce a paint.
    ValidateRect(window, nullptr);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, QuitComesAfterPostedMessagesAndEndsGetMessage) {
    PostMessage(nullptr, WM_USER, 1, 0);
    // The quit request is posted between two messages but must not overtake the second one.
    PostQuitMessage(7);
    PostMessage(nullptr, WM_USER, 2, 0);
    MSG msg;
    // WM_QUIT passes any filter, and PM_NOREMOVE leaves it in place.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_APP, WM_APP, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    std::vector<WPARAM> posted;
    while (GetMessage(&msg, nullptr, 0, 0) == TRUE) posted.push_back(msg.wParam);
    // The message with 2 was posted after the quit and is still retrieved before it.
    EXPECT_EQ(posted, (std::vector<WPARAM>{1, 2}));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    // The GetMessage call that returned FALSE has consumed the quit, so it is not reported a
    // second time.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, FiltersSelectWindowAndRange) {
    HWND first = PaintedWindow();
    HWND second = PaintedWindow();
    PostMessage(first, WM_USER + 1, 0, 0);
    PostMessage(second, WM_USER + 2, 0, 0);
    PostMessage(nullptr, WM_USER + 3, 0, 0);
    MSG msg;
    // The older message for the first window is passed over and stays in the queue. A range of 0
    // to 0 means no limit on the message number.
    ASSERT_TRUE(PeekMessage(&msg, second, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    // The handle value -1 selects only messages posted without a window.
    ASSERT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
    // What remains is WM_USER + 1, just below the range, so nothing may be found and nothing may
    // be removed.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_USER + 2, WM_USER + 5, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, first);
}

TEST_F(Messages, PostMessageFromAnotherThreadWakesGetMessage) {
    std::thread poster([] {
        // The delay gives this thread time to block in GetMessage, so that the message has to wake
        // it and is not simply found waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessage(nullptr, WM_USER + 9, 0, 0);
    });
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 9));
    // A std::thread that is destroyed while still joinable terminates the program.
    poster.join();
}

TEST_F(Messages, CreationSendsNcCreateCreateSizeMoveInOrder) {
    // Only the address of this local matters: it stands for the object a framework would pass
    // through CreateWindowEx.
    int marker = 0;
    LPVOID seenParam = nullptr;
    testw::SetHandler([&](HWND window, UINT message, WPARAM, LPARAM lParam, LRESULT&) {
        if (message == WM_NCCREATE) {
            // A framework attaches its object here.
            const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
            seenParam = create->lpCreateParams;
            SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&marker));
        }
        // The default procedure answers WM_NCCREATE with TRUE. Claiming the message with a zero
        // result would abort the creation.
        return false;
    });
    HWND window = CreateWindowEx(0, testw::ClassName(), "Form1", WS_OVERLAPPEDWINDOW, 192, 107, 615,
                                 582, nullptr, nullptr, GetModuleHandle(nullptr), &marker);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(seenParam, &marker);
    EXPECT_EQ(GetWindowLongPtr(window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&marker));
    // No filter is given here, so the list also shows that a window created hidden gets neither
    // WM_SHOWWINDOW nor WM_PAINT.
    EXPECT_EQ(MessagesOf(window), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    char title[16] = "";
    // The return value is the number of characters copied without the terminating null, hence 5
    // for "Form1".
    EXPECT_EQ(GetWindowText(window, title, sizeof title), 5);
    EXPECT_STREQ(title, "Form1");
    EXPECT_FALSE(IsWindowVisible(window));
    DestroyWindow(window);
    EXPECT_EQ(MessagesOf(window, {WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(window));
}

// Refusal is what the window procedure answers to RefusingMessage. Ending lists the destruction
// messages that must follow from it.
struct RefusedCreation {
    const char* Label;
    UINT RefusingMessage;
    LRESULT Refusal;
    std::vector<UINT> Ending;
};

void PrintTo(const RefusedCreation& c, std::ostream* os) {
    *os << c.Label;
}

// Messages already is a testing::Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class CreationRefused : public Messages, public testing::WithParamInterface<RefusedCreation> {};

TEST_P(CreationRefused, FailsAndEndsTheWindow) {
    const RefusedCreation& c = GetParam();
    HWND seen = nullptr;
    testw::SetHandler([&](HWND window, UINT message, WPARAM, LPARAM, LRESULT& result) {
        // CreateWindowEx returns null in these cases, so the handler is the only place where the
        // handle can be learned.
        seen = window;
        result = c.Refusal;
        return message == c.RefusingMessage;
    });
    EXPECT_EQ(testw::Create(0, 0, 100, 100), nullptr);
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(MessagesOf(seen, {WM_DESTROY, WM_NCDESTROY}), c.Ending);
}

// A window refused at WM_NCCREATE never got WM_CREATE, so it gets no WM_DESTROY either, only
// WM_NCDESTROY. After a refusal by -1 from WM_CREATE both are sent.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CreationRefused,
    testing::Values(RefusedCreation{"NcCreateFalse", WM_NCCREATE, FALSE, {WM_NCDESTROY}},
                    RefusedCreation{"CreateMinusOne", WM_CREATE, -1, {WM_DESTROY, WM_NCDESTROY}}),
    [](const testing::TestParamInfo<RefusedCreation>& info) {
        return std::string(info.param.Label);
    });

TEST_F(Messages, DeleteWindowBecomesCloseAndDefaultDestroys) {
    HWND window = PaintedWindow();
    auto observer = testx::Observer();
    observer.SendProtocol(XWindowOf(window), "WM_DELETE_WINDOW");
    // No handler is set, so the default procedure receives WM_CLOSE and destroys the window.
    ASSERT_TRUE(testw::DispatchUntil([&] { return !IsWindow(window); }));
    EXPECT_EQ(MessagesOf(window, {WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(Messages, DisabledWindowIgnoresCloseRequests) {
    HWND window = PaintedWindow();
    EnableWindow(window, FALSE);
    auto observer = testx::Observer();
    observer.SendProtocol(XWindowOf(window), "WM_DELETE_WINDOW");
    XSync(observer.Get(), False);
    // The absence of a message cannot be waited for, so the condition is never true and messages
    // are dispatched until the limit runs out.
    testw::DispatchUntil([] { return false; }, 100);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(testw::CountOf(window, WM_CLOSE), 0u);
}

TEST_F(Messages, PingIsAnswered) {
    HWND window = PaintedWindow();
    auto observer = testx::Observer();
    // The answer to a ping goes to the root window, so the observer has to select these events
    // before it sends the ping or it could miss the reply.
    XSelectInput(observer.Get(), observer.Root(), SubstructureNotifyMask);
    const long stamp = 424242;
    observer.SendProtocol(XWindowOf(window), "_NET_WM_PING", stamp,
                          static_cast<long>(XWindowOf(window)));
    bool answered = false;
    // The reply is made by this program while it handles its own X events, so they must be
    // dispatched between the observer's checks.
    testx::RunUntil(testw::DispatchPending, [&] {
        XEvent event;
        while (XCheckTypedEvent(observer.Get(), ClientMessage, &event)) {
            // The result is accumulated, so that an unrelated client message read after the reply
            // cannot reset it.
            answered |=
                event.xclient.window == observer.Root() &&
                static_cast<Atom>(event.xclient.data.l[0]) == observer.AtomOf("_NET_WM_PING") &&
                event.xclient.data.l[1] == stamp;
        }
        return answered;
    });
    EXPECT_TRUE(answered);
}

TEST_F(Messages, MoveAndResizeByAnotherClientSendMoveAndSize) {
    HWND window = PaintedWindow();
    auto observer = testx::Observer();
    XMoveResizeWindow(observer.Get(), XWindowOf(window), 300, 250, 320, 240);
    XSync(observer.Get(), False);
    RECT outer{};
    // Position and size may arrive separately, so both are awaited. The right edge is 300 + 320 =
    // 620, and the bottom checked below is 250 + 240 = 490.
    ASSERT_TRUE(testw::DispatchUntil([&] {
        GetWindowRect(window, &outer);
        return outer.left == 300 && outer.right == 620;
    }));
    EXPECT_EQ(outer.top, 250);
    EXPECT_EQ(outer.bottom, 490);
    RECT client{};
    GetClientRect(window, &client);
    // The client area equals the whole window rectangle, so no frame is counted in the window's
    // own size.
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    const auto& log = testw::Log();
    // Intermediate states may have been logged too, so the search runs from the end. The -1 for a
    // message that never came equals neither expected value.
    auto last = [&](UINT message) {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->Window == window && it->Message == message) return it->LParam;
        return LPARAM{-1};
    };
    // The width is in the low word and the height in the high one: 240 * 65536 + 320 = 15728960.
    EXPECT_EQ(last(WM_SIZE), MAKELPARAM(320, 240));
    EXPECT_EQ(last(WM_MOVE), MAKELPARAM(300, 250));
}

TEST_F(Messages, FocusGivesActivateAndSetFocus) {
    HWND window = PaintedWindow();
    auto observer = testx::Observer();
    // Showing gave the window the focus; take it away first.
    XSetInputFocus(observer.Get(), PointerRoot, RevertToParent, CurrentTime);
    XSync(observer.Get(), False);
    ASSERT_TRUE(testw::DispatchUntil([&] { return GetFocus() == nullptr; }));
    // Losing the focus has just logged messages of its own, which would spoil the sequence
    // compared at the end.
    testw::Log().clear();
    XSetInputFocus(observer.Get(), XWindowOf(window), RevertToParent, CurrentTime);
    XSync(observer.Get(), False);
    ASSERT_TRUE(testw::DispatchUntil([&] { return GetFocus() == window; }));
    XSetInputFocus(observer.Get(), PointerRoot, RevertToParent, CurrentTime);
    XSync(observer.Get(), False);
    ASSERT_TRUE(testw::DispatchUntil([&] { return GetFocus() == nullptr; }));
    // WM_ACTIVATE appears twice, once on gaining and once on losing the focus, and both times it
    // precedes the focus message.
    EXPECT_EQ(MessagesOf(window, {WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}),
              (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS, WM_ACTIVATE, WM_KILLFOCUS}));
}

TEST_F(Messages, ShowAndHideSendShowWindow) {
    HWND window = testw::Create(0, 0, 100, 100);
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));  // was hidden
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(window));
    std::vector<WPARAM> shown;
    for (const auto& entry : testw::Log())
        if (entry.Window == window && entry.Message == WM_SHOWWINDOW) shown.push_back(entry.WParam);
    EXPECT_EQ(shown, (std::vector<WPARAM>{TRUE, FALSE}));
}

TEST_F(Messages, KeyPressBecomesKeyDownAndUp) {
    HWND window = FocusedWindow();
    ASSERT_NE(window, nullptr) << "the window never got the keyboard";
    // Modifiers still held would change the key that arrives, so xdotool releases them first.
    ASSERT_EQ(testx::RunCommand({"xdotool", "key", "--clearmodifiers", "a"}, 10), 0);
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(window, WM_KEYUP) > 0; }));
    std::vector<WPARAM> keys;
    for (const auto& entry : testw::Log())
        if (entry.Window == window && (entry.Message == WM_KEYDOWN || entry.Message == WM_KEYUP))
            keys.push_back(entry.WParam);
    // Virtual key codes of letters are the capital letters' codes, so a plain "a" is reported as
    // 'A' for press and release alike.
    EXPECT_EQ(keys, (std::vector<WPARAM>{'A', 'A'}));
}

// Alt+F4 reaches the window as a system key, and the default procedure
// turns it into SC_CLOSE and that into WM_CLOSE, which destroys the window.
TEST_F(Messages, AltF4IsASystemKeyThatClosesTheWindow) {
    HWND window = FocusedWindow();
    ASSERT_NE(window, nullptr) << "the window never got the keyboard";
    ASSERT_EQ(testx::RunCommand({"xdotool", "key", "--clearmodifiers", "alt+F4"}, 10), 0);
    ASSERT_TRUE(testw::DispatchUntil([&] { return !IsWindow(window); }));
    const auto keys = MessagesOf(window, {WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE});
    // The first WM_SYSKEYDOWN is the Alt key itself, the second is F4 pressed while Alt is down.
    EXPECT_EQ(keys, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE}));
    for (const auto& entry : testw::Log()) {
        if (entry.Window != window) continue;
        if (entry.Message == WM_SYSKEYDOWN && entry.WParam == VK_F4) {
            // The flag is defined for the high word of lParam, so that word has to be taken out
            // before the test.
            EXPECT_NE(HIWORD(entry.LParam) & KF_ALTDOWN, 0) << "Alt is held for F4";
        }
        if (entry.Message == WM_SYSCOMMAND) {
            // Windows uses the low four bits of this wParam internally, so they are masked off
            // before comparing with SC_CLOSE.
            EXPECT_EQ(entry.WParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
        }
    }
}

// Without Alt the same key is an ordinary one, which closes nothing.
TEST_F(Messages, F4AloneIsAnOrdinaryKey) {
    HWND window = FocusedWindow();
    ASSERT_NE(window, nullptr) << "the window never got the keyboard";
    ASSERT_EQ(testx::RunCommand({"xdotool", "key", "--clearmodifiers", "F4"}, 10), 0);
    // The release is the last event of the key stroke, so once it is logged the press has been
    // handled and any close it caused would show.
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(window, WM_KEYUP) > 0; }));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(MessagesOf(window, {WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND}),
              (std::vector<UINT>{WM_KEYDOWN}));
}

}  // namespace
