// The program natively on Wayland, on headless weston and sway, watched from
// outside as a user would see it: the whole client area against the
// reference picture at the first frame and at every size the compositor
// gives (tiled, floating larger and smaller, full screen and back), the
// title and app_id, closing (the compositor's close, Alt+F4) with exit 0,
// the compositor going away with one line and exit 1, and the error dialog
// of a paint that cannot get its buffer, and the recovery after it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "Compositor.h"
#include "Reference.h"

extern char** environ;

namespace wl_e2e {
namespace {

using e2e::milliseconds;
using e2e::WaitUntil;

constexpr milliseconds PaintTimeout(10000);

std::unique_ptr<ChildProcess> StartProgram(const Compositor& c,
                                           const std::vector<std::string>& env = {},
                                           const std::string& program = RADARCHART_PROGRAM) {
    return std::make_unique<ChildProcess>(std::vector<std::string>{program},
                                          c.ClientEnvironment(env));
}

// Waits until the screen's `area` shows what a client area of its size
// must: the chart at the top left, black beyond it. Saves the pictures when
// it never does.
::testing::AssertionResult ShowsChart(Compositor& c, const Rect& area, const std::string& name) {
    const e2e::Image expected = e2e::ExpectedClient(area.Width, area.Height);
    e2e::Image seen;
    e2e::ImageDiff diff;
    const bool shown = WaitUntil(
        [&] {
            seen = Cut(c.Screenshot(), area);
            diff = e2e::Compare(seen, expected);
            return diff.Identical();
        },
        PaintTimeout, milliseconds(50));
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the client area " << area << " does not show the chart: " << diff << "; pictures at "
           << e2e::SaveForInspection(c.Name() + "-" + name, seen, expected);
}

::testing::AssertionResult EndsWith(ChildProcess& program, int code, const char* after) {
    const auto status = program.WaitFor(milliseconds(10000));
    if (!status) return ::testing::AssertionFailure() << "still running after " << after;
    if (!status->Exited || status->Code != code)
        return ::testing::AssertionFailure() << after << ": " << status->Describe() << "; stderr:\n"
                                             << program.Stderr();
    return ::testing::AssertionSuccess();
}

std::string Describe(const std::vector<Sway::View>& views) {
    std::ostringstream out;
    for (const Sway::View& v : views)
        out << "[" << v.Title << " pid " << v.Pid << (v.Floating ? " floating " : " tiled ")
            << v.Content << "] ";
    return out.str();
}

std::string Lines(const std::string& text) {
    return std::to_string(std::count(text.begin(), text.end(), '\n'));
}

// --- sway: the compositor draws the frame (xdg-decoration), tiles, and takes
// commands ---------------------------------------------------------------------

class SwayTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sway_.Started()) << sway_.Process().Stderr(); }

    // The main window's client area once sway shows it.
    std::optional<Rect> MainWindow(milliseconds timeout = PaintTimeout) {
        std::optional<Rect> rect;
        WaitUntil(
            [&] {
                rect = sway_.WindowRect("radarchart", "Form1");
                return rect.has_value();
            },
            timeout, milliseconds(20));
        return rect;
    }
    // Waits until the main window's client area is width x height, all on
    // the output where it fits there (sway moves a window in a transaction
    // of its own: the tree may show the new size at the old place first).
    std::optional<Rect> MainWindowAt(int width, int height) {
        std::optional<Rect> rect;
        const bool fits = width <= OutputWidth && height <= OutputHeight;
        const bool reached = WaitUntil(
            [&] {
                rect = sway_.WindowRect("radarchart", "Form1");
                return rect && rect->Width == width && rect->Height == height &&
                       (!fits || (rect->X >= 0 && rect->Y >= 0 && rect->X + width <= OutputWidth &&
                                  rect->Y + height <= OutputHeight));
            },
            PaintTimeout, milliseconds(20));
        if (!reached) return std::nullopt;
        return rect;
    }
    // Floats the main window and waits until it shows the chart at its
    // floating size. sway takes a floating client's commit of a new size for
    // a resize of the client's own, and that undoes a size set while the
    // commit answering the float is still to come.
    ::testing::AssertionResult FloatMainWindow(const std::string& name) {
        if (!sway_.Command("[title=Form1] floating enable"))
            return ::testing::AssertionFailure() << "sway refused to float the window";
        // sway moves the floating window in a transaction of its own: the
        // place is read again with each look.
        std::optional<Rect> rect;
        e2e::Image seen, expected;
        e2e::ImageDiff diff;
        const bool shown = WaitUntil(
            [&] {
                rect.reset();
                for (const Sway::View& v : sway_.Views())
                    if (v.AppId == "radarchart" && v.Title == "Form1" && v.Floating)
                        rect = v.Content;
                if (!rect) return false;
                expected = e2e::ExpectedClient(rect->Width, rect->Height);
                seen = Cut(sway_.Screenshot(), *rect);
                diff = e2e::Compare(seen, expected);
                return diff.Identical();
            },
            PaintTimeout, milliseconds(50));
        if (shown) return ::testing::AssertionSuccess();
        if (!rect) return ::testing::AssertionFailure() << "the window never floats";
        return ::testing::AssertionFailure()
               << "the floating client area " << *rect << " does not show the chart: " << diff
               << "; pictures at " << e2e::SaveForInspection("sway-" + name, seen, expected);
    }
    std::vector<Sway::View> Dialogs(int pid) {
        std::vector<Sway::View> dialogs;
        for (const Sway::View& v : sway_.Views())
            if (v.Pid == pid && v.Title != "Form1") dialogs.push_back(v);
        return dialogs;
    }

    Sway sway_;
};

struct ChoiceCase {
    const char* Label;
    std::vector<std::string> Environment;
};

class SwayDriverChoice : public SwayTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Tiled, the window takes the whole output: all of it is the client area,
// chart at the top left and black beyond. Its title is the caption and its
// app_id the desktop entry's name. Either with no X display at all (the
// default choice) or with RADARCHART_DRIVER=wayland beside a DISPLAY. Only
// the Wayland driver's module is loaded, and no X library.
TEST_P(SwayDriverChoice, TiledFirstPictureIsTheWholeChartOnBlack) {
    auto program = StartProgram(sway_, GetParam().Environment);
    const auto rect = MainWindow();
    ASSERT_TRUE(rect) << "no toplevel titled Form1 with app_id radarchart; stderr:\n"
                      << program->Stderr();
    EXPECT_EQ(rect->Width, OutputWidth);
    EXPECT_EQ(rect->Height, OutputHeight);
    EXPECT_TRUE(ShowsChart(sway_, *rect, std::string("tiled-") + GetParam().Label));
    EXPECT_EQ(program->Stderr(), "");
    std::ifstream file("/proc/" + std::to_string(program->Pid()) + "/maps");
    const std::string maps(std::istreambuf_iterator<char>(file), {});
    EXPECT_NE(maps.find("/radarchart-drivers/wayland.so"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("/radarchart-drivers/x11.so"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libX11"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libxcb"), std::string::npos) << maps;
}

INSTANTIATE_TEST_SUITE_P(Environments, SwayDriverChoice,
                         ::testing::Values(ChoiceCase{"NoXDisplay", {}},
                                           ChoiceCase{
                                               "ChosenBesideADisplay",
                                               {"DISPLAY=:4321", "RADARCHART_DRIVER=wayland"}}),
                         [](const auto& info) { return std::string(info.param.Label); });

// Every size sway gives is final and shows the whole picture: floating
// larger and smaller than the design, full screen, and back to floating.
TEST_F(SwayTest, EverySizeTheCompositorGivesShowsTheChartOnBlack) {
    auto program = StartProgram(sway_);
    const auto tiled = MainWindow();
    ASSERT_TRUE(tiled) << program->Stderr();
    // The tiled size committed first: a later commit of it would size the
    // floating window.
    ASSERT_TRUE(ShowsChart(sway_, *tiled, "tiled"));
    ASSERT_TRUE(FloatMainWindow("floating"));
    struct Step {
        const char* Name;
        const char* Command;
        int Width, Height;
    };
    const Step steps[] = {
        {"larger", "[app_id=radarchart] resize set 900 700, move absolute position 0 0", 900, 700},
        {"smaller", "[app_id=radarchart] resize set 400 300, move absolute position 0 0", 400, 300},
        {"designed", "[app_id=radarchart] resize set 615 582, move absolute position 0 0", 615,
         582},
        {"fullscreen", "[app_id=radarchart] fullscreen enable", OutputWidth, OutputHeight},
        {"back", "[app_id=radarchart] fullscreen disable", 615, 582},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        ASSERT_TRUE(sway_.Command(step.Command)) << step.Command;
        const auto rect = MainWindowAt(step.Width, step.Height);
        ASSERT_TRUE(rect) << "never " << step.Width << "x" << step.Height;
        EXPECT_TRUE(ShowsChart(sway_, *rect, step.Name));
    }
    ASSERT_TRUE(program->Running()) << program->Stderr();
    EXPECT_EQ(program->Stderr(), "");
}

// The compositor's close and Alt+F4 both end in WM_CLOSE and exit 0.
TEST_F(SwayTest, CompositorCloseEndsWithExitZero) {
    auto program = StartProgram(sway_);
    const auto rect = MainWindow();
    ASSERT_TRUE(rect) << program->Stderr();
    ASSERT_TRUE(ShowsChart(sway_, *rect, "before-close"));
    ASSERT_TRUE(sway_.Command("[app_id=radarchart] kill"));
    EXPECT_TRUE(EndsWith(*program, 0, "the compositor's close"));
}

TEST_F(SwayTest, AltF4EndsWithExitZero) {
    auto program = StartProgram(sway_);
    const auto rect = MainWindow();
    ASSERT_TRUE(rect) << program->Stderr();
    ASSERT_TRUE(ShowsChart(sway_, *rect, "before-alt-f4"));
    ASSERT_TRUE(sway_.Command("[app_id=radarchart] focus"));
    auto typing = sway_.StartTyping({"-s", "300", "-M", "alt", "-k", "F4", "-m", "alt"});
    EXPECT_TRUE(EndsWith(*program, 0, "Alt+F4"));
    typing->WaitFor(milliseconds(5000));
}

TEST_F(SwayTest, CompositorGoneEndsWithOneLineNamingItAndExitOne) {
    auto program = StartProgram(sway_);
    const auto rect = MainWindow();
    ASSERT_TRUE(rect) << program->Stderr();
    ASSERT_TRUE(ShowsChart(sway_, *rect, "before-kill"));
    sway_.Kill();
    ASSERT_TRUE(EndsWith(*program, 1, "the compositor was killed"));
    const std::string err = program->Stderr();
    EXPECT_EQ(Lines(err), "1") << err;
    EXPECT_NE(err.find(sway_.Socket()), std::string::npos) << err;
}

// A size whose off-screen buffer cannot be had (the layer's pixel limit,
// set for this variant of the program): the paint fails, the error shows in
// a dialog of its own over the form, with the text and an OK button; the
// size given back and the dialog dismissed with Return, the whole client
// area shows the chart by itself.
TEST_F(SwayTest, ImpossibleSizeShowsTheErrorDialogAndRecovers) {
    // 1600 x 1200 (tiled) is 7.7 MB of pixels; 2000 x 1500 is 12 MB.
    auto program =
        StartProgram(sway_, {"RADARCHART_WIN32_PIXEL_LIMIT=8000000"}, PIXEL_LIMITED_PROGRAM);
    const auto tiled = MainWindow();
    ASSERT_TRUE(tiled) << program->Stderr();
    ASSERT_TRUE(ShowsChart(sway_, *tiled, "before-impossible"));

    ASSERT_TRUE(FloatMainWindow("floating"));
    ASSERT_TRUE(sway_.Command("[title=Form1] resize set 2000 1500, move absolute position 0 0"));
    ASSERT_TRUE(MainWindowAt(2000, 1500));
    std::vector<Sway::View> dialogs;
    ASSERT_TRUE(WaitUntil(
        [&] {
            dialogs = Dialogs(program->Pid());
            return !dialogs.empty();
        },
        PaintTimeout, milliseconds(20)))
        << "no error dialog; the program "
        << (program->Running() ? std::string("runs") : program->LastStatus()->Describe())
        << "; stderr:\n"
        << program->Stderr() << "\nsway's views: " << Describe(sway_.Views()) << "\nsway said:\n"
        << sway_.Process().Stderr();
    EXPECT_NE(program->Stderr(), "") << "the error was not written to stderr";
    ASSERT_EQ(dialogs.size(), 1u);
    const Sway::View dialog = dialogs[0];
    EXPECT_EQ(dialog.AppId, "radarchart");
    // Parented to the form, sway floats it over it rather than tiling it.
    EXPECT_TRUE(dialog.Floating);
    const Rect d = dialog.Content;
    EXPECT_TRUE(d.X >= 0 && d.Y >= 0 && d.X + d.Width <= OutputWidth &&
                d.Y + d.Height <= OutputHeight)
        << "the dialog at " << d << " is off the output";
    // Its picture: the button face all round, text in the window-text
    // colour, and the OK button's highlight.
    const e2e::Image picture = Cut(sway_.Screenshot(), d);
    auto rgb = [](COLORREF c) {
        return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    };
    const uint32_t face = rgb(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(picture.At(2, 2), face);
    EXPECT_EQ(picture.At(d.Width - 3, d.Height - 3), face);
    const long text = std::count(picture.Pixels.begin(), picture.Pixels.end(),
                                 rgb(GetSysColor(COLOR_WINDOWTEXT)));
    const long button = std::count(picture.Pixels.begin(), picture.Pixels.end(),
                                   rgb(GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_GT(text, 20) << "no text in the dialog; "
                        << e2e::SaveForInspection("sway-dialog", picture, picture);
    EXPECT_GT(button, 80 * 20) << "no OK button in the dialog";

    // The user gives the size back, then dismisses what is shown (Return,
    // on the dialog sway has focused) until nothing is.
    ASSERT_TRUE(sway_.Command("[title=Form1] resize set 700 600, move absolute position 0 0"));
    const auto back = MainWindowAt(700, 600);
    ASSERT_TRUE(back);
    for (int round = 0; round < 5 && !Dialogs(program->Pid()).empty(); ++round) {
        auto typing = sway_.StartTyping({"-s", "300", "-k", "Return"});
        WaitUntil([&] { return Dialogs(program->Pid()).empty(); }, milliseconds(3000),
                  milliseconds(20));
        typing->WaitFor(milliseconds(5000));
    }
    EXPECT_TRUE(Dialogs(program->Pid()).empty()) << "the error dialog does not go away";
    EXPECT_TRUE(ShowsChart(sway_, *back, "after-impossible"));
    ASSERT_TRUE(sway_.Command("[title=Form1] kill"));
    EXPECT_TRUE(EndsWith(*program, 0, "the close after the recovery"));
}

// --- weston: no xdg-decoration, so the frame is libdecor's ---------------------

// The decorated window is the designed 615 x 582: libdecor's title bar above
// a client area that shows the whole chart.
TEST(Weston, OwnFrameMakesTheDesignedSizeAndTheClientShowsTheChart) {
    Weston weston;
    ASSERT_TRUE(weston.Started()) << weston.Process().Stderr();
    auto program = StartProgram(weston);
    // weston says nowhere where it put the window: the chart's top is
    // looked for, then the client area's edges measured from it.
    std::optional<Rect> top;
    e2e::Image shot;
    ASSERT_TRUE(WaitUntil(
        [&] {
            shot = weston.Screenshot();
            top = FindClient(shot, e2e::DesignedWidth, 400);
            return top.has_value();
        },
        PaintTimeout, milliseconds(50)))
        << "no chart on screen; stderr:\n"
        << program->Stderr() << "\n"
        << e2e::SaveForInspection("weston-first", shot, shot);
    // Down the left edge, black to the client area's bottom (the chart never
    // reaches x = 2); the row above the client area is the title bar's.
    int height = 0;
    while (top->Y + height < shot.Height && shot.At(top->X + 2, top->Y + height) == 0) ++height;
    const uint32_t bar = shot.At(top->X + 2, top->Y - 1);
    int barHeight = 0;
    while (top->Y - barHeight - 1 >= 0 && shot.At(top->X + 2, top->Y - barHeight - 1) == bar)
        ++barHeight;
    EXPECT_GT(barHeight, 10) << "no title bar above the client area";
    EXPECT_EQ(height + barHeight, e2e::DesignedHeight)
        << "client " << height << " high under a title bar " << barHeight << " high";
    // The client area is exactly the designed width: left and right of it is frame.
    EXPECT_NE(shot.At(top->X - 1, top->Y + 2), 0u);
    EXPECT_NE(shot.At(top->X + e2e::DesignedWidth, top->Y + 2), 0u);
    EXPECT_TRUE(ShowsChart(weston, Rect{top->X, top->Y, e2e::DesignedWidth, height}, "libdecor"));
    EXPECT_EQ(program->Stderr(), "");
}

TEST(Weston, CompositorGoneEndsWithOneLineNamingItAndExitOne) {
    Weston weston;
    ASSERT_TRUE(weston.Started()) << weston.Process().Stderr();
    auto program = StartProgram(weston);
    ASSERT_TRUE(WaitUntil([&] { return FindClient(weston.Screenshot(), 615, 400).has_value(); },
                          PaintTimeout, milliseconds(50)))
        << program->Stderr();
    weston.Kill();
    ASSERT_TRUE(EndsWith(*program, 1, "the compositor was killed"));
    const std::string err = program->Stderr();
    EXPECT_EQ(Lines(err), "1") << err;
    EXPECT_NE(err.find(weston.Socket()), std::string::npos) << err;
}

}  // namespace
}  // namespace wl_e2e

namespace wl_e2e {
namespace {

// Chosen by name, a Wayland driver with no compositor to reach says so and
// ends the program with exit 1, although an X display is named: no quiet
// fall-back to another driver.
TEST(ChosenWayland, WithoutACompositorSaysSoAndExitsWithOne) {
    char dir[] = "/tmp/radarchart-no-compositor-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("XDG_RUNTIME_DIR=" + std::string(dir));
    env.push_back("WAYLAND_DISPLAY=wayland-nobody-here");
    env.push_back("DISPLAY=:4321");
    env.push_back("RADARCHART_DRIVER=wayland");
    ChildProcess program({RADARCHART_PROGRAM}, env);
    EXPECT_TRUE(EndsWith(program, 1, "a chosen driver that cannot open"));
    const std::string err = program.Stderr();
    rmdir(dir);
    EXPECT_EQ(Lines(err), "1") << err;
    EXPECT_NE(err.find("cannot connect to the Wayland compositor at wayland-nobody-here"),
              std::string::npos)
        << err;
}

}  // namespace
}  // namespace wl_e2e
