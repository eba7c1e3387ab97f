/*
 * Runs the program on a display of its own and judges it from outside, through a second X
 * connection. The main window is looked up on first need and its id kept for the later checks.
 * ShowsChart does the judging, polling captures against the reference until they match or time
 * runs out; Started and ShowsChartAtSize first wait for the geometry and then end in it. After
 * KillServer the connection is gone, and what can still be checked is the process itself, as
 * EndsWithExitZero does.
 */
#include "Session.h"

#include <algorithm>

namespace e2e {

std::string ProgramPath() {
    return RADARCHART_PROGRAM;
}

std::string TestTag() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test info, and the tag is plain "test".
    std::string tag = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    // Names of parameterised tests contain slashes, which a path would take for directories:
    // Sizes/Chart.Draws/0 becomes Sizes_Chart.Draws_0.
    std::replace(tag.begin(), tag.end(), '/', '_');
    return tag;
}

// Members are initialised in the order the class declares them, so the display is up before the
// other two use it. The test connects to the server by Name(), while the program gets
// ClientName(), which is the filter's display when visual classes are filtered.
Session::Session(Manager manager, const std::string& program, const ServerOptions& server)
    : display_(std::make_unique<VirtualDisplay>(manager, server)),
      x_(std::make_unique<XConnection>(display_->Name())),
      program_(std::make_unique<ChildProcess>(std::vector<std::string>{program},
                                              display_->ClientName())) {}

Session::~Session() {
    // The program goes first, while its display is still there.
    program_.reset();
    x_.reset();
    display_.reset();
}

Window Session::MainWindow() {
    // A timeout leaves None behind, so the next call waits afresh; an id once found is not looked
    // up again.
    if (window_ == None) {
        if (auto w = x_->WaitForWindow("Form1", StartTimeout)) window_ = *w;
    }
    return window_;
}

::testing::AssertionResult Session::Started() {
    if (MainWindow() == None)
        return ::testing::AssertionFailure() << "no window titled Form1 appeared; stderr:\n"
                                             << program_->Stderr();
    // Under a manager the frame widths arrive after mapping and the program
    // then corrects its size: let that settle before the test acts (the
    // geometry itself is judged by its own test, not here).
    if (Managed()) {
        const Rect designed{DesignedLeft, DesignedTop, DesignedWidth, DesignedHeight};
        // The result is not used: a frame that settles elsewhere costs the three seconds, and the
        // picture is still checked.
        WaitUntil([&] { return x_->FrameRect(window_) == designed; }, milliseconds(3000));
    }
    return ShowsChart("at-start");
}

::testing::AssertionResult EndsWithExitZero(ChildProcess& program, const std::string& after) {
    const auto status = program.WaitFor(ExitTimeout);
    if (!status) return ::testing::AssertionFailure() << "still running after " << after;
    // Code is also 0 for a child killed by a signal, so without the test of Exited a crash would
    // pass as success.
    if (!status->Exited || status->Code != 0)
        return ::testing::AssertionFailure()
               << "after " << after << " the program " << status->Describe() << "; stderr:\n"
               << program.Stderr();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Session::ShowsChart(const std::string& tag, milliseconds timeout) {
    const Window w = MainWindow();
    if (w == None) return ::testing::AssertionFailure() << "no window titled Form1 appeared";
    const std::string faults = ReferenceFaults();
    if (!faults.empty())
        return ::testing::AssertionFailure()
               << "the reference drawn in memory is not the chart, so the screen cannot be "
                  "judged by it: "
               << faults;
    Image actual, expected;
    ImageDiff diff;
    // Size and pixels are fetched separately, so a resize in between makes the sizes differ and
    // leads to another round, not to a failure. The pictures live outside the lambda so that those
    // of the last round can be saved and described.
    WaitUntil(
        [&] {
            const Rect client = x_->ClientRect(w);
            actual = x_->Capture(w);
            expected = ExpectedClient(client.Width, client.Height);
            diff = Compare(actual, expected);
            return diff.Identical();
        },
        timeout, milliseconds(20));
    if (diff.Identical()) return ::testing::AssertionSuccess();
    const std::string saved = SaveForInspection(TestTag() + "-" + tag, actual, expected);
    return ::testing::AssertionFailure()
           << "client area " << actual.Width << "x" << actual.Height
           << " does not show the chart: " << diff << " (pictures: " << saved << "-*.png)";
}

::testing::AssertionResult Session::ShowsChartAtSize(const std::string& tag, int width, int height,
                                                     milliseconds timeout) {
    const Window w = MainWindow();
    Rect client;
    const bool sized = WaitUntil(
        [&] {
            client = x_->ClientRect(w);
            return client.Width == width && client.Height == height;
        },
        timeout, milliseconds(10));
    if (!sized)
        return ::testing::AssertionFailure()
               << "client area stayed " << client << ", not " << width << "x" << height;
    // The picture gets the whole timeout again, so both waits together may take about twice as
    // long.
    return ShowsChart(tag, timeout);
}

bool Session::RepaintAndWait(milliseconds timeout) {
    const Window w = MainWindow();
    const Rect client = x_->ClientRect(w);
    // (2, 2) is black in the chart at every size.
    const Rect corner{0, 0, 4, 4};
    // The order matters: scribbling after the expose could cover a repaint already served, and the
    // wait for black would run into its timeout.
    x_->Scribble(w, corner, 0xFF00FF);
    x_->SendExpose(w, Rect{0, 0, client.Width, client.Height});
    return WaitUntil([&] { return x_->PixelAt(w, 2, 2) == 0; }, timeout, milliseconds(1));
}

std::vector<Window> Session::Dialogs() {
    const Window w = MainWindow();
    std::vector<Window> others = x_->TopLevelsOfSameClient(w);
    // The main window belongs to the same client and is taken out, so the list is empty while no
    // dialog is open.
    others.erase(std::remove(others.begin(), others.end(), w), others.end());
    return others;
}

void Session::KillServer() {
    // By default Xlib ends a process whose connection breaks, which here would be the test itself.
    x_.reset();
    display_->KillServer();
}

}  // namespace e2e
