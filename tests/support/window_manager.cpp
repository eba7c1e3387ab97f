#include "window_manager.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "manager_probe.h"

namespace testing_support {

namespace {

std::string TemporaryHome() {
    char pattern[] = "/tmp/radarchart-manager-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// A home of its own for a manager that writes one or reads its settings
// there; empty for the others.
//  - fluxbox's default style sets a wallpaper through a helper that reports
//    its failure in a window of its own, over the program's: the style
//    overlay (a file it reads and keeps) takes the wallpaper away.
//  - i3 gets a configuration of its own without a bar, the program's window
//    floating or tiled.
std::string ManagerHome(Manager manager, const std::string& openboxRule) {
    if (manager == Manager::Openbox && !openboxRule.empty()) {
        // The default configuration with one rule more, for the program's
        // window class (WM_CLASS's class part is the program's name, as the
        // desktop entry's StartupWMClass says).
        std::ifstream in("/etc/xdg/openbox/rc.xml");
        std::string rc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t end = rc.rfind("</applications>");
        if (end == std::string::npos)
            throw std::runtime_error("/etc/xdg/openbox/rc.xml has no <applications>");
        rc.insert(end, "<application class=\"radarchart\">" + openboxRule + "</application>\n");
        const std::string home = TemporaryHome();
        std::ofstream(home + "/rc.xml") << rc;
        return home;
    }
    if (manager == Manager::Awesome) return TemporaryHome();  // it writes a cache there
    if (manager == Manager::Fluxbox) {
        const std::string home = TemporaryHome();
        std::filesystem::create_directory(home + "/.fluxbox");
        std::ofstream(home + "/.fluxbox/overlay") << "background: none\n";
        return home;
    }
    if (manager == Manager::I3Floating || manager == Manager::I3Tiling) {
        const std::string home = TemporaryHome();
        std::ofstream config(home + "/i3.conf");
        config << "# i3 config file (v4)\nfont pango:monospace 8\n";
        if (manager == Manager::I3Floating)
            config << "for_window [title=\"Form1\"] floating enable\n";
        return home;
    }
    return "";
}

// The manager's command line.
std::vector<std::string> ManagerCommand(Manager manager, const std::string& home) {
    switch (manager) {
        case Manager::Openbox:
            if (!home.empty())
                return {"openbox", "--sm-disable", "--config-file", home + "/rc.xml"};
            return {"openbox", "--sm-disable"};
        case Manager::Awesome:
            return {"awesome"};
        // Both want a session bus; dbus-run-session gives each its own.
        case Manager::Xfwm4:
            return {"dbus-run-session", "--", "xfwm4"};
        case Manager::Mutter:
            return {"dbus-run-session", "--", "mutter", "--x11", "--sm-disable"};
        case Manager::Twm:
            return {"twm"};
        case Manager::Fluxbox:
            return {"fluxbox"};
        case Manager::I3Floating:
        case Manager::I3Tiling:
            return {"i3", "-c", home + "/i3.conf"};
        case Manager::Unmanaged:
            break;
    }
    throw std::runtime_error("no window manager to start");
}

}  // namespace

std::string ManagerName(Manager manager) {
    switch (manager) {
        case Manager::Openbox:
            return "Openbox";
        case Manager::Xfwm4:
            return "Xfwm4";
        case Manager::Mutter:
            return "Mutter";
        case Manager::Twm:
            return "Twm";
        case Manager::Fluxbox:
            return "Fluxbox";
        case Manager::I3Floating:
            return "I3Floating";
        case Manager::I3Tiling:
            return "I3Tiling";
        case Manager::Awesome:
            return "Awesome";
        case Manager::Unmanaged:
            break;
    }
    return "NoManager";
}

bool PublishesFrameExtents(Manager manager) {
    return manager != Manager::Unmanaged && manager != Manager::Twm &&
           manager != Manager::I3Floating && manager != Manager::I3Tiling;
}

WindowManager::WindowManager(Manager manager, const std::string& display,
                             const std::string& openboxRule)
    : manager_(manager), home_(ManagerHome(manager, openboxRule)) {
    try {
        const std::vector<std::string> command = ManagerCommand(manager_, home_);
        // Those with a home read it from HOME (openbox is told its file).
        std::vector<std::string> more;
        if (!home_.empty() && manager_ != Manager::Openbox) more.push_back("HOME=" + home_);
        process_.emplace(command, ChildEnvironment(display, more));
        Display* connection = XOpenDisplay(display.c_str());
        if (connection == nullptr) throw std::runtime_error("cannot connect to " + display);
        const bool ready = WaitForManager(connection, milliseconds(20000));
        XCloseDisplay(connection);
        if (!ready || !process_->Running())
            throw std::runtime_error(ManagerName(manager_) + " did not take over " + display +
                                     ": " + process_->Stderr());
    } catch (...) {
        Stop();
        throw;
    }
}

WindowManager::~WindowManager() {
    Stop();
}

void WindowManager::Stop() {
    if (process_) {
        process_->KillGroup(SIGKILL);
        process_->WaitFor(milliseconds(3000));
        process_.reset();
    }
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
        home_.clear();
    }
}

}  // namespace testing_support
