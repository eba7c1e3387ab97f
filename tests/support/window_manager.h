// For tests and benchmarks: a window manager on a private X server, started
// one way and taken as ready once it manages new windows (manager_probe.h).
#pragma once

#include <optional>
#include <string>

#include "child_process.h"

namespace testing_support {

// openbox is the suite's manager; the others are those of common desktops:
// Xfce's, GNOME's without a compositor of its own, the old X default that
// knows no EWMH, fluxbox (which never answers _NET_REQUEST_FRAME_EXTENTS) and
// i3, a tiling manager, with the program's window floating or tiled, and
// awesome, which publishes its frame widths twice (first all zero).
enum class Manager {
    Unmanaged,
    Openbox,
    Xfwm4,
    Mutter,
    Twm,
    Fluxbox,
    I3Floating,
    I3Tiling,
    Awesome
};

std::string ManagerName(Manager manager);
// The manager tells its frame widths in _NET_FRAME_EXTENTS; twm and i3 do not.
bool PublishesFrameExtents(Manager manager);

class WindowManager {
public:
    // Starts `manager` (not Unmanaged) on `display` and returns once it
    // manages new windows; throws std::runtime_error with what it wrote to
    // stderr when it has not within 20 seconds, or has ended. openboxRule,
    // for openbox only: per-application settings ("<maximized>yes</maximized>")
    // for the program's window class, in a copy of openbox's default rc.xml
    // given with --config-file.
    WindowManager(Manager manager, const std::string& display, const std::string& openboxRule = "");
    // Kills it and whatever it started (dbus-run-session's bus): nothing of
    // a manager's is worth a clean exit (fluxbox takes seconds). Removes the
    // home it was given.
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    Manager Which() const { return manager_; }

private:
    void Stop();

    Manager manager_;
    std::string home_;  // a home of its own, for a manager that writes one
    std::optional<ChildProcess> process_;
};

}  // namespace testing_support
