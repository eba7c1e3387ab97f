// Abuse that must lose nothing: a long run of repaints, a storm of sizes up to
// one whose buffer cannot be had, closes at awkward moments, the X server
// dying, and another client sending nonsense.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>

#include "Session.h"

namespace e2e {
namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define E2E_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define E2E_ADDRESS_SANITIZER 1
#endif

// In a sanitizer build the program is instrumented like this test. Its
// allocator holds freed memory in quarantine (to catch use after free), which
// grows the resident size by design; without it, the size again shows what
// the program itself keeps.
void LetFreedMemoryGo() {
#ifdef E2E_ADDRESS_SANITIZER
    const char* old = std::getenv("ASAN_OPTIONS");
    const std::string options =
        std::string(old ? old : "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
#endif
}

std::string ManagerParamName(const ::testing::TestParamInfo<Manager>& info) {
    return ManagerName(info.param);
}

// Sends one random-sized resize of the client area and a repaint request.
void StormStep(const XConnection& x, Window w, std::mt19937& random) {
    std::uniform_int_distribution<int> side(1, 4000);
    const int width = side(random), height = side(random);
    x.Resize(w, width, height);
    x.SendExpose(w, Rect{0, 0, width, height});
}

// --- soak ----------------------------------------------------------------------

TEST(Soak, TenThousandRepaintRequestsKeepMemoryFlatAndRaiseNoXError) {
    LetFreedMemoryGo();
    Session session(Manager::Unmanaged);
    ASSERT_TRUE(session.Started());
    const Window w = session.MainWindow();
    const pid_t pid = session.Program().Pid();
    const Rect client = session.X().ClientRect(w);

    constexpr int Requests = 10000;
    constexpr int WarmUp = 1000;
    // Every so many requests the test waits for one to be served, so the
    // program really paints this often rather than folding them all into one.
    constexpr int PaceEvery = 10;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coord(0, 614);
    long baseline = 0, peak = 0;
    for (int i = 1; i <= Requests; ++i) {
        if (i % PaceEvery == 0) {
            ASSERT_TRUE(session.RepaintAndWait()) << "request " << i << " was not served";
        } else {
            // Full and partial areas: the update region grows and shrinks.
            const int x = coord(random) % client.Width, y = coord(random) % client.Height;
            session.X().SendExpose(w,
                                   i % 3 ? Rect{x, y, 1 + client.Width - x, 1 + client.Height - y}
                                         : Rect{0, 0, client.Width, client.Height},
                                   i % 7 == 0 ? 1 : 0);
        }
        if (i == WarmUp) baseline = ResidentKiB(pid);
        if (i > WarmUp && i % 500 == 0) peak = std::max(peak, ResidentKiB(pid));
    }
    ASSERT_TRUE(session.Program().Running()) << session.Program().Stderr();
    peak = std::max(peak, ResidentKiB(pid));
    RecordProperty("BaselineRssKiB", std::to_string(baseline));
    RecordProperty("PeakRssKiB", std::to_string(peak));
    EXPECT_LE(peak - baseline, 1024)
        << "resident memory grew from " << baseline << " KiB to " << peak << " KiB";
    EXPECT_EQ(session.Program().Stderr(), "") << "an X error, or anything else, was reported";
    EXPECT_TRUE(session.ShowsChart("after-soak"));
}

// --- resize storm ----------------------------------------------------------------

// The order in which the user undoes an impossible size.
enum class Recovery { DismissThenResize, ResizeThenDismiss };

struct StormCase {
    Manager WindowManager;
    Recovery Order;
    unsigned Seed;
};

std::string StormCaseName(const ::testing::TestParamInfo<StormCase>& info) {
    const StormCase& c = info.param;
    return ManagerName(c.WindowManager) +
           (c.Order == Recovery::DismissThenResize ? "_DismissThenResize" : "_ResizeThenDismiss") +
           "_Seed" + std::to_string(c.Seed);
}

class ImpossibleBuffer : public ::testing::TestWithParam<StormCase> {
protected:
    // Presses Return in the error dialogs shown now and waits until they are
    // gone. Notes the most dialogs seen at once.
    static void DismissShown(Session& session, size_t& most) {
        const std::vector<Window> dialogs = session.Dialogs();
        most = std::max(most, dialogs.size());
        for (Window d : dialogs) session.X().PressKey(d, XK_Return);
        WaitUntil(
            [&] {
                const std::vector<Window> now = session.Dialogs();
                most = std::max(most, now.size());
                return std::none_of(dialogs.begin(), dialogs.end(), [&](Window d) {
                    return std::find(now.begin(), now.end(), d) != now.end();
                });
            },
            milliseconds(2000), milliseconds(10));
    }
    // Dismisses dialogs until none is left, also none that a new try of the
    // paint brings within `settle`.
    static void DismissAll(Session& session, size_t& most,
                           milliseconds settle = milliseconds(2000)) {
        for (int round = 0; round < 10; ++round) {
            if (!WaitUntil([&] { return !session.Dialogs().empty(); }, settle, milliseconds(10)))
                return;
            DismissShown(session, most);
        }
    }
};

// 150 random sizes, as a user dragging wildly would make them, then a size
// whose buffer cannot be had: the paint fails, its error is shown once, the
// window does not keep trying while the dialog shows, and once the size is
// back and the dialog dismissed (in either order) the whole window shows the
// chart by itself. The storm leaves stale pictures of other sizes in the
// window, which only a real repaint of all of it replaces.
TEST_P(ImpossibleBuffer, SurvivesRandomSizesAndRecoversByItself) {
    const StormCase& c = GetParam();
    Session session(c.WindowManager);
    XConnection& x = session.X();
    ChildProcess& program = session.Program();
    ASSERT_TRUE(session.Started());
    const Window w = session.MainWindow();
    const Rect original = x.ClientRect(w);

    std::mt19937 random(c.Seed);
    std::uniform_int_distribution<int> width(1, 1500), height(1, 1200);
    for (int i = 1; i <= 150; ++i) {
        x.Resize(w, width(random), height(random));
        // A short pause every ten: the program paints some of the sizes.
        if (i % 10 == 0) {
            x.Sync();
            SleepFor(milliseconds(20));
        }
    }
    x.Sync();
    ASSERT_TRUE(program.Running()) << program.Stderr();
    EXPECT_TRUE(session.Dialogs().empty()) << "an error was shown for a size that can be painted";

    // 32767 x 32767 (X's largest) needs a 4 GiB buffer, more than the Win32
    // layer hands out. The resize alone must bring the paint that fails.
    ASSERT_TRUE(x.ResizeAndWait(w, 32767, 32767, PaintTimeout)) << x.ClientRect(w);
    size_t most = 0;
    std::vector<Window> dialogs;
    const bool shown = WaitUntil(
        [&] {
            dialogs = session.Dialogs();
            most = std::max(most, dialogs.size());
            return !dialogs.empty();
        },
        PaintTimeout, milliseconds(10));
    ASSERT_TRUE(shown) << "no error dialog with the client area at " << x.ClientRect(w)
                       << "; stderr:\n"
                       << program.Stderr();
    EXPECT_NE(program.Stderr(), "") << "the error was not written to stderr";
    // Shown means where the user can see it, not centred on a window that
    // reaches far beyond the screen.
    for (Window d : dialogs) {
        const Rect r = x.OuterRect(d);
        EXPECT_TRUE(r.X >= 0 && r.Y >= 0 && r.X + r.Width <= VirtualDisplay::ScreenWidth &&
                    r.Y + r.Height <= VirtualDisplay::ScreenHeight)
            << "the error dialog is at " << r << ", off the " << VirtualDisplay::ScreenWidth << "x"
            << VirtualDisplay::ScreenHeight << " screen";
    }

    // More repaint requests while the dialog is up: never a second dialog,
    // and no repainting forever (the program stays nearly idle).
    const double cpuBefore = CpuSeconds(program.Pid());
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i) {
        x.SendExpose(w, Rect{0, 0, 800, 600});
        WaitUntil(
            [&] {
                most = std::max(most, session.Dialogs().size());
                return false;
            },
            milliseconds(100), milliseconds(10));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds(program.Pid()) - cpuBefore;
    EXPECT_LT(cpu, 0.5 * wall) << "the program kept busy (" << cpu << " s of CPU in " << wall
                               << " s) while its paint could not succeed";
    ASSERT_TRUE(program.Running()) << program.Stderr();

    // The user undoes it. Dismissing first lets the program try once more at
    // the impossible size; that try fails without a dialog (see
    // PaintThatKeepsFailing), and any dialog that did come goes too.
    if (c.Order == Recovery::DismissThenResize) DismissShown(session, most);
    ASSERT_TRUE(x.ResizeAndWait(w, original.Width, original.Height, PaintTimeout))
        << x.ClientRect(w);
    DismissAll(session, most);
    EXPECT_TRUE(session.Dialogs().empty()) << "the error dialog does not go away";
    EXPECT_EQ(most, 1u) << "more than one error dialog at a time";
    ASSERT_TRUE(program.Running()) << program.Stderr();

    // No help from here on: what the screen shows is what the user sees.
    EXPECT_TRUE(session.ShowsChartAtSize("after-storm", original.Width, original.Height));

    x.RequestClose(w, session.Managed());
    EXPECT_TRUE(EndsWithExitZero(program, "a close request"));
}

std::vector<StormCase> StormCases() {
    std::vector<StormCase> cases;
    for (Manager manager : {Manager::Openbox, Manager::Unmanaged})
        for (Recovery order : {Recovery::DismissThenResize, Recovery::ResizeThenDismiss})
            for (unsigned seed : {3u, 7u, 12u}) cases.push_back({manager, order, seed});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Storms, ImpossibleBuffer, ::testing::ValuesIn(StormCases()),
                         StormCaseName);

// --- a paint that keeps failing ---------------------------------------------------

// What keeps the paint failing: a size whose buffer no 32-bit program could
// have, or memory that never comes back for a buffer of the size the user
// made (the test controls' pixel limit, on a window that fits the screen).
enum class LastingFailure { ImpossibleSize, NoMemory };
// What the user does once the error is dismissed, before closing the window:
// nothing, set it back to its size, or minimise and restore it.
enum class WayOut { Close, Shrink, Restore };

struct LastingCase {
    Manager WindowManager;
    LastingFailure Failure;
    WayOut Out;
};

std::string LastingCaseName(const ::testing::TestParamInfo<LastingCase>& info) {
    const LastingCase& c = info.param;
    return ManagerName(c.WindowManager) +
           (c.Failure == LastingFailure::ImpossibleSize ? "_ImpossibleSize" : "_NoMemory") +
           (c.Out == WayOut::Close    ? "_Close"
            : c.Out == WayOut::Shrink ? "_Shrink"
                                      : "_Restore");
}

// The designed window's buffer fits under this limit; one of 1200 x 1000 does not.
constexpr const char* kPixelLimit = "3000000";

class PaintThatKeepsFailing : public ::testing::TestWithParam<LastingCase> {
protected:
    PaintThatKeepsFailing() {
        if (GetParam().Failure == LastingFailure::NoMemory)
            setenv("RADARCHART_WIN32_PIXEL_LIMIT", kPixelLimit, 1);
    }
    ~PaintThatKeepsFailing() override { unsetenv("RADARCHART_WIN32_PIXEL_LIMIT"); }
    static std::string Program() {
        return GetParam().Failure == LastingFailure::NoMemory ? TEST_CONTROLS_PROGRAM
                                                              : ProgramPath();
    }
};

// The error is shown once; after OK the program tries once more, and when
// that fails the same way it waits: no dialog comes back (not even for the
// exposure the dialog's going makes, nor for another window uncovering the
// form), the program idles, and the window takes the user's close (exit 0)
// or a smaller size (the chart).
TEST_P(PaintThatKeepsFailing, TheDialogComesOnceAndTheWindowStaysTheUsers) {
    const LastingCase& c = GetParam();
    Session session(c.WindowManager, Program());
    XConnection& x = session.X();
    ChildProcess& program = session.Program();
    ASSERT_TRUE(session.Started());
    const Window w = session.MainWindow();
    const Rect original = x.ClientRect(w);

    const int width = c.Failure == LastingFailure::ImpossibleSize ? 32767 : 1200;
    const int height = c.Failure == LastingFailure::ImpossibleSize ? 32767 : 1000;
    ASSERT_TRUE(x.ResizeAndWait(w, width, height, PaintTimeout)) << x.ClientRect(w);
    std::vector<Window> dialogs;
    ASSERT_TRUE(WaitUntil([&] { return !(dialogs = session.Dialogs()).empty(); }, PaintTimeout,
                          milliseconds(10)))
        << "no error dialog at " << x.ClientRect(w) << "; stderr:\n"
        << program.Stderr();
    ASSERT_EQ(dialogs.size(), 1u);
    // Where the user sees it: on the screen, over the part of the form on it.
    const Rect box = x.OuterRect(dialogs[0]), form = x.OuterRect(w);
    const int centreX = box.X + box.Width / 2, centreY = box.Y + box.Height / 2;
    EXPECT_TRUE(box.X >= 0 && box.Y >= 0 && box.X + box.Width <= VirtualDisplay::ScreenWidth &&
                box.Y + box.Height <= VirtualDisplay::ScreenHeight)
        << "the error dialog is at " << box << ", off the screen";
    EXPECT_TRUE(centreX >= form.X && centreX < form.X + form.Width && centreY >= form.Y &&
                centreY < form.Y + form.Height)
        << "the error dialog at " << box << " is not over the form at " << form;
    for (Window d : dialogs) x.PressKey(d, XK_Return);
    ASSERT_TRUE(
        WaitUntil([&] { return session.Dialogs().empty(); }, milliseconds(5000), milliseconds(10)))
        << "the dialog does not go";

    // Three seconds in which the dialog must not come back; half way, another
    // window covers part of the form and goes again.
    size_t shown = 0;
    const double cpuBefore = CpuSeconds(program.Pid());
    const auto start = Clock::now();
    const auto watch = [&](milliseconds how_long) {
        WaitUntil(
            [&] {
                shown = std::max(shown, session.Dialogs().size());
                return false;
            },
            how_long, milliseconds(20));
    };
    watch(milliseconds(1500));
    {
        const Rect client = x.ClientRect(w);
        CoveringWindow cover(x, Rect{client.X + 50, client.Y + 50, 300, 200}, 0x336699);
        watch(milliseconds(300));
    }
    watch(milliseconds(1500));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds(program.Pid()) - cpuBefore;
    EXPECT_EQ(shown, 0u) << "the error dialog came back with nothing changed";
    EXPECT_LT(cpu, 0.3 * wall) << "the program kept busy (" << cpu << " s of CPU in " << wall
                               << " s) while its paint could not succeed";
    ASSERT_TRUE(program.Running()) << program.Stderr();

    if (c.Out == WayOut::Shrink) {
        ASSERT_TRUE(x.ResizeAndWait(w, original.Width, original.Height, PaintTimeout))
            << x.ClientRect(w);
        EXPECT_TRUE(session.ShowsChartAtSize("after-shrink", original.Width, original.Height));
        EXPECT_TRUE(session.Dialogs().empty()) << "an error for a size that can be painted";
    }
    if (c.Out == WayOut::Restore) {
        const auto viewable = [&] {
            XWindowAttributes a{};
            return XGetWindowAttributes(x.Get(), w, &a) && a.map_state == IsViewable;
        };
        XIconifyWindow(x.Get(), w, DefaultScreen(x.Get()));
        x.Sync();
        ASSERT_TRUE(WaitUntil([&] { return !viewable(); }, PaintTimeout)) << "not minimised";
        // As a task bar restores it.
        const long data[5] = {2, CurrentTime, 0, 0, 0};
        x.SendClientMessage(x.Root(), w, x.AtomOf("_NET_ACTIVE_WINDOW"), 32, data);
        ASSERT_TRUE(WaitUntil(viewable, PaintTimeout)) << "not restored";
        // Shown again, the window tries its paint once more; should that show
        // the error, it is dismissed as the user would.
        if (WaitUntil([&] { return !session.Dialogs().empty(); }, milliseconds(2000),
                      milliseconds(20))) {
            for (Window d : session.Dialogs()) x.PressKey(d, XK_Return);
            EXPECT_TRUE(WaitUntil([&] { return session.Dialogs().empty(); }, milliseconds(5000),
                                  milliseconds(10)));
            shown = 0;
            watch(milliseconds(2000));
            EXPECT_EQ(shown, 0u) << "the error dialog came back after the one the restore brought";
        }
    }
    x.RequestClose(w, session.Managed());
    EXPECT_TRUE(EndsWithExitZero(program, "a close request"));
}

std::vector<LastingCase> LastingCases() {
    std::vector<LastingCase> cases;
    for (Manager manager : {Manager::Openbox, Manager::Unmanaged})
        for (LastingFailure failure : {LastingFailure::ImpossibleSize, LastingFailure::NoMemory})
            for (WayOut out : {WayOut::Close, WayOut::Shrink, WayOut::Restore})
                // Minimising is the manager's.
                if (out != WayOut::Restore || manager != Manager::Unmanaged)
                    cases.push_back({manager, failure, out});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Failures, PaintThatKeepsFailing, ::testing::ValuesIn(LastingCases()),
                         LastingCaseName);

// Two heads side by side (Xephyr's Xinerama: 1600 x 1200, then 800 x 1200),
// the form across their border with more of it on the right one: its error
// goes on the right head, whole, not astride the border at the form's middle.
TEST(ErrorDialogOnTwoHeads, LiesOnTheHeadWithMostOfTheForm) {
    setenv("RADARCHART_WIN32_PIXEL_LIMIT", kPixelLimit, 1);
    ServerOptions heads(24, {"+xinerama", "-screen", "800x1200x24"});
    heads.Nested = true;
    Session session(Manager::Unmanaged, TEST_CONTROLS_PROGRAM, heads);
    unsetenv("RADARCHART_WIN32_PIXEL_LIMIT");
    XConnection& x = session.X();
    ASSERT_TRUE(session.Started());
    const Window w = session.MainWindow();
    const Rect right{VirtualDisplay::ScreenWidth, 0, 800, VirtualDisplay::ScreenHeight};

    // 300 pixels on the left head, 460 on the right; a buffer too large to have.
    x.MoveResize(w, VirtualDisplay::ScreenWidth - 300, 50, 760, 1100);
    std::vector<Window> dialogs;
    ASSERT_TRUE(WaitUntil([&] { return !(dialogs = session.Dialogs()).empty(); }, PaintTimeout,
                          milliseconds(10)))
        << "no error dialog with the form at " << x.OuterRect(w);
    const Rect box = x.OuterRect(dialogs[0]);
    EXPECT_TRUE(box.X >= right.X && box.X + box.Width <= right.X + right.Width && box.Y >= 0 &&
                box.Y + box.Height <= right.Height)
        << "the error dialog is at " << box << ", not on the head at " << right
        << " that holds most of the form at " << x.OuterRect(w);
    for (Window d : dialogs) x.PressKey(d, XK_Return);
    ASSERT_TRUE(
        WaitUntil([&] { return session.Dialogs().empty(); }, milliseconds(5000), milliseconds(10)));
    x.SendDeleteWindow(w);
    EXPECT_TRUE(EndsWithExitZero(session.Program(), "a close request"));
}

class ResizeStorm : public ::testing::TestWithParam<Manager> {};

TEST_P(ResizeStorm, CloseInTheMiddleOfTheStormExitsZero) {
    Session session(GetParam());
    XConnection& x = session.X();
    ChildProcess& program = session.Program();
    ASSERT_TRUE(session.Started());
    const Window w = session.MainWindow();

    std::mt19937 random(11);
    for (int i = 0; i < 100; ++i) StormStep(x, w, random);
    x.RequestClose(w, session.Managed());
    // The storm goes on while the program closes; once the window is gone
    // these requests fail on the test's connection, which is fine.
    for (int i = 0; i < 100 && program.Running(); ++i) StormStep(x, w, random);

    EXPECT_TRUE(EndsWithExitZero(program, "a close request"));
    EXPECT_EQ(program.Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Managers, ResizeStorm,
                         ::testing::Values(Manager::Openbox, Manager::Unmanaged), ManagerParamName);

// --- lost display ------------------------------------------------------------------

class LostDisplay : public ::testing::TestWithParam<Manager> {};

TEST_P(LostDisplay, EndsWithOneClearLineAndNonZeroExit) {
    Session session(GetParam());
    ChildProcess& program = session.Program();
    ASSERT_TRUE(session.Started());

    const auto start = Clock::now();
    session.KillServer();
    const auto status = program.WaitFor(ExitTimeout);
    const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    ASSERT_TRUE(status.has_value()) << "still running with its display gone";
    RecordProperty("ExitAfterMs", std::to_string(elapsed.count()));
    EXPECT_TRUE(status->Exited) << status->Describe() << " (a crash, not an orderly end)";
    EXPECT_NE(status->Code, 0) << "a lost display reported as success";

    std::string err = program.Stderr();
    while (!err.empty() && err.back() == '\n') err.pop_back();
    EXPECT_FALSE(err.empty()) << "nothing said about the lost display";
    EXPECT_EQ(err.find('\n'), std::string::npos) << "more than one line:\n" << err;
    RecordProperty("ProgramStderr", err);
}

INSTANTIATE_TEST_SUITE_P(Managers, LostDisplay,
                         ::testing::Values(Manager::Openbox, Manager::Unmanaged), ManagerParamName);

// --- the window destroyed by another client -----------------------------------------

// What `xdotool windowclose` does: XDestroyWindow on another client's window.
void DestroyFromOutside(Session& session, Window w) {
    ChildProcess xdotool({"xdotool", "windowclose", std::to_string(w)}, session.Display().Name());
    const auto status = xdotool.WaitFor(ExitTimeout);
    ASSERT_TRUE(status && status->Exited && status->Code == 0) << xdotool.Stderr();
}

// The lines a program wrote to stderr after the first `skip` characters.
std::vector<std::string> LinesAfter(const std::string& text, size_t skip) {
    std::vector<std::string> lines;
    std::istringstream in(text.substr(std::min(skip, text.size())));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The process ends, not as the user closing it would (exit 1), with one line
// that says what happened.
void ExpectEndsSayingDestroyed(ChildProcess& program, size_t stderrBefore) {
    const auto status = program.WaitFor(ExitTimeout);
    ASSERT_TRUE(status.has_value()) << "still running without its window";
    EXPECT_TRUE(status->Exited && status->Code == 1) << status->Describe();
    const std::vector<std::string> lines = LinesAfter(program.Stderr(), stderrBefore);
    ASSERT_EQ(lines.size(), 1u) << "stderr:\n" << program.Stderr();
    EXPECT_NE(lines[0].find("destroyed by another program"), std::string::npos) << lines[0];
}

class DestroyedFromOutside : public ::testing::TestWithParam<Manager> {};

TEST_P(DestroyedFromOutside, EndsWithOneLineAndExitOne) {
    Session session(GetParam());
    ASSERT_TRUE(session.Started());
    DestroyFromOutside(session, session.MainWindow());
    ExpectEndsSayingDestroyed(session.Program(), 0);
}

// The error dialog (a paint that cannot succeed) runs a loop of its own; the
// main window destroyed under it ends the program all the same.
TEST_P(DestroyedFromOutside, EndsAlsoWhileTheErrorDialogIsUp) {
    Session session(GetParam());
    ASSERT_TRUE(session.Started());
    XConnection& x = session.X();
    const Window w = session.MainWindow();
    ASSERT_TRUE(x.ResizeAndWait(w, 32767, 32767, PaintTimeout)) << x.ClientRect(w);
    ASSERT_TRUE(WaitUntil([&] { return !session.Dialogs().empty(); }, PaintTimeout))
        << "no error dialog; stderr:\n"
        << session.Program().Stderr();
    const size_t before = session.Program().Stderr().size();
    DestroyFromOutside(session, w);
    ExpectEndsSayingDestroyed(session.Program(), before);
}

// Destroyed while it paints, over and over: the requests the program made
// before it heard of the destruction fail at the server, and that is no news
// for the user (one line all the same).
TEST_P(DestroyedFromOutside, EndsWithOneLineAlsoInTheMiddleOfPainting) {
    Session session(GetParam());
    ASSERT_TRUE(session.Started());
    XConnection& x = session.X();
    const Window w = session.MainWindow();
    const Rect client = x.ClientRect(w);
    ChildProcess xdotool({"xdotool", "windowclose", std::to_string(w)}, session.Display().Name());
    // Repaint requests until the window is gone, each waited for by the
    // server, so that the program is painting when it goes.
    while (xdotool.Running()) {
        x.SendExpose(w, Rect{0, 0, client.Width, client.Height});
        x.Sync();
    }
    ExpectEndsSayingDestroyed(session.Program(), 0);
}

INSTANTIATE_TEST_SUITE_P(Managers, DestroyedFromOutside,
                         ::testing::Values(Manager::Openbox, Manager::Unmanaged), ManagerParamName);

// --- a hostile client ----------------------------------------------------------------

// One kind of nonsense another client can do to the window.
struct Abuse {
    const char* Name;
    std::function<void(const XConnection&, Window)> Do;
};

// Not an atom the server knows: looking it up is an X error.
constexpr long NotAnAtom = 0x7FFFFFF0;

void ProtocolsMessage(const XConnection& x, Window w, int format, const long (&data)[5]) {
    x.SendClientMessage(w, w, x.AtomOf("WM_PROTOCOLS"), format, data);
}

void SetProperty(const XConnection& x, Window w, const char* name, const char* type, int format,
                 const void* data, int count) {
    XChangeProperty(x.Get(), w, x.AtomOf(name), x.AtomOf(type), format, PropModeReplace,
                    static_cast<const unsigned char*>(data), count);
    x.Sync();
}

const Abuse abuses[] = {
    {"PingWithBogusWindow",
     [](const XConnection& x, Window w) {
         ProtocolsMessage(x, w, 32,
                          {static_cast<long>(x.AtomOf("_NET_WM_PING")), 1, 0x3DEADBE, -1, -1});
     }},
    {"PingInByteFormat",
     [](const XConnection& x, Window w) {
         ProtocolsMessage(x, w, 8, {static_cast<long>(x.AtomOf("_NET_WM_PING")), -1, -1, -1, -1});
     }},
    {"ProtocolsWithUnknownProtocol",
     [](const XConnection& x, Window w) {
         ProtocolsMessage(x, w, 32,
                          {static_cast<long>(x.AtomOf("RADARCHART_NO_SUCH_PROTOCOL")), 0, 0, 0, 0});
     }},
    {"ProtocolsWithNone",
     [](const XConnection& x, Window w) {
         ProtocolsMessage(x, w, 32, {None, 0, 0, 0, 0});
     }},
    {"ProtocolsWithNotAnAtom",
     [](const XConnection& x, Window w) {
         ProtocolsMessage(x, w, 32, {NotAnAtom, 0, 0, 0, 0});
     }},
    {"ProtocolsInShortFormat",
     [](const XConnection& x, Window w) {
         ProtocolsMessage(x, w, 16, {-1, -1, -1, -1, -1});
     }},
    {"UnknownMessageType",
     [](const XConnection& x, Window w) {
         x.SendClientMessage(w, w, x.AtomOf("RADARCHART_BOGUS_MESSAGE"), 32, {1, 2, 3, 4, 5});
     }},
    {"MessageTypeNotAnAtom",
     [](const XConnection& x, Window w) {
         x.SendClientMessage(w, w, static_cast<Atom>(NotAnAtom), 32, {-1, -1, -1, -1, -1});
     }},
    {"ExposeNamingAnotherWindow",
     [](const XConnection& x, Window w) {
         XEvent e{};
         e.xexpose.type = Expose;
         e.xexpose.window = 0x3DEADBE;
         e.xexpose.width = 100000;
         e.xexpose.height = 100000;
         XSendEvent(x.Get(), w, False, ExposureMask, &e);
         XFlush(x.Get());
     }},
    {"NamesDeletedAndGarbled",
     [](const XConnection& x, Window w) {
         XDeleteProperty(x.Get(), w, x.AtomOf("WM_NAME"));
         XDeleteProperty(x.Get(), w, x.AtomOf("WM_PROTOCOLS"));
         const unsigned char invalidUtf8[] = {0xFF, 0xFE, 0xC0, 0x80, 0xED, 0xA0, 0x80};
         SetProperty(x, w, "_NET_WM_NAME", "UTF8_STRING", 8, invalidUtf8, sizeof invalidUtf8);
     }},
    {"FrameExtentsOfTheWrongShape",
     [](const XConnection& x, Window w) {
         const char text[] = "left right top bottom";
         SetProperty(x, w, "_NET_FRAME_EXTENTS", "STRING", 8, text, sizeof text - 1);
         const long two[2] = {1, 2};
         SetProperty(x, w, "_NET_FRAME_EXTENTS", "CARDINAL", 32, two, 2);
         XDeleteProperty(x.Get(), w, x.AtomOf("_NET_FRAME_EXTENTS"));
         x.Sync();
     }},
    {"GarbageStateAndHints",
     [](const XConnection& x, Window w) {
         const long garbage[7] = {-1, 0x7FFFFFFF, 0, -5, 12345, NotAnAtom, 3};
         SetProperty(x, w, "WM_STATE", "WM_STATE", 32, garbage, 7);
         SetProperty(x, w, "_NET_WM_STATE", "ATOM", 32, garbage, 7);
         SetProperty(x, w, "WM_NORMAL_HINTS", "WM_SIZE_HINTS", 32, garbage, 3);
     }},
    {"HugeProperty",
     [](const XConnection& x, Window w) {
         std::vector<long> big(256 * 1024, 0x41414141);
         SetProperty(x, w, "RADARCHART_HUGE", "CARDINAL", 32, big.data(),
                     static_cast<int>(big.size()));
     }},
};

class HostileClient : public ::testing::TestWithParam<std::tuple<Manager, Abuse>> {};

TEST_P(HostileClient, IsSurvivedWithThePictureIntact) {
    const auto [manager, abuse] = GetParam();
    Session session(manager);
    XConnection& x = session.X();
    ChildProcess& program = session.Program();
    ASSERT_TRUE(session.Started());
    const Window w = session.MainWindow();

    for (int round = 0; round < 3; ++round) abuse.Do(x, w);
    x.Sync();

    // Still alive, still painting right, no dialog, and still closes cleanly.
    ASSERT_TRUE(session.RepaintAndWait()) << "no repaint after the abuse; stderr:\n"
                                          << program.Stderr();
    EXPECT_TRUE(session.ShowsChart("after"));
    EXPECT_TRUE(session.Dialogs().empty()) << "the abuse raised an error dialog";
    ASSERT_TRUE(program.Running()) << program.Stderr();
    x.SendDeleteWindow(w);
    EXPECT_TRUE(EndsWithExitZero(program, "a close request"));
    // X errors may be reported on stderr; anything said is kept in the log.
    if (!program.Stderr().empty()) RecordProperty("ProgramStderr", program.Stderr());
}

INSTANTIATE_TEST_SUITE_P(Abuses, HostileClient,
                         ::testing::Combine(::testing::Values(Manager::Openbox, Manager::Unmanaged),
                                            ::testing::ValuesIn(abuses)),
                         [](const ::testing::TestParamInfo<std::tuple<Manager, Abuse>>& info) {
                             return ManagerName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).Name;
                         });

}  // namespace
}  // namespace e2e
