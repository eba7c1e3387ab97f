// A private X server (Xvfb) for one test, optionally with a window manager
// (tests/support's starters).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Support.h"
#include "VisualFilter.h"
#include "private_x_server.h"
#include "window_manager.h"

namespace e2e {

// How the X server is started beyond the defaults: the screen's depth, and
// further arguments (a default visual class "-cc 3", "-extension MIT-SHM").
// Nested: the tests' display is an Xephyr of that depth and with those
// arguments ("-grayscale"), inside a 24-bit Xvfb: for screens whose visuals
// Xvfb never offers alone. KeepVisualClasses: the program is shown the
// server through a VisualFilter that leaves it only visuals of those classes.
struct ServerOptions {
    ServerOptions(int depth = 24, std::vector<std::string> arguments = {})
        : Depth(depth), Arguments(std::move(arguments)) {}

    int Depth;
    std::vector<std::string> Arguments;
    // openbox only: per-application settings ("<maximized>yes</maximized>")
    // for the program's window class, in a copy of openbox's default rc.xml
    // given with --config-file.
    std::string OpenboxRule;
    bool Nested = false;
    std::vector<int> KeepVisualClasses;  // empty: all
};

class VirtualDisplay {
public:
    // Large enough to hold the window enlarged well past its designed size:
    // XGetImage needs the captured part of a window to be on screen.
    static constexpr int ScreenWidth = 1600;
    static constexpr int ScreenHeight = 1200;

    // Starts Xvfb on a free display number (it picks one and reports it
    // through -displayfd, so parallel tests never collide) and, if asked, a
    // window manager, returning once the manager manages new windows.
    explicit VirtualDisplay(Manager manager, const ServerOptions& options = {});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const { return name_; }  // ":N"
    // The display the program under test is given: Name(), or the filter's.
    const std::string& ClientName() const;
    Manager WindowManager() const { return manager_; }

    // The X server dies as in a crash (SIGKILL); the display is gone.
    void KillServer();

    // Stops the manager and whatever it started (dbus-run-session's bus).
    void StopManager();
    // The manager dies (SIGKILL) under the running windows and `next` (or
    // none) takes over; returns once it manages new windows.
    void ReplaceManager(Manager next);

private:
    Manager manager_;
    std::string name_;
    std::unique_ptr<PrivateXServer> host_;  // the Xvfb under a nested server
    std::unique_ptr<PrivateXServer> server_;
    std::unique_ptr<VisualFilter> filter_;
    std::unique_ptr<testing_support::WindowManager> window_manager_;
};

}  // namespace e2e
