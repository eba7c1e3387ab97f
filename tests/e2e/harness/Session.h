// One program run on its own virtual display, seen through a test connection.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Support.h"
#include "x_connection.h"
#include "Reference.h"
#include "VirtualDisplay.h"

namespace e2e {

constexpr milliseconds StartTimeout{20000};
constexpr milliseconds PaintTimeout{10000};
// Bounds for "exits promptly": generous, so a loaded machine does not fail them.
constexpr milliseconds ExitTimeout{10000};

// The program under test, or a variant of it built with other resources.
std::string ProgramPath();

class Session {
public:
    explicit Session(Manager manager, const std::string& program = ProgramPath(),
                     const ServerOptions& server = {});
    ~Session();

    VirtualDisplay& Display() { return *display_; }
    XConnection& X() { return *x_; }
    ChildProcess& Program() { return *program_; }
    bool Managed() const { return display_->WindowManager() != Manager::Unmanaged; }

    // Waits for the main window ("Form1") to be viewable; None on timeout.
    Window MainWindow();

    // The main window is up and shows the chart.
    ::testing::AssertionResult Started();

    // Waits until the client area shows exactly what a client area of its
    // current size must show. On failure the pictures are saved and the
    // message says where.
    ::testing::AssertionResult ShowsChart(const std::string& tag,
                                          milliseconds timeout = PaintTimeout);
    // Same, once the client area has reached width x height.
    ::testing::AssertionResult ShowsChartAtSize(const std::string& tag, int width, int height,
                                                milliseconds timeout = PaintTimeout);

    // Asks for a full repaint and waits until the request has been served:
    // scribbles over a black corner first, so a served repaint is visible.
    bool RepaintAndWait(milliseconds timeout = PaintTimeout);

    // The program's other top-level windows: its message boxes.
    std::vector<Window> Dialogs();

    // The X server dies under the program. The test's connection is closed
    // first, so only the program sees the loss; X() is unusable afterwards.
    void KillServer();

private:
    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<XConnection> x_;
    std::unique_ptr<ChildProcess> program_;
    Window window_ = None;
};

// The program ends within ExitTimeout with exit code 0; `after` says what
// should have ended it.
::testing::AssertionResult EndsWithExitZero(ChildProcess& program, const std::string& after);

// The current test's name, usable in a file name.
std::string TestTag();

// Tests of the program's main window under each manager of their parameter:
// a session, and its window found (or the test fails).
class MainWindowTest : public ::testing::TestWithParam<Manager> {
protected:
    void SetUp() override {
        session_ = std::make_unique<Session>(GetParam());
        window_ = session_->MainWindow();
        ASSERT_NE(window_, None) << "no window titled Form1; stderr:\n"
                                 << session_->Program().Stderr();
    }

    XConnection& X() { return session_->X(); }
    ChildProcess& Program() { return session_->Program(); }

    std::unique_ptr<Session> session_;
    Window window_ = None;
};

}  // namespace e2e
