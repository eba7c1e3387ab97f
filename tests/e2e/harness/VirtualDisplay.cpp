#include "VirtualDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "manager_probe.h"
#include "private_x_server.h"

namespace e2e {

namespace {

// Reads the display number Xvfb writes to -displayfd once it accepts clients.
int ReadDisplayNumber(int fd, milliseconds timeout) {
    std::string text;
    const auto deadline = Clock::now() + timeout;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) throw std::runtime_error("Xvfb did not report a display in time");
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[32];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) throw std::runtime_error("Xvfb ended before reporting a display");
        text.append(buf, static_cast<size_t>(n));
    }
    return std::stoi(text);
}

std::string TemporaryHome() {
    char pattern[] = "/tmp/e2e-manager-XXXXXX";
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

// The manager's command line, its program named as on PATH.
std::vector<std::string> ManagerCommand(Manager manager, const std::string& home) {
    switch (manager) {
        case Manager::Openbox:
            if (!home.empty())
                return {"openbox", "--sm-disable", "--config-file", home + "/rc.xml"};
            return {"openbox", "--sm-disable"};
        case Manager::Awesome:
            return {"env", "HOME=" + home, "awesome"};
        // Both want a session bus; dbus-run-session gives each its own.
        case Manager::Xfwm4:
            return {"dbus-run-session", "--", "xfwm4"};
        case Manager::Mutter:
            return {"dbus-run-session", "--", "mutter", "--x11", "--sm-disable"};
        case Manager::Twm:
            return {"twm"};
        case Manager::Fluxbox:
            return {"env", "HOME=" + home, "fluxbox"};
        case Manager::I3Floating:
        case Manager::I3Tiling:
            return {"env", "HOME=" + home, "i3", "-c", home + "/i3.conf"};
        case Manager::Unmanaged:
            break;
    }
    return {};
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

namespace {

// Starts an X server (`arguments` and a -displayfd of ours) and returns the
// display number it took.
int StartServer(std::vector<std::string> arguments, const std::optional<std::string>& display,
                std::unique_ptr<ChildProcess>& process) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    arguments.insert(arguments.begin() + 1, {"-displayfd", std::to_string(fds[1])});
    arguments[0] = testing_support::FindProgram(arguments[0]);
    process = std::make_unique<ChildProcess>(arguments, display);
    close(fds[1]);
    try {
        const int number = ReadDisplayNumber(fds[0], milliseconds(20000));
        close(fds[0]);
        return number;
    } catch (...) {
        close(fds[0]);
        throw;
    }
}

}  // namespace

VirtualDisplay::VirtualDisplay(Manager manager, const ServerOptions& options) : manager_(manager) {
    // Backing store off: an uncovered part of a window must be repainted by
    // its owner, never restored by the server.
    const std::string size = std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x";
    const std::string depth = std::to_string(options.Depth);
    std::vector<std::string> arguments{
        "Xvfb",      "-screen", "0",   size + (options.Nested ? "24" : depth),
        "-nolisten", "tcp",     "-bs", "-noreset"};
    if (!options.Nested)
        arguments.insert(arguments.end(), options.Arguments.begin(), options.Arguments.end());
    number_ = StartServer(arguments, std::nullopt, server_);
    name_ = ":" + std::to_string(number_);
    if (options.Nested) {
        host_ = std::move(server_);
        arguments = {"Xephyr", "-screen", size + depth, "-nolisten", "tcp", "-bs", "-noreset"};
        arguments.insert(arguments.end(), options.Arguments.begin(), options.Arguments.end());
        number_ = StartServer(arguments, name_, server_);
        name_ = ":" + std::to_string(number_);
    }
    if (!options.KeepVisualClasses.empty())
        filter_ = std::make_unique<VisualFilter>(name_, options.KeepVisualClasses);

    if (manager_ != Manager::Unmanaged) StartManager(options.OpenboxRule);
}

void VirtualDisplay::StartManager(const std::string& openboxRule) {
    manager_home_ = ManagerHome(manager_, openboxRule);
    std::vector<std::string> command = ManagerCommand(manager_, manager_home_);
    if (!command.empty()) command[0] = testing_support::FindProgram(command[0]);
    manager_process_ = std::make_unique<ChildProcess>(command, name_);
    WaitForManager();
}

void VirtualDisplay::ReplaceManager(Manager next) {
    StopManager();
    manager_ = next;
    if (manager_ != Manager::Unmanaged) StartManager("");
}

const std::string& VirtualDisplay::ClientName() const {
    return filter_ != nullptr ? filter_->Name() : name_;
}

VirtualDisplay::~VirtualDisplay() {
    StopManager();
    filter_.reset();
    for (auto* server : {&server_, &host_}) {
        if (!*server) continue;
        (*server)->Kill(SIGTERM);
        if (!(*server)->WaitFor(milliseconds(5000))) server->reset();
    }
}

void VirtualDisplay::WaitForManager() {
    Display* dpy = XOpenDisplay(name_.c_str());
    if (!dpy) throw std::runtime_error("cannot connect to " + name_);
    const bool ready = testing_support::WaitForManager(dpy, milliseconds(20000));
    XCloseDisplay(dpy);
    if (!ready || !manager_process_->Running()) {
        const std::string why = ManagerName(manager_) + " did not take over " + name_ + ": " +
                                manager_process_->Stderr();
        StopManager();
        throw std::runtime_error(why);
    }
}

void VirtualDisplay::StopManager() {
    if (!manager_process_) return;
    // Nothing of the manager's is worth a clean exit (fluxbox takes seconds).
    manager_process_->KillGroup(SIGKILL);
    manager_process_->WaitFor(milliseconds(3000));
    manager_process_.reset();
    if (!manager_home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(manager_home_, ignored);
        manager_home_.clear();
    }
}

void VirtualDisplay::KillServer() {
    if (!server_) return;
    server_->Kill(SIGKILL);
    server_->WaitFor(milliseconds(5000));
    // A killed server leaves its socket and lock behind.
    unlink(("/tmp/.X11-unix/X" + std::to_string(number_)).c_str());
    unlink(("/tmp/.X" + std::to_string(number_) + "-lock").c_str());
    StopManager();
    server_.reset();
}

}  // namespace e2e
