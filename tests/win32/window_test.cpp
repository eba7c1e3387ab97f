// Top-level windows on a bare X server (no window manager): geometry, the
// properties other clients read, and surviving what other clients do to us.
#include <gtest/gtest.h>

#include <windows.h>

#include <X11/Xatom.h>
#include <unistd.h>

#include <ostream>

#include "test_icon.h"
#include "test_window.h"
#include "x11_driver.h"
#include "x11_connection.h"
#include "x_server.h"

namespace {

::Window XWindowOf(HWND window) {
    // The qualified name reaches the driver's lookup; unqualified, the call would find this
    // wrapper again and recurse.
    return win32::x11::XWindowOf(window);
}

// The tests look at windows through a second connection, and the server keeps no order between two
// clients. XSync sends what the layer has buffered and waits until the server has handled it, so
// an observer asking afterwards sees the result. Passing False leaves the events queued for the
// layer. The connection is dereferenced unchecked, so a window must have been created first.
void SyncLayer() {
    XSync(win32::x11::Connection::IfOpen()->display, False);
}

class Windows : public testing::Test {
protected:
    // Runs after a failed ASSERT too, so a test that stops halfway leaves no window, log entry or
    // handler to the next one.
    void TearDown() override { testw::Reset(); }
};

TEST_F(Windows, WithoutAManagerTheWindowIsTheOuterRectangle) {
    HWND window = testw::CreateShown(192, 107, 615, 582);
    ASSERT_NE(window, nullptr);
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    EXPECT_EQ(outer.left, 192);
    EXPECT_EQ(outer.top, 107);
    EXPECT_EQ(outer.right, 192 + 615);
    EXPECT_EQ(outer.bottom, 107 + 582);
    // With no manager there is no frame, so the client area has the full outer size.
    EXPECT_EQ(client.right, 615);
    EXPECT_EQ(client.bottom, 582);
    SyncLayer();
    auto observer = testx::Observer();
    const auto seen = observer.ClientRect(XWindowOf(window));
    EXPECT_EQ(seen.X, 192);
    EXPECT_EQ(seen.Y, 107);
    EXPECT_EQ(seen.Width, 615);
    EXPECT_EQ(seen.Height, 582);
}

TEST_F(Windows, SetWindowPosMovesAndSizesTheOuterRectangle) {
    HWND window = testw::CreateShown(10, 10, 100, 100);
    // Creating and showing the window may log moves and sizes of their own; only those of the next
    // call are to count.
    testw::Log().clear();
    EXPECT_TRUE(SetWindowPos(window, nullptr, 50, 60, 400, 300, SWP_NOZORDER));
    RECT outer{};
    GetWindowRect(window, &outer);  // true at once, as on Win32
    EXPECT_EQ(outer.left, 50);
    // Top 60 plus height 300.
    EXPECT_EQ(outer.bottom, 360);
    // The vectors compare whole: one WM_MOVE, then one WM_SIZE, with no repeats and not the other
    // way round.
    EXPECT_EQ(testw::MessagesOf(window, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
    EXPECT_TRUE(MoveWindow(window, 70, 80, 200, 100, TRUE));
    // SWP_NOMOVE makes the two zeros meaningless: the corner stays at 70,80 from MoveWindow, so
    // the right edge is 70 + 250 = 320 and the bottom 80 + 120 = 200.
    EXPECT_TRUE(SetWindowPos(window, nullptr, 0, 0, 250, 120, SWP_NOMOVE | SWP_NOZORDER));
    SyncLayer();
    // These events may report the earlier places as well, such as 50,60; once all are handled, the
    // rectangle must still be the last one asked for.
    testw::DispatchPending();  // the server's own ConfigureNotify events
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 70);
    EXPECT_EQ(outer.top, 80);
    EXPECT_EQ(outer.right, 320);
    EXPECT_EQ(outer.bottom, 200);
    auto observer = testx::Observer();
    const auto seen = observer.ClientRect(XWindowOf(window));
    EXPECT_EQ(seen.X, 70);
    EXPECT_EQ(seen.Width, 250);
    EXPECT_EQ(seen.Height, 120);
}

TEST_F(Windows, PropertiesNameTheWindowAndTheProgram) {
    // "é€" in the ANSI code page (Windows-1252).
    HWND window = testw::Create(0, 0, 100, 100, WS_OVERLAPPEDWINDOW, "Form1 \xE9\x80");
    ASSERT_NE(window, nullptr);
    SyncLayer();
    auto observer = testx::Observer();
    const ::Window xw = XWindowOf(window);
    EXPECT_EQ(observer.TextProperty(xw, "_NET_WM_NAME", "UTF8_STRING"),
              "Form1 \xC3\xA9\xE2\x82\xAC");
    // A STRING property is Latin-1, which has é at the same byte 0xE9 but no euro sign, so that
    // one becomes a question mark.
    EXPECT_EQ(observer.TextProperty(xw, "WM_NAME", "STRING"), "Form1 \xE9?");
    // The class part names the program, not the Win32 class: a desktop
    // entry is found by it.
    const std::string program = program_invocation_short_name;
    // WM_CLASS is two strings, instance and class, each with its own terminator. Adding '\0' as a
    // char keeps both zeros in the expected string, where a literal would end at the first.
    EXPECT_EQ(observer.TextProperty(xw, "WM_CLASS", "STRING"), program + '\0' + program + '\0');
    char host[256] = "";
    // A name too long for the buffer may come back without a terminator; the last byte, zero from
    // the initializer and not offered to the call, ends it anyway.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(observer.TextProperty(xw, "WM_CLIENT_MACHINE", "STRING"), host);
    EXPECT_EQ(observer.CardinalProperty(xw, "_NET_WM_PID"), std::vector<long>{getpid()});
    // A missing property becomes an empty list, so the loop below reports each protocol by name
    // instead of reading an empty optional.
    const auto protocols =
        observer.CardinalProperty(xw, "WM_PROTOCOLS", "ATOM").value_or(std::vector<long>{});
    // The order of the atoms in the property is free; only their presence counts.
    for (const char* protocol : {"WM_DELETE_WINDOW", "_NET_WM_PING"})
        EXPECT_NE(std::find(protocols.begin(), protocols.end(),
                            static_cast<long>(observer.AtomOf(protocol))),
                  protocols.end())
            << protocol;
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(observer.Get(), xw, &hints, &supplied));
    // A field of the hints means something only if its flag is set, so win_gravity is checked
    // together with PWinGravity.
    EXPECT_TRUE(hints.flags & USPosition);
    EXPECT_TRUE(hints.flags & PWinGravity);
    EXPECT_EQ(hints.win_gravity, NorthWestGravity);
    XWindowAttributes attributes{};
    XGetWindowAttributes(observer.Get(), xw, &attributes);
    // With this bit gravity the server may keep the old pixels at the top left when the window is
    // resized; under the default, ForgetGravity, it discards them.
    EXPECT_EQ(attributes.bit_gravity, NorthWestGravity);

    SetWindowText(window, "Renamed");
    SyncLayer();
    EXPECT_EQ(observer.TextProperty(xw, "_NET_WM_NAME", "UTF8_STRING"), "Renamed");
    char text[4] = "";
    // Four bytes hold three characters and the terminator, and the return value counts only the
    // characters. GetWindowTextLength below still tells the full seven.
    EXPECT_EQ(GetWindowText(window, text, sizeof text), 3);  // cut to the buffer
    EXPECT_STREQ(text, "Ren");
    EXPECT_EQ(GetWindowTextLength(window), 7);
}

// Logs nothing, so testw::CountOf and testw::MessagesOf know nothing of the windows that use it.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// A class of the given icons and cursor, and a window of it.
HWND WindowOfClass(const char* name, HICON icon, HICON smallIcon, HCURSOR cursor) {
    WNDCLASSEX windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = GetModuleHandle(nullptr);
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    windowClass.hCursor = cursor;
    windowClass.lpszClassName = name;
    // Registering a name twice fails, so each test takes a class name of its own and unregisters
    // it at the end.
    if (RegisterClassEx(&windowClass) == 0) return nullptr;
    return CreateWindowEx(0, name, "Icons", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                          GetModuleHandle(nullptr), nullptr);
}

// _NET_WM_ICON as CARDINALs: Xlib hands format-32 data back as longs, sign
// extended.
std::vector<unsigned long> NetWmIconOf(testing_support::XConnection& observer, ::Window window) {
    std::vector<unsigned long> values;
    // Where long has 64 bits, the pixel 0xFF112233 arrives as 0xFFFFFFFFFF112233, and the mask
    // brings it back. A window without the property gives an empty list, as an empty property
    // would.
    for (long value :
         observer.CardinalProperty(window, "_NET_WM_ICON").value_or(std::vector<long>{}))
        values.push_back(static_cast<unsigned long>(value) & 0xFFFFFFFFul);
    return values;
}

// The class icon is the window's _NET_WM_ICON, every image of its group that
// the layer reads, largest first; a class with a big icon and no small one
// gets a small one made from it. WM_SETICON replaces the class's icons on the
// window (a big one alone brings a small one made from it), and with the
// system's application icon (no pictures of ours) the property goes, so the
// manager shows its own.
TEST_F(Windows, TheClassIconIsTheWindowsNetWmIconInEverySize) {
    HINSTANCE module = GetModuleHandle(nullptr);
    const HICON icon = LoadIcon(module, "TESTICON");
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(icon, nullptr);
    HWND window = WindowOfClass("IconTestClass", icon, nullptr, arrow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetClassLongPtr(window, GCLP_HICON), reinterpret_cast<ULONG_PTR>(icon));
    // The small icon must exist and be a handle of its own, not the big one handed out again.
    const ULONG_PTR small = GetClassLongPtr(window, GCLP_HICONSM);
    EXPECT_NE(small, 0u);
    EXPECT_NE(small, reinterpret_cast<ULONG_PTR>(icon));
    EXPECT_EQ(GetClassLongPtr(window, GCLP_HCURSOR), reinterpret_cast<ULONG_PTR>(arrow));
    SyncLayer();
    auto observer = testx::Observer();
    const ::Window xw = XWindowOf(window);
    // The list has 38 values: a width and a height per image plus its pixels, so 18 for 4x4, 11
    // for 3x3, 6 for 2x2 and 3 for 1x1.
    EXPECT_EQ(NetWmIconOf(observer, xw), testicon::NetWmIcon());

    // ICON_BIG asks only for an icon set on the window itself, and none is yet; ICON_SMALL2 falls
    // back to the class's small one.
    EXPECT_EQ(SendMessage(window, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_EQ(SendMessage(window, WM_GETICON, ICON_SMALL2, 0), static_cast<LRESULT>(small));
    const HICON application = LoadIcon(nullptr, IDI_APPLICATION);
    const LPARAM none = reinterpret_cast<LPARAM>(application);
    // WM_SETICON returns the icon it replaces, zero here since the window had none of its own. The
    // later calls check the same way that the handle set before comes back.
    EXPECT_EQ(SendMessage(window, WM_SETICON, ICON_SMALL, none), 0);
    SyncLayer();
    EXPECT_EQ(NetWmIconOf(observer, xw), testicon::NetWmIcon()) << "the big one is the class's";
    EXPECT_EQ(SendMessage(window, WM_SETICON, ICON_BIG, none), 0);
    SyncLayer();
    // Both sizes are now the system's icon, so the class's pictures must not show through again.
    EXPECT_EQ(NetWmIconOf(observer, xw), std::vector<unsigned long>{});
    EXPECT_EQ(SendMessage(window, WM_GETICON, ICON_BIG, 0), none);

    EXPECT_EQ(SendMessage(window, WM_SETICON, ICON_SMALL, 0), none);
    EXPECT_EQ(SendMessage(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), none);
    SyncLayer();
    EXPECT_EQ(NetWmIconOf(observer, xw), testicon::NetWmIcon());
    // The window's small icon was just cleared and its big one set, so ICON_SMALL2 gives a small
    // one made from the big, while ICON_SMALL further down still reports none set.
    const LRESULT madeSmall = SendMessage(window, WM_GETICON, ICON_SMALL2, 0);
    EXPECT_NE(madeSmall, 0);
    EXPECT_NE(madeSmall, static_cast<LRESULT>(small)) << "made from the window's big icon";
    EXPECT_EQ(SendMessage(window, WM_GETICON, ICON_SMALL, 0), 0);
    // The window goes first: a class cannot be unregistered while a window of it exists.
    DestroyWindow(window);
    UnregisterClass("IconTestClass", module);
}

TEST_F(Windows, AClassWithoutIconsLeavesTheIconToTheManager) {
    HWND window = WindowOfClass("NoIconTestClass", nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Without a big icon there is nothing to make a small one from.
    EXPECT_EQ(GetClassLongPtr(window, GCLP_HICONSM), 0u);
    SyncLayer();
    auto observer = testx::Observer();
    EXPECT_EQ(NetWmIconOf(observer, XWindowOf(window)), std::vector<unsigned long>{});
    DestroyWindow(window);
    UnregisterClass("NoIconTestClass", GetModuleHandle(nullptr));
}

// Another client can destroy our window: it is destroyed on the Win32 side
// as any window is (WM_DESTROY), one line says so, and the requests of ours
// that failed before the layer heard of it are no news. The program goes on.
TEST_F(Windows, AWindowDestroyedByAnotherClientIsDestroyed) {
    HWND window = testw::CreateShown(0, 0, 100, 100);
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(window, WM_PAINT) > 0; }));
    auto observer = testx::Observer();
    XDestroyWindow(observer.Get(), XWindowOf(window));
    // Waits until the window is really gone, so that the layer's requests below are sure to name a
    // dead window.
    XSync(observer.Get(), False);
    testing::internal::CaptureStderr();
    // The new title is kept on the Win32 side though the X window is gone; the line on stderr must
    // quote it.
    SetWindowText(window, "gone");
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    // Errors come back asynchronously; the round trip brings those of the requests above in while
    // stderr is still captured.
    SyncLayer();
    // The result is checked only after the capture has ended, so a timeout still shows as a failed
    // IsWindow below.
    testw::DispatchUntil([&] { return !IsWindow(window); });
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(testw::CountOf(window, WM_DESTROY), 1u);
    EXPECT_NE(output.find("\"gone\" was destroyed by another program"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("X error"), std::string::npos) << output;
    // Business as usual afterwards, and an error of ours is news again.
    HWND next = testw::CreateShown(0, 0, 100, 100);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(next, WM_PAINT) > 0; }));
    // Creating and destroying a window on the observer's connection yields an id that was valid
    // and no longer is. It comes from the observer's own range, so the layer cannot have given it
    // to a window of its own.
    const ::Window gone = XCreateSimpleWindow(observer.Get(), DefaultRootWindow(observer.Get()), 0,
                                              0, 10, 10, 0, 0, 0);
    XDestroyWindow(observer.Get(), gone);
    XSync(observer.Get(), False);
    testing::internal::CaptureStderr();
    XMapWindow(win32::x11::Connection::IfOpen()->display, gone);
    SyncLayer();
    testw::DispatchPending();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("X error: BadWindow"), std::string::npos);
}

TEST_F(Windows, BogusMessagesAndPropertiesFromOtherClientsAreIgnored) {
    HWND window = testw::CreateShown(40, 50, 120, 90);
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(window, WM_PAINT) > 0; }));
    auto observer = testx::Observer();
    const ::Window xw = XWindowOf(window);
    // Client messages of every odd shape.
    for (int format : {8, 16, 32}) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = xw;
        event.xclient.message_type = observer.AtomOf("WM_PROTOCOLS");
        event.xclient.format = format;
        event.xclient.data.l[0] = static_cast<long>(observer.AtomOf("NOT_A_PROTOCOL"));
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events that client selected.
        XSendEvent(observer.Get(), xw, False, NoEventMask, &event);
        event.xclient.message_type = observer.AtomOf("_NET_RANDOM_REQUEST");
        event.xclient.data.l[0] = -1;
        XSendEvent(observer.Get(), xw, False, NoEventMask, &event);
    }
    // Frame extents of the wrong type, the wrong size, and the wrong format.
    const Atom extents = observer.AtomOf("_NET_FRAME_EXTENTS");
    // Xlib takes format-32 data as an array of longs, even where long has 64 bits. Real frame
    // extents are four values: left, right, top and bottom.
    const unsigned long two[] = {5, 5};
    XChangeProperty(observer.Get(), xw, extents, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(two), 2);
    XChangeProperty(observer.Get(), xw, extents, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("abcd"), 4);
    // Type and count are right here, four values in eight bytes; only the 16-bit format is wrong.
    XChangeProperty(observer.Get(), xw, extents, XA_CARDINAL, 16, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("abcdabcd"), 4);
    XDeleteProperty(observer.Get(), xw, extents);
    XSync(observer.Get(), False);
    testing::internal::CaptureStderr();
    // The condition is never true, so this dispatches for the full 200 ms and gives the events
    // time to arrive.
    testw::DispatchUntil([] { return false; }, 200);
    SyncLayer();
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsWindow(window));
    // The WM_PROTOCOLS messages carried an atom other than WM_DELETE_WINDOW, so none of them may
    // ask the window to close.
    EXPECT_EQ(testw::CountOf(window, WM_CLOSE), 0u);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 40);
    // Left 40 plus width 120, with nothing added for a frame.
    EXPECT_EQ(outer.right, 160);
    EXPECT_EQ(output, "");
}

TEST_F(Windows, WindowDataAndProcedureCanBeReplaced) {
    HWND window = testw::Create(0, 0, 50, 50);
    // SetWindowLongPtr returns the old value, and zero is a valid one; only a last error cleared
    // beforehand tells it from a failure.
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtr(window, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(GetWindowLongPtr(window, GWLP_USERDATA), 1234);
    // Static, so that the lambda can count without capturing: only a lambda without captures
    // converts to a WNDPROC.
    static int subclassed = 0;
    WNDPROC subclass = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER) ++subclassed;
        return DefWindowProc(w, m, wp, lp);
    };
    const LONG_PTR previous =
        SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass));
    EXPECT_NE(previous, 0);
    SendMessage(window, WM_USER, 0, 0);
    EXPECT_EQ(subclassed, 1);
    EXPECT_EQ(GetWindowLongPtr(window, 12345), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    // The old procedure goes back in before TearDown destroys the window.
    SetWindowLongPtr(window, GWLP_WNDPROC, previous);
}

struct ShowCase {
    const char* Label;
    int Command;
    bool TakesFocus;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in failures instead of
// the struct's raw bytes.
void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.Label;
}

// Windows already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Showing : public Windows, public testing::WithParamInterface<ShowCase> {};

// Without a manager the layer gives a window shown to be active the keyboard,
// as Win32 would, and only such a window.
TEST_P(Showing, WithoutAManagerGivesTheKeyboardWhenAskedToActivate) {
    auto observer = testx::Observer();
    // Focus starts on no particular window, so one that holds it at the end got it from
    // ShowWindow. The sync puts this ahead of anything the layer sends later.
    XSetInputFocus(observer.Get(), PointerRoot, RevertToParent, CurrentTime);
    XSync(observer.Get(), False);
    HWND window = testw::Create(10, 20, 200, 150);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, GetParam().Command);
    // Whatever focus it takes comes once the server has shown it.
    ASSERT_TRUE(testw::DispatchUntil([&] { return testw::CountOf(window, WM_PAINT) > 0; }));
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(observer.Get(), &focus, &revert);
    // Comparing the two booleans checks both directions: a window shown without activation fails
    // the test if it takes the focus.
    EXPECT_EQ(focus == XWindowOf(window), GetParam().TakesFocus);
}

INSTANTIATE_TEST_SUITE_P(Commands, Showing,
                         testing::Values(ShowCase{"Show", SW_SHOW, true},
                                         ShowCase{"ShowNormal", SW_SHOWNORMAL, true},
                                         ShowCase{"ShowNotActive", SW_SHOWNA, false},
                                         ShowCase{"ShowNoActivate", SW_SHOWNOACTIVATE, false}),
                         [](const testing::TestParamInfo<ShowCase>& info) {
                             // The label ends the test's name, so it must be unique and hold only
                             // letters, digits and underscores.
                             return std::string(info.param.Label);
                         });

}  // namespace
