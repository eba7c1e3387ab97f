// The program under the window managers of common desktops, beside openbox:
// the designed geometry however the manager tells its frame, maximise and
// full screen (and their undoing) judged over the whole client area, and
// Alt+F4 where no manager takes the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Session.h"

namespace e2e {
namespace {

const Rect Designed{DesignedLeft, DesignedTop, DesignedWidth, DesignedHeight};

std::string ManagerParamName(const ::testing::TestParamInfo<Manager>& info) {
    return ManagerName(info.param);
}

// --- geometry ------------------------------------------------------------------

struct GeometryCase {
    Manager Desktop;
    // Where the manager rightly puts the window elsewhere: why, and where.
    const char* Override;
    Rect Outer;
};

std::string GeometryCaseName(const ::testing::TestParamInfo<GeometryCase>& info) {
    return ManagerName(info.param.Desktop);
}

class UnderManager : public ::testing::TestWithParam<GeometryCase> {};

// xfwm4 and mutter publish their frame widths (mutter's frame window is
// larger than that, with invisible borders to grab); fluxbox publishes them
// only once the window is mapped, awesome twice (all zero first); twm and i3
// publish none, so the frame is what their top-level window measures, border
// included.
TEST_P(UnderManager, OpensAtItsDesignedPositionAndOuterSize) {
    const GeometryCase& c = GetParam();
    Session session(c.Desktop);
    const Window w = session.MainWindow();
    ASSERT_NE(w, None) << "no window titled Form1; stderr:\n" << session.Program().Stderr();
    XConnection& x = session.X();
    const Rect expected = c.Override ? c.Outer : Designed;
    WaitUntil([&] { return x.FrameRect(w) == expected; }, PaintTimeout);
    EXPECT_EQ(x.FrameRect(w), expected)
        << (c.Override ? c.Override : "as designed") << "; frame window " << x.OuterRect(w)
        << ", client " << x.ClientRect(w);
    EXPECT_EQ(x.Extents(w).has_value(), PublishesFrameExtents(c.Desktop));
    EXPECT_FALSE(x.ClientRect(w) == expected) << "the frame must take its part of the outer size";
    EXPECT_TRUE(session.ShowsChart("designed"));
}

const GeometryCase geometryCases[] = {
    {Manager::Xfwm4, nullptr, {}},
    {Manager::Mutter, nullptr, {}},
    {Manager::Twm, nullptr, {}},
    {Manager::Fluxbox, nullptr, {}},
    {Manager::Awesome, nullptr, {}},
    {Manager::I3Floating, nullptr, {}},
    {Manager::I3Tiling,
     "a tiling manager gives the window all of its workspace",
     {0, 0, VirtualDisplay::ScreenWidth, VirtualDisplay::ScreenHeight}},
};

INSTANTIATE_TEST_SUITE_P(Desktops, UnderManager, ::testing::ValuesIn(geometryCases),
                         GeometryCaseName);

// --- maximise and full screen --------------------------------------------------

struct StateCase {
    const char* Name;
    std::vector<const char*> States;  // _NET_WM_STATE atoms set together
    bool WholeScreen;                 // the client then covers the whole screen
};

const StateCase stateCases[] = {
    {"Maximised", {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}, false},
    {"FullScreen", {"_NET_WM_STATE_FULLSCREEN"}, true},
};

// What a taskbar or the window menu asks of the manager: 1 adds, 0 removes.
void ChangeState(const XConnection& x, Window w, long action, const StateCase& state) {
    long data[5] = {action, 0, 0, 2, 0};  // source 2: a pager acting for the user
    for (size_t i = 0; i < state.States.size(); ++i)
        data[1 + i] = static_cast<long>(x.AtomOf(state.States[i]));
    x.SendClientMessage(x.Root(), w, x.AtomOf("_NET_WM_STATE"), 32, data);
}

class StateChange : public ::testing::TestWithParam<std::tuple<Manager, StateCase>> {};

// The manager sizes the client as it likes, and changes its frame a moment
// before: whatever size it gives, the whole client area shows the chart on
// black, and once undone the window is back where and as large as it was.
// twm knows no _NET_WM_STATE and is not asked.
TEST_P(StateChange, ShowsTheChartOverTheWholeClientAreaAndUndoesBack) {
    const auto& [manager, state] = GetParam();
    Session session(manager);
    ASSERT_TRUE(session.Started());
    XConnection& x = session.X();
    const Window w = session.MainWindow();
    const Rect normal = x.ClientRect(w);

    ChangeState(x, w, 1, state);
    Rect changed;
    ASSERT_TRUE(WaitUntil(
        [&] {
            changed = x.ClientRect(w);
            return changed.Width > normal.Width && changed.Height > normal.Height;
        },
        PaintTimeout))
        << "the manager left the client at " << changed;
    if (state.WholeScreen) {
        EXPECT_TRUE(WaitUntil(
            [&] {
                return x.ClientRect(w) ==
                       Rect{0, 0, VirtualDisplay::ScreenWidth, VirtualDisplay::ScreenHeight};
            },
            PaintTimeout))
            << "client " << x.ClientRect(w);
    }
    EXPECT_TRUE(session.ShowsChart(std::string(state.Name) + "-on"));

    ChangeState(x, w, 0, state);
    EXPECT_TRUE(WaitUntil([&] { return x.ClientRect(w) == normal; }, PaintTimeout))
        << "client " << x.ClientRect(w) << ", was " << normal;
    EXPECT_EQ(x.FrameRect(w), Designed);
    EXPECT_TRUE(session.ShowsChart(std::string(state.Name) + "-undone"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, StateChange,
                         ::testing::Combine(::testing::Values(Manager::Openbox, Manager::Xfwm4,
                                                              Manager::Mutter, Manager::Fluxbox),
                                            ::testing::ValuesIn(stateCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Manager, StateCase>>& info) {
                             return ManagerName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).Name;
                         });

// --- a state the manager's rules give the window at map -------------------------

// How the state looks to the user, and how the user leaves it.
enum class Held { Sized, Shaded, Minimised };

struct RuleCase {
    const char* Name;
    // The settings of the per-application rule, for the window's class.
    const char* Rule;
    std::vector<const char*> States;  // what _NET_WM_STATE then holds
    Held Looks;
};

// openbox gives the keyboard to a new window it may focus, and to do so
// unshades it (its own choice: a window that takes no focus, as xclock,
// stays shaded). The shade rule says "no focus" too, so that only the
// program could undo the shade.
const RuleCase ruleCases[] = {
    {"Maximized",
     "<maximized>yes</maximized>",
     {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"},
     Held::Sized},
    {"Fullscreen", "<fullscreen>yes</fullscreen>", {"_NET_WM_STATE_FULLSCREEN"}, Held::Sized},
    {"Shade", "<shade>yes</shade><focus>no</focus>", {"_NET_WM_STATE_SHADED"}, Held::Shaded},
    {"Iconic", "<iconic>yes</iconic>", {"_NET_WM_STATE_HIDDEN"}, Held::Minimised},
};

bool HasStates(const XConnection& x, Window w, const std::vector<const char*>& states) {
    const auto held = x.CardinalProperty(w, "_NET_WM_STATE", "ATOM");
    if (!held) return false;
    for (const char* state : states)
        if (std::find(held->begin(), held->end(), static_cast<long>(x.AtomOf(state))) ==
            held->end())
            return false;
    return true;
}

bool Viewable(const XConnection& x, Window w) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(x.Get(), w, &attributes) && attributes.map_state == IsViewable;
}

// What the user sees of the window in that state: a maximised or full
// screen client far larger than designed, a shaded frame no taller than its
// title bar, or nothing at all.
bool LooksHeld(const XConnection& x, Window w, const RuleCase& c) {
    switch (c.Looks) {
        case Held::Shaded:
            return x.OuterRect(w).Height < DesignedHeight / 4;
        case Held::Minimised:
            return !Viewable(x, w);
        case Held::Sized:
            break;
    }
    const Rect client = x.ClientRect(w);
    return client.Width > DesignedWidth && client.Height > DesignedHeight;
}

// The managed window titled Form1, viewable or not (_NET_CLIENT_LIST).
Window ManagedForm1(const XConnection& x) {
    Window found = None;
    WaitUntil(
        [&] {
            const auto clients = x.CardinalProperty(x.Root(), "_NET_CLIENT_LIST", "WINDOW");
            for (long client : clients.value_or(std::vector<long>{}))
                if (x.TextProperty(static_cast<Window>(client), "WM_NAME") == "Form1")
                    found = static_cast<Window>(client);
            return found != None;
        },
        StartTimeout, milliseconds(20));
    return found;
}

class OpenboxRule : public ::testing::TestWithParam<RuleCase> {};

// The rule's state holds (nothing of the program's undoes it while it
// settles in), and once the user leaves it the window is where and as large
// as designed, as `xclock -geometry 615x582+192+107` is, with the chart.
TEST_P(OpenboxRule, KeepsTheStateAndLeavesItForTheDesignedGeometry) {
    const RuleCase& c = GetParam();
    ServerOptions server;
    server.OpenboxRule = c.Rule;
    Session session(Manager::Openbox, ProgramPath(), server);
    XConnection& x = session.X();
    const Window w = ManagedForm1(x);
    ASSERT_NE(w, None) << "openbox manages no window titled Form1; stderr:\n"
                       << session.Program().Stderr();
    ASSERT_TRUE(
        WaitUntil([&] { return HasStates(x, w, c.States) && LooksHeld(x, w, c); }, PaintTimeout))
        << "the rule's state did not come: frame window " << x.OuterRect(w) << ", client "
        << x.ClientRect(w);
    // Long enough for the frame widths, the first paint and anything the
    // program does about them.
    SleepFor(milliseconds(1500));
    EXPECT_TRUE(HasStates(x, w, c.States)) << "the state was undone";
    EXPECT_TRUE(LooksHeld(x, w, c))
        << "frame window " << x.OuterRect(w) << ", client " << x.ClientRect(w);
    if (c.Looks == Held::Sized) {
        EXPECT_TRUE(session.ShowsChart(std::string(c.Name) + "-held"));
    }

    if (c.Looks == Held::Minimised) {
        // As a taskbar brings a minimised window back.
        const long data[5] = {2, CurrentTime, 0, 0, 0};
        x.SendClientMessage(x.Root(), w, x.AtomOf("_NET_ACTIVE_WINDOW"), 32, data);
    } else {
        long data[5] = {0, 0, 0, 2, 0};  // remove, as a pager acting for the user
        for (size_t i = 0; i < c.States.size(); ++i)
            data[1 + i] = static_cast<long>(x.AtomOf(c.States[i]));
        x.SendClientMessage(x.Root(), w, x.AtomOf("_NET_WM_STATE"), 32, data);
    }
    EXPECT_TRUE(
        WaitUntil([&] { return Viewable(x, w) && x.FrameRect(w) == Designed; }, PaintTimeout))
        << "frame " << x.FrameRect(w) << ", client " << x.ClientRect(w);
    EXPECT_TRUE(session.ShowsChart(std::string(c.Name) + "-left"));
    EXPECT_EQ(session.Program().Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Rules, OpenboxRule, ::testing::ValuesIn(ruleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) {
                             return std::string(info.param.Name);
                         });

// --- the manager replaced under the running window -------------------------------

class ManagerSwap : public ::testing::TestWithParam<Manager> {};

// openbox dies and another manager (or none) takes over the window: as
// Win32 does when a window's frame changes, the window keeps its rectangle,
// frame included: (192,107) and 615 x 582 again in the new frame, or as the
// bare window where nobody frames it.
TEST_P(ManagerSwap, KeepsTheWindowRectangleInTheNewFrame) {
    const Manager next = GetParam();
    Session session(Manager::Openbox);
    ASSERT_TRUE(session.Started());
    XConnection& x = session.X();
    const Window w = session.MainWindow();
    ASSERT_EQ(x.FrameRect(w), Designed);

    session.Display().ReplaceManager(next);
    // Without a manager the old one's _NET_FRAME_EXTENTS stay on the window,
    // stale: the window itself is what the user sees.
    const auto seen = [&] { return next == Manager::Unmanaged ? x.OuterRect(w) : x.FrameRect(w); };
    EXPECT_TRUE(WaitUntil([&] { return seen() == Designed; }, PaintTimeout))
        << "under " << ManagerName(next) << ": " << seen() << ", client " << x.ClientRect(w);
    EXPECT_TRUE(session.ShowsChart("after-swap"));
    EXPECT_EQ(session.Program().Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(To, ManagerSwap,
                         ::testing::Values(Manager::Unmanaged, Manager::Xfwm4, Manager::Fluxbox,
                                           Manager::Awesome),
                         ManagerParamName);

// --- Alt+F4 ----------------------------------------------------------------------

class AltF4 : public ::testing::TestWithParam<Manager> {};

// With no manager, under twm's default configuration and under i3 without a
// binding for it, the key reaches the window, which closes itself as a Win32
// window does; openbox takes the key and asks the window to close.
TEST_P(AltF4, ClosesTheWindowAndExitsZero) {
    Session session(GetParam());
    ASSERT_TRUE(session.Started());
    const Window w = session.MainWindow();
    const std::string display = session.Display().Name();
    // twm gives the keyboard to the window under the pointer.
    const std::vector<std::vector<std::string>> user = {
        {"xdotool", "mousemove", "--window", std::to_string(w), "300", "300"},
        {"xdotool", "key", "alt+F4"}};
    for (const auto& command : user) {
        ChildProcess xdotool(command, display);
        const auto status = xdotool.WaitFor(ExitTimeout);
        ASSERT_TRUE(status && status->Exited && status->Code == 0)
            << command[1] << ": " << xdotool.Stderr();
    }
    EXPECT_TRUE(EndsWithExitZero(session.Program(), "Alt+F4"));
    EXPECT_EQ(session.Program().Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Desktops, AltF4,
                         ::testing::Values(Manager::Unmanaged, Manager::Twm, Manager::I3Floating,
                                           Manager::Openbox),
                         ManagerParamName);

}  // namespace
}  // namespace e2e
