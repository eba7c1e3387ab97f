// The program natively on Wayland, on headless weston and sway, watched from
// outside as a user would see it: the whole client area against the
// reference picture at the first frame and at every size the compositor
// gives (tiled, floating larger and smaller, full screen and back), the
// title and app_id, closing (the compositor's close, Alt+F4) with exit 0,
// the compositor going away with one line and exit 1, and the error dialog
// of a paint that cannot get its buffer, and the recovery after it. On
// weston and mutter nested in an X server, whose seat a test drives:
// libdecor's frame at the first frame, the sizes its frame gives (resized by
// its corner larger and smaller, maximised and back), its close button and
// Alt+F4 with exit 0, the compositor going away with one line and exit 1, and
// the cursor over the client area and the frame.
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
    // sway draws the frame and nothing was typed: neither is loaded.
    EXPECT_EQ(maps.find("libdecor"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libxkbcommon"), std::string::npos) << maps;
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

// A window in libdecor's frame as the picture shows it.
struct Decorated {
    Rect Client;
    int BarHeight = 0;
    uint32_t Bar = 0;  // the title bar's colour
};

// Looks for the chart's top (no compositor here says where it put a
// window), then measures from it: down the left edge, black to the client
// area's bottom (the chart never reaches x = 2); the rows above the client
// area of the colour just above it are the title bar. None until the frame
// shows above the client area: under load, one picture of weston's (in some
// 250 runs) had the chart in place and only the background above it.
std::optional<Decorated> FindDecorated(const e2e::Image& shot) {
    const auto top = FindClient(shot, e2e::DesignedWidth, 400);
    if (!top || top->Y == 0) return std::nullopt;
    Decorated d;
    d.Client = Rect{top->X, top->Y, e2e::DesignedWidth, 0};
    const int x = top->X + 2;
    while (top->Y + d.Client.Height < shot.Height && shot.At(x, top->Y + d.Client.Height) == 0)
        ++d.Client.Height;
    d.Bar = shot.At(x, top->Y - 1);
    while (top->Y - d.BarHeight - 1 >= 0 && shot.At(x, top->Y - d.BarHeight - 1) == d.Bar)
        ++d.BarHeight;
    if (d.BarHeight == top->Y) return std::nullopt;  // the output's background up to its top
    return d;
}

// The decorated window is the designed 615 x 582: libdecor's title bar above
// a client area that shows the whole chart.
::testing::AssertionResult DesignedSizeInLibdecorsFrame(Compositor& c, ChildProcess& program) {
    std::optional<Decorated> d;
    e2e::Image shot;
    if (!WaitUntil(
            [&] {
                shot = c.Screenshot();
                d = FindDecorated(shot);
                return d.has_value();
            },
            PaintTimeout, milliseconds(50)))
        return ::testing::AssertionFailure()
               << "no chart on screen; stderr:\n"
               << program.Stderr() << "\n"
               << e2e::SaveForInspection(c.Name() + "-first", shot, shot);
    if (d->BarHeight <= 10)
        return ::testing::AssertionFailure() << "no title bar above the client area";
    if (d->Client.Height + d->BarHeight != e2e::DesignedHeight)
        return ::testing::AssertionFailure()
               << "client " << d->Client.Height << " high under a title bar " << d->BarHeight
               << " high";
    // The client area is exactly the designed width: left and right of it is frame.
    const Rect& r = d->Client;
    if (shot.At(r.X - 1, r.Y + 2) == 0 || shot.At(r.X + r.Width, r.Y + 2) == 0)
        return ::testing::AssertionFailure() << "the client area is not " << r.Width << " wide";
    return ShowsChart(c, r, "libdecor");
}

TEST(Weston, OwnFrameMakesTheDesignedSizeAndTheClientShowsTheChart) {
    Weston weston;
    ASSERT_TRUE(weston.Started()) << weston.Process().Stderr();
    auto program = StartProgram(weston);
    EXPECT_TRUE(DesignedSizeInLibdecorsFrame(weston, *program));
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

TEST(Weston, WithoutLibdecorEndsWithOneLineAndExitOne) {
    Weston weston;
    ASSERT_TRUE(weston.Started()) << weston.Process().Stderr();
    // In the sanitizer build the shim comes before ASan's runtime, which
    // ASan would refuse; it stands aside from nothing ASan needs.
    const char* asan = getenv("ASAN_OPTIONS");
    auto program = StartProgram(
        weston, {std::string("LD_PRELOAD=") + NO_LIBDECOR_PRELOAD,
                 std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : std::string()) +
                     "verify_asan_link_order=0"});
    ASSERT_TRUE(EndsWith(*program, 1, "starting without libdecor"));
    const std::string err = program->Stderr();
    EXPECT_EQ(Lines(err), "1") << err;
    EXPECT_NE(err.find("cannot draw the window's frame"), std::string::npos) << err;
    EXPECT_NE(err.find("libdecor"), std::string::npos) << err;
}

// --- nested in an X server: a seat, with libdecor drawing the frame ------------

struct NestedCase {
    const char* Label;
    std::unique_ptr<Nested> (*Make)();
};
void PrintTo(const NestedCase& c, std::ostream* out) {
    *out << c.Label;
}

class NestedTest : public ::testing::TestWithParam<NestedCase> {
public:
    void SetUp() override {
        compositor_ = GetParam().Make();
        ASSERT_TRUE(compositor_->Started()) << compositor_->Process().Stderr();
        // The pointer in the output's top left corner, away from where
        // windows go: the cursor is part of the picture.
        ASSERT_TRUE(compositor_->Xdotool({"mousemove", "1", "1"}));
    }

    // Starts the program and waits for its window in libdecor's frame.
    std::optional<Decorated> ShowProgram(std::unique_ptr<ChildProcess>& program,
                                         const std::vector<std::string>& env = {}) {
        program = StartProgram(*compositor_, env);
        std::optional<Decorated> d;
        WaitUntil(
            [&] {
                d = FindDecorated(compositor_->Screenshot());
                return d.has_value();
            },
            PaintTimeout, milliseconds(50));
        return d;
    }

    bool MovePointer(int x, int y) {
        return compositor_->Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
    }

    // Waits until the chart is nowhere on the output.
    ::testing::AssertionResult WindowGoes() {
        e2e::Image shot;
        if (WaitUntil(
                [&] {
                    shot = compositor_->Screenshot();
                    return shot.Width > 0 && !FindClient(shot, e2e::DesignedWidth, 400);
                },
                PaintTimeout, milliseconds(50)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the window stays on the output; "
               << e2e::SaveForInspection(compositor_->Name() + "-after-close", shot, shot);
    }

    Nested* Compositor() { return compositor_.get(); }

protected:
    std::unique_ptr<Nested> compositor_;
};

TEST_P(NestedTest, FirstPictureIsTheDesignedSizeInLibdecorsFrameWithTheChart) {
    std::unique_ptr<ChildProcess> program = StartProgram(*compositor_);
    EXPECT_TRUE(DesignedSizeInLibdecorsFrame(*compositor_, *program));
    EXPECT_EQ(program->Stderr(), "");
}

// The middle of a button's mark on the title bar: libdecor's cairo plugin
// puts minimise, maximise and close at the bar's right end, close last, each
// in a square as high as the bar; `index` counts from the right (0: close,
// 1: maximise). None until the bar shows it.
std::optional<std::pair<int, int>> TitleBarButton(const e2e::Image& shot, const Decorated& d,
                                                  int index) {
    auto mark = [&](uint32_t p) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((p >> shift) & 0xFF) - int((d.Bar >> shift) & 0xFF)) > 64) return true;
        return false;
    };
    const int end = d.Client.X + d.Client.Width;
    // Runs of marked columns from the right end, one per button.
    int run = -1, right = -1, left = -1, top = shot.Height, bottom = -1;
    bool before = false;
    for (int x = end - 1; x >= std::max(0, end - d.BarHeight * 3 * (index + 1) / 2); --x) {
        int colTop = shot.Height, colBottom = -1;
        for (int y = d.Client.Y - d.BarHeight; y < d.Client.Y; ++y)
            if (mark(shot.At(x, y))) {
                colTop = std::min(colTop, y);
                colBottom = std::max(colBottom, y);
            }
        const bool marked = colBottom >= 0;
        if (marked && !before) ++run;
        if (!marked && before && run == index) break;  // the gap after it
        before = marked;
        if (marked && run == index) {
            if (right < 0) right = x;
            left = x;
            top = std::min(top, colTop);
            bottom = std::max(bottom, colBottom);
        }
    }
    if (right < 0 || right - left < 4 || bottom - top < 4) return std::nullopt;
    return std::make_pair((left + right) / 2, (top + bottom) / 2);
}

// A click on libdecor's close button ends in WM_CLOSE and exit 0, and the
// window goes.
TEST_P(NestedTest, LibdecorsCloseButtonEndsWithExitZero) {
    std::unique_ptr<ChildProcess> program;
    ASSERT_TRUE(ShowProgram(program)) << "no chart on screen; stderr:\n" << program->Stderr();
    std::optional<std::pair<int, int>> close;
    e2e::Image shot;
    ASSERT_TRUE(WaitUntil(
        [&] {
            shot = compositor_->Screenshot();
            const auto d = FindDecorated(shot);
            close = d ? TitleBarButton(shot, *d, 0) : std::nullopt;
            return close.has_value();
        },
        PaintTimeout, milliseconds(50)))
        << "no close button at the title bar's right end; "
        << e2e::SaveForInspection(compositor_->Name() + "-title-bar", shot, shot);
    ASSERT_TRUE(compositor_->Xdotool(
        {"mousemove", std::to_string(close->first), std::to_string(close->second), "click", "1"}));
    EXPECT_TRUE(EndsWith(*program, 0, "the close button"));
    EXPECT_TRUE(WindowGoes());
}

TEST_P(NestedTest, AltF4EndsWithExitZero) {
    std::unique_ptr<ChildProcess> program;
    const auto d = ShowProgram(program);
    ASSERT_TRUE(d) << "no chart on screen; stderr:\n" << program->Stderr();
    // X's keyboard focus follows the pointer (no manager): into the output.
    ASSERT_TRUE(MovePointer(d->Client.X + 20, d->Client.Y + 20));
    ASSERT_TRUE(compositor_->Xdotool({"key", "alt+F4"}));
    EXPECT_TRUE(EndsWith(*program, 0, "Alt+F4"));
    EXPECT_TRUE(WindowGoes());
}

// Over the client area the pointer shows the arrow of the user's theme at its
// size (XCURSOR_THEME, XCURSOR_SIZE; the default theme at 24 without them),
// its hotspot at the pointer: the compositor draws the cursor the client
// sets on enter, and none if it sets none. Until the client's comes, it may
// go on showing the one before (the shell's): the picture is waited for.
struct CursorCase {
    const char* Label;
    std::vector<std::string> Environment;
    const char* Theme;
    int Size;
};

TEST_P(NestedTest, PointerOverTheClientAreaShowsTheThemesArrow) {
    const CursorCase cases[] = {
        {"default", {}, "default", 24},
        {"Adwaita at 96", {"XCURSOR_THEME=Adwaita", "XCURSOR_SIZE=96"}, "Adwaita", 96},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Each on a compositor of its own: a fresh weston puts its first
        // window where all its frame shows.
        if (&c != cases) {
            compositor_.reset();
            ASSERT_NO_FATAL_FAILURE(SetUp());
        }
        const auto arrow = ThemesArrow(c.Theme, c.Size);
        ASSERT_TRUE(arrow) << "no left_ptr in the theme " << c.Theme;
        const int w = arrow->Picture.Width, h = arrow->Picture.Height;
        {
            std::unique_ptr<ChildProcess> program;
            const auto d = ShowProgram(program, c.Environment);
            ASSERT_TRUE(d) << "no chart on screen; stderr:\n" << program->Stderr();
            ASSERT_TRUE(ShowsChart(*compositor_, d->Client, "before-pointer"));
            // The cursor at the client area's bottom left corner, black in
            // the reference.
            const Rect at{d->Client.X + 16, d->Client.Y + d->Client.Height - 16 - h, w, h};
            const e2e::Image reference = e2e::ExpectedClient(d->Client.Width, d->Client.Height);
            ASSERT_TRUE(
                e2e::Compare(Cut(reference, Rect{at.X - d->Client.X, at.Y - d->Client.Y, w, h}),
                             e2e::Image(w, h))
                    .Identical());
            ASSERT_TRUE(MovePointer(at.X + arrow->HotX, at.Y + arrow->HotY));
            // The arrow's place, within a pixel of the pointer's: weston
            // shows it a pixel up and left of X's pointer, mutter at it.
            e2e::Image seen;
            e2e::ImageDiff diff;
            const bool shown = WaitUntil(
                [&] {
                    const e2e::Image shot = compositor_->Screenshot();
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const e2e::Image there =
                                Cut(shot, Rect{at.X + dx, at.Y + dy, at.Width, at.Height});
                            const e2e::ImageDiff here = e2e::Compare(there, arrow->Picture);
                            // mutter blends in GL: a step of rounding.
                            if (here.SameSize && here.MaxChannelDelta <= 2) return true;
                            if (dx == 0 && dy == 0) {
                                seen = there;
                                diff = here;
                            }
                        }
                    return false;
                },
                PaintTimeout, milliseconds(50));
            EXPECT_TRUE(shown) << "the pointer does not show the arrow: " << diff << "; "
                               << e2e::SaveForInspection(
                                      compositor_->Name() + "-cursor-" + std::to_string(c.Size),
                                      seen, arrow->Picture);
            EXPECT_TRUE(program->Running()) << program->Stderr();
            EXPECT_EQ(program->Stderr(), "");
        }
    }
}

// A cursor's pixel where the frame's cursor is looked for (the
// background's blues, shadows, black): the arrows of the themes have a light
// outline or body.
bool Light(uint32_t p) {
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 3 * 128;
}

// Over libdecor's frame the cursor is libdecor's: by the client area's left
// side its resize arrow, whose hotspot is half way down it (Adwaita's at 24:
// 9 - 10 rows of it above the pointer), where the arrow's is at its tip (2 - 3
// rows of outline above). The driver sets its arrow over its own surfaces
// only; set over the frame too, it replaces libdecor's.
TEST_P(NestedTest, OverLibdecorsFrameTheCursorIsLibdecors) {
    std::unique_ptr<ChildProcess> program;
    const auto d = ShowProgram(program);
    ASSERT_TRUE(d) << "no chart on screen; stderr:\n" << program->Stderr();
    const int px = d->Client.X - 6, py = d->Client.Y + d->Client.Height / 2;
    constexpr int Above = 40;
    const Rect box{px - 8, py - Above, 64, 2 * Above};
    ASSERT_TRUE(MovePointer(px, py));
    e2e::Image seen;
    int top = -1;
    const bool drawn = WaitUntil(
        [&] {
            seen = Cut(compositor_->Screenshot(), box);
            top = -1;
            for (int y = 0; y < box.Height && top < 0; ++y)
                for (int x = 0; x < box.Width; ++x)
                    if (Light(seen.At(x, y))) {
                        top = y;
                        break;
                    }
            return top >= 0 && top <= Above - 6;
        },
        PaintTimeout, milliseconds(50));
    EXPECT_TRUE(drawn) << (top < 0 ? std::string("no cursor")
                                   : "a cursor from " + std::to_string(Above - top) +
                                         " rows above the pointer")
                       << " over the frame's side; "
                       << e2e::SaveForInspection(compositor_->Name() + "-frame-cursor", seen, seen);
    EXPECT_TRUE(program->Running()) << program->Stderr();
}

// The client area whose top left is at (x, y), as the picture shows it: as
// wide as libdecor's title bar over it (the frame spans the window the
// compositor sized), as high as the black down its left side (the chart
// never reaches x = 2). None while no bar is there.
std::optional<Decorated> DecoratedAt(const e2e::Image& shot, int x, int y) {
    if (shot.Width == 0 || y < 1 || x + 2 >= shot.Width || y >= shot.Height) return std::nullopt;
    Decorated d;
    d.Bar = shot.At(x + 2, y - 1);
    if (d.Bar == 0) return std::nullopt;
    d.Client = Rect{x, y, 0, 0};
    while (x + d.Client.Width < shot.Width && shot.At(x + d.Client.Width, y - 1) == d.Bar)
        ++d.Client.Width;
    while (y + d.Client.Height < shot.Height && shot.At(x + 2, y + d.Client.Height) == 0)
        ++d.Client.Height;
    while (y - d.BarHeight - 1 >= 0 && shot.At(x + 2, y - d.BarHeight - 1) == d.Bar) ++d.BarHeight;
    return d;
}

// Waits until the client area at (x, y) is of a size `fits` takes and shows
// the chart at the top left and black beyond it, all of it. Saves the
// pictures when it never does.
template <typename Fits>
::testing::AssertionResult ShowsChartAt(Compositor& c, int x, int y, Fits fits,
                                        const std::string& name, Decorated* shown = nullptr) {
    std::optional<Decorated> d;
    e2e::Image shot, seen, expected;
    e2e::ImageDiff diff;
    const bool ok = WaitUntil(
        [&] {
            shot = c.Screenshot();
            d = DecoratedAt(shot, x, y);
            if (!d || !fits(d->Client)) return false;
            seen = Cut(shot, d->Client);
            expected = e2e::ExpectedClient(d->Client.Width, d->Client.Height);
            diff = e2e::Compare(seen, expected);
            return diff.Identical();
        },
        PaintTimeout, milliseconds(50));
    if (ok) {
        if (shown) *shown = *d;
        return ::testing::AssertionSuccess();
    }
    if (!d || !fits(d->Client))
        return ::testing::AssertionFailure()
               << "the client area at " << x << "," << y << " is "
               << (d ? (std::ostringstream() << d->Client).str() : std::string("not there")) << "; "
               << e2e::SaveForInspection(c.Name() + "-" + name, shot, shot);
    return ::testing::AssertionFailure()
           << "the client area " << d->Client << " does not show the chart: " << diff
           << "; pictures at " << e2e::SaveForInspection(c.Name() + "-" + name, seen, expected);
}

// Drags with the first button held from (x, y) by (dx, dy): a rest after
// the press, as a hand makes (the compositor's grab starts when the client
// asks for it; a move before that is the client's, and lost), then steps.
// Then the pointer goes to the output's top left corner, away from the
// window: the cursor is part of the picture.
bool Drag(Nested& c, int x, int y, int dx, int dy) {
    std::vector<std::string> args = {
        "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1", "sleep", "0.3"};
    constexpr int Steps = 8;
    for (int i = 1; i <= Steps; ++i)
        args.insert(args.end(), {"mousemove", std::to_string(x + dx * i / Steps),
                                 std::to_string(y + dy * i / Steps), "sleep", "0.05"});
    args.insert(args.end(), {"mouseup", "1", "mousemove", "1", "1"});
    return c.Xdotool(args);
}

// The user moves the window by libdecor's title bar to the output's top left
// (room to grow on any output), then resizes it by the frame's lower right
// corner (a press there starts the compositor's resize), larger and then
// smaller: the compositor follows the pointer, the top left stays, and at
// each size the whole client area shows the chart in its place and black
// beyond it.
TEST_P(NestedTest, ResizedByLibdecorsFrameShowsTheChartOnBlackAtEachSize) {
    std::unique_ptr<ChildProcess> program;
    const auto d = ShowProgram(program);
    ASSERT_TRUE(d) << "no chart on screen; stderr:\n" << program->Stderr();
    ASSERT_TRUE(ShowsChart(*compositor_, d->Client, "before-move"));
    const int x = 60, y = 80;
    ASSERT_TRUE(Drag(*compositor_, d->Client.X + 40, d->Client.Y - d->BarHeight / 2,
                     x - d->Client.X, y - d->Client.Y));
    Decorated now;
    ASSERT_TRUE(ShowsChartAt(
        *compositor_, x, y,
        [&](const Rect& r) { return r.Width == d->Client.Width && r.Height == d->Client.Height; },
        "moved", &now));
    struct Step {
        const char* Name;
        int Dx, Dy;
    };
    for (const Step& step : {Step{"larger", 200, 120}, Step{"smaller", -380, -300}}) {
        SCOPED_TRACE(step.Name);
        const Rect before = now.Client;
        // Just outside the client area's corner: libdecor's resize border.
        ASSERT_TRUE(
            Drag(*compositor_, x + before.Width + 4, y + before.Height + 4, step.Dx, step.Dy));
        ASSERT_TRUE(ShowsChartAt(
            *compositor_, x, y,
            [&](const Rect& r) {
                return r.Width == before.Width + step.Dx && r.Height == before.Height + step.Dy;
            },
            step.Name, &now));
    }
    EXPECT_TRUE(program->Running()) << program->Stderr();
    EXPECT_EQ(program->Stderr(), "");
}

// Waits until the window is back at the designed size in libdecor's frame,
// wherever the compositor puts it, and shows the chart.
::testing::AssertionResult BackAtTheDesignedSize(Compositor& c, const std::string& name) {
    e2e::Image seen;
    if (WaitUntil(
            [&] {
                seen = c.Screenshot();
                const auto back = FindDecorated(seen);
                return back && back->Client.Height + back->BarHeight == e2e::DesignedHeight &&
                       seen.At(back->Client.X + back->Client.Width, back->Client.Y + 2) != 0 &&
                       e2e::Compare(Cut(seen, back->Client),
                                    e2e::ExpectedClient(back->Client.Width, back->Client.Height))
                           .Identical();
            },
            PaintTimeout, milliseconds(50)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "not back at the designed size with the chart; "
           << e2e::SaveForInspection(c.Name() + "-" + name, seen, seen);
}

// libdecor's maximise button: the window takes the whole output (the title
// bar at its top), the chart at the client area's top left and black in the
// rest of it; the button again gives back the designed size in the frame.
TEST_P(NestedTest, MaximisedByLibdecorsButtonAndBackShowsTheChartOnBlack) {
    std::unique_ptr<ChildProcess> program;
    const auto d = ShowProgram(program);
    ASSERT_TRUE(d) << "no chart on screen; stderr:\n" << program->Stderr();
    ASSERT_TRUE(ShowsChart(*compositor_, d->Client, "before-maximise"));
    const e2e::Image shot = compositor_->Screenshot();
    const auto maximise = TitleBarButton(shot, *d, 1);
    ASSERT_TRUE(maximise) << "no maximise button beside the close button; "
                          << e2e::SaveForInspection(compositor_->Name() + "-buttons", shot, shot);
    // Then the pointer to the top of the bar's middle, where its cursor
    // covers neither the client area nor the buttons.
    const int outputWidth = shot.Width, outputHeight = shot.Height;
    ASSERT_TRUE(compositor_->Xdotool({"mousemove", std::to_string(maximise->first),
                                      std::to_string(maximise->second), "click", "1", "mousemove",
                                      std::to_string(outputWidth / 2), "0"}));
    Decorated full;
    ASSERT_TRUE(ShowsChartAt(
        *compositor_, 0, d->BarHeight,
        [&](const Rect& r) {
            return r.Width == outputWidth && r.Height == outputHeight - d->BarHeight;
        },
        "maximised", &full));

    // The button, now restore, at the bar's right end.
    std::optional<std::pair<int, int>> restore;
    e2e::Image maximised;
    ASSERT_TRUE(WaitUntil(
        [&] {
            maximised = compositor_->Screenshot();
            restore = TitleBarButton(maximised, full, 1);
            return restore.has_value();
        },
        PaintTimeout, milliseconds(50)))
        << e2e::SaveForInspection(compositor_->Name() + "-maximised-buttons", maximised, maximised);
    ASSERT_TRUE(compositor_->Xdotool({"mousemove", std::to_string(restore->first),
                                      std::to_string(restore->second), "click", "1", "mousemove",
                                      "1", "1"}));
    EXPECT_TRUE(BackAtTheDesignedSize(*compositor_, "restored"));
    EXPECT_TRUE(program->Running()) << program->Stderr();
    EXPECT_EQ(program->Stderr(), "");
}

TEST_P(NestedTest, CompositorGoneEndsWithOneLineNamingItAndExitOne) {
    std::unique_ptr<ChildProcess> program;
    const auto d = ShowProgram(program);
    ASSERT_TRUE(d) << "no chart on screen; stderr:\n" << program->Stderr();
    ASSERT_TRUE(ShowsChart(*compositor_, d->Client, "before-kill"));
    compositor_->Kill();
    ASSERT_TRUE(EndsWith(*program, 1, "the compositor was killed"));
    const std::string err = program->Stderr();
    EXPECT_EQ(Lines(err), "1") << err;
    EXPECT_NE(err.find(compositor_->Socket()), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, NestedTest,
    ::testing::Values(
        NestedCase{"Weston", [] { return std::unique_ptr<Nested>(new NestedWeston); }},
        NestedCase{"Mutter", [] { return std::unique_ptr<Nested>(new NestedMutter); }}),
    [](const auto& info) { return std::string(info.param.Label); });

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
