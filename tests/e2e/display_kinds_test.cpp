// The program on X servers of other kinds than the suite's usual 24-bit one:
// every depth and default visual class Xvfb offers, a server without
// MIT-SHM, and screens with no TrueColor visual (a grey Xephyr, and Xvfb
// seen through a filter that hides visuals). The picture is judged through the window's own visual
// and colormap, so a wrong pixel format or an unset colormap shows as a wrong colour, and it must
// match the chart to within the visual's colour steps.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>

#include "Session.h"

namespace e2e {
namespace {

struct DisplayCase {
    const char* Name;
    int Depth;
    std::vector<std::string> Arguments;
    int VisualDepth;  // of the TrueColor visual the window must be on
};

void PrintTo(const DisplayCase& c, std::ostream* out) {
    *out << c.Name;
}

int ChannelBits(unsigned long mask) {
    int bits = 0;
    for (; mask != 0; mask &= mask - 1) ++bits;
    return bits;
}

// How far a channel may stray from the reference: half a step of the
// visual's coarsest channel, and a unit for rounding; nothing at 8 bits and
// more.
int Tolerance(const Visual& visual) {
    const int bits = std::min({ChannelBits(visual.red_mask), ChannelBits(visual.green_mask),
                               ChannelBits(visual.blue_mask)});
    if (bits == 0 || bits >= 8) return 0;  // no masks: not TrueColor, judged apart
    return static_cast<int>(std::ceil(255.0 / ((1 << bits) - 1) / 2)) + 1;
}

// Waits until the main window's client area shows what `expected` makes of
// the chart (at the client's size) to within `tolerance` a channel; saves the
// pictures when it does not.
::testing::AssertionResult ShowsWithin(Session& session, Window w, int tolerance,
                                       Image (*expected)(int width, int height)) {
    XConnection& x = session.X();
    Image actual, wanted;
    ImageDiff diff;
    auto close = [&] { return diff.SameSize && diff.MaxChannelDelta <= tolerance; };
    WaitUntil(
        [&] {
            const Rect client = x.ClientRect(w);
            actual = x.Capture(w);
            wanted = expected(client.Width, client.Height);
            diff = Compare(actual, wanted);
            return close();
        },
        PaintTimeout, milliseconds(20));
    if (close()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "not the chart within " << tolerance << " a channel: " << diff
           << " (pictures: " << SaveForInspection(TestTag(), actual, wanted) << "-*.png)";
}

// The visual of the program's main window, once it is up.
::testing::AssertionResult MainWindowVisual(Session& session, Window& w,
                                            XWindowAttributes& attributes) {
    w = session.MainWindow();
    if (w == None)
        return ::testing::AssertionFailure() << "no window titled Form1; stderr:\n"
                                             << session.Program().Stderr();
    if (!XGetWindowAttributes(session.X().Get(), w, &attributes))
        return ::testing::AssertionFailure() << "the window went";
    return ::testing::AssertionSuccess();
}

// Closed as a manager would close it: exit 0, and not a word on stderr.
void ClosesQuietly(Session& session, Window w) {
    session.X().RequestClose(w, false);
    EXPECT_TRUE(EndsWithExitZero(session.Program(), "WM_DELETE_WINDOW"));
    EXPECT_EQ(session.Program().Stderr(), "");
}

class EveryVisual : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(EveryVisual, ShowsTheChartWithinItsColourStepsAndEndsQuietly) {
    const DisplayCase& c = GetParam();
    Session session(Manager::Unmanaged, ProgramPath(), ServerOptions{c.Depth, c.Arguments});
    Window w = None;
    XWindowAttributes attributes{};
    ASSERT_TRUE(MainWindowVisual(session, w, attributes));
    EXPECT_EQ(attributes.visual->c_class, TrueColor) << "the window is not on a TrueColor visual";
    EXPECT_EQ(attributes.depth, c.VisualDepth);
    EXPECT_TRUE(ShowsWithin(session, w, Tolerance(*attributes.visual), ExpectedClient));
    ClosesQuietly(session, w);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EveryVisual,
    ::testing::Values(DisplayCase{"TrueColor15", 15, {}, 15},
                      DisplayCase{"TrueColor16", 16, {}, 16},
                      DisplayCase{"TrueColor24", 24, {}, 24},
                      DisplayCase{"TrueColor30", 30, {}, 30},
                      DisplayCase{"TrueColor8", 8, {"-cc", "4"}, 8},
                      // Depth 8 defaults to PseudoColor; the server also offers an 8-bit
                      // TrueColor visual, which must be taken instead.
                      DisplayCase{"PseudoColor8Default", 8, {}, 8},
                      DisplayCase{"StaticGray8Default", 8, {"-cc", "0"}, 8},
                      DisplayCase{"GrayScale8Default", 8, {"-cc", "1"}, 8},
                      DisplayCase{"StaticColor8Default", 8, {"-cc", "2"}, 8},
                      DisplayCase{"DirectColor24Default", 24, {"-cc", "5"}, 24},
                      // Without MIT-SHM every picture goes by XPutImage, converted where
                      // the visual is not a DIB's.
                      DisplayCase{"NoMitShm24", 24, {"-extension", "MIT-SHM"}, 24},
                      DisplayCase{"NoMitShm16", 16, {"-extension", "MIT-SHM"}, 16},
                      DisplayCase{"NoMitShmPseudoColor8Default", 8, {"-extension", "MIT-SHM"}, 8}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return info.param.Name; });

// A screen with no TrueColor visual to take: Xephyr's grey one offers
// GrayScale and StaticGray at depth 8, beside ARGB visuals (whose pixels a
// compositing manager would show transparent). The program draws through a
// grey ramp of its own, every colour as its brightness.
TEST(GrayScaleScreen, ShowsTheChartInGreys) {
    ServerOptions nested(8, {"-grayscale"});
    nested.Nested = true;
    Session session(Manager::Unmanaged, ProgramPath(), nested);
    Window w = None;
    XWindowAttributes attributes{};
    ASSERT_TRUE(MainWindowVisual(session, w, attributes));
    EXPECT_EQ(attributes.visual->c_class, GrayScale);
    // Half a step of a ramp of sixteen greys (the fewest the program takes),
    // and a unit or two for the weights of brightness.
    EXPECT_TRUE(ShowsWithin(session, w, 10, [](int width, int height) {
        Image greys = ExpectedClient(width, height);
        for (uint32_t& p : greys.Pixels)
            p = ((p >> 16) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114 + 500) / 1000 *
                0x010101;
        return greys;
    }));
    ClosesQuietly(session, w);
}

// A screen whose only colour visual is PseudoColor (the 8-bit server seen
// through a filter that hides its TrueColor and DirectColor visuals): the
// program maps its pictures onto a colour cube in the default colormap.
TEST(PseudoColorScreen, ShowsTheChartThroughAColourCube) {
    ServerOptions filtered(8);
    filtered.KeepVisualClasses = {PseudoColor, GrayScale, StaticGray};
    Session session(Manager::Unmanaged, ProgramPath(), filtered);
    Window w = None;
    XWindowAttributes attributes{};
    ASSERT_TRUE(MainWindowVisual(session, w, attributes));
    EXPECT_EQ(attributes.visual->c_class, PseudoColor);
    // Half a step of a cube of four levels a primary (the fewest the program
    // takes), and a unit for rounding.
    EXPECT_TRUE(ShowsWithin(session, w, 44, ExpectedClient));
    ClosesQuietly(session, w);
}

struct RefusalCase {
    const char* Name;
    int Depth;
    std::vector<std::string> Arguments;
    int Kept;            // the one visual class the program is shown
    const char* Visual;  // as the message must name it
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.Name;
}

class NoVisualToDrawOn : public ::testing::TestWithParam<RefusalCase> {};

// Where no visual can show the picture, the program says so once, naming the
// visual and the display, opens no window and ends with a non-zero code.
TEST_P(NoVisualToDrawOn, IsRefusedInOneMessageAndExitsNonZero) {
    const RefusalCase& c = GetParam();
    ServerOptions filtered(c.Depth, c.Arguments);
    filtered.KeepVisualClasses = {c.Kept};
    VirtualDisplay display(Manager::Unmanaged, filtered);
    ChildProcess program({ProgramPath()}, display.ClientName());
    const auto status = program.WaitFor(ExitTimeout);
    ASSERT_TRUE(status.has_value()) << "still running on a display it cannot draw on";
    EXPECT_TRUE(status->Exited) << status->Describe();
    EXPECT_NE(status->Code, 0) << "a picture it cannot show reported as success";

    const std::string err = program.Stderr();
    EXPECT_NE(err.find(c.Visual), std::string::npos) << "stderr: \"" << err << "\"";
    EXPECT_NE(err.find("\"" + display.ClientName() + "\""), std::string::npos)
        << "the display is not named: \"" << err << "\"";
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "stderr: \"" << err << "\"";
    XConnection x(display.Name());
    EXPECT_TRUE(x.FindByTitle("Form1").empty()) << "a window opened nonetheless";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoVisualToDrawOn,
    ::testing::Values(
        RefusalCase{"StaticGrayAlone", 8, {"-cc", "0"}, StaticGray, "StaticGray, depth 8"},
        RefusalCase{"StaticColorAlone", 8, {"-cc", "2"}, StaticColor, "StaticColor, depth 8"},
        RefusalCase{"DirectColorAlone", 24, {"-cc", "5"}, DirectColor, "DirectColor, depth 24"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.Name; });

// The error dialog is a window of the program too: on a PseudoColor screen it
// must be on the same TrueColor visual, in its own colours, not black and white.
TEST(ErrorDialog, OnAnEightBitPseudoColorScreenShowsItsColours) {
    Session session(Manager::Unmanaged, BAD_FORM_WRONG_TYPE, ServerOptions{8, {}});
    XConnection& x = session.X();
    std::vector<Window> dialogs;
    WaitUntil(
        [&] {
            dialogs = x.FindByTitle("Error");
            return !dialogs.empty() || !session.Program().Running();
        },
        StartTimeout, milliseconds(10));
    ASSERT_EQ(dialogs.size(), 1u) << "no error dialog; stderr:\n" << session.Program().Stderr();
    const Window dialog = dialogs[0];
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x.Get(), dialog, &attributes));
    EXPECT_EQ(attributes.visual->c_class, TrueColor);
    const int tolerance = Tolerance(*attributes.visual);

    // The button face colour (240, 240, 240) around the text, and dark text.
    auto near = [&](uint32_t a, uint32_t b) {
        for (int shift = 0; shift <= 16; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    };
    Image picture;
    const bool drawn = WaitUntil(
        [&] {
            picture = x.Capture(dialog);
            bool text = false;
            for (uint32_t p : picture.Pixels) text = text || near(p, 0x000000);
            return near(picture.At(2, 2), 0xF0F0F0) && text;
        },
        PaintTimeout, milliseconds(20));
    EXPECT_TRUE(drawn) << "the dialog shows #" << std::hex << picture.At(2, 2)
                       << " at (2, 2), not the button face, or no dark text";

    x.PressKey(dialog, XK_Return);
    const auto status = session.Program().WaitFor(ExitTimeout);
    ASSERT_TRUE(status.has_value()) << "still running after the dialog was dismissed";
    EXPECT_NE(status->Code, 0);
}

}  // namespace
}  // namespace e2e
