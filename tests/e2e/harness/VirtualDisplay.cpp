#include "VirtualDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>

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

Window WindowProperty(Display* dpy, Window w, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window result = None;
    if (XGetWindowProperty(dpy, w, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        result = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
    if (data) XFree(data);
    return result;
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

std::string ManagerName(Manager manager) {
    return manager == Manager::Openbox ? "Openbox" : "NoManager";
}

namespace {

// Starts an X server (`arguments` and a -displayfd of ours) and returns the
// display number it took.
int StartServer(std::vector<std::string> arguments, const std::optional<std::string>& display,
                std::unique_ptr<ChildProcess>& process) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    arguments.insert(arguments.begin() + 1, {"-displayfd", std::to_string(fds[1])});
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
        "/usr/bin/Xvfb", "-screen", "0",   size + (options.Nested ? "24" : depth),
        "-nolisten",     "tcp",     "-bs", "-noreset"};
    if (!options.Nested)
        arguments.insert(arguments.end(), options.Arguments.begin(), options.Arguments.end());
    number_ = StartServer(arguments, std::nullopt, server_);
    name_ = ":" + std::to_string(number_);
    if (options.Nested) {
        host_ = std::move(server_);
        arguments = {"/usr/bin/Xephyr", "-screen", size + depth, "-nolisten", "tcp", "-bs",
                     "-noreset"};
        arguments.insert(arguments.end(), options.Arguments.begin(), options.Arguments.end());
        number_ = StartServer(arguments, name_, server_);
        name_ = ":" + std::to_string(number_);
    }
    if (!options.KeepVisualClasses.empty())
        filter_ = std::make_unique<VisualFilter>(name_, options.KeepVisualClasses);

    if (manager_ == Manager::Openbox) {
        manager_process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"}, name_);
        WaitForManager();
    }
}

const std::string& VirtualDisplay::ClientName() const {
    return filter_ != nullptr ? filter_->Name() : name_;
}

VirtualDisplay::~VirtualDisplay() {
    manager_process_.reset();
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
    auto old = XSetErrorHandler(IgnoreErrors);
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    // The manager is ready once the root names a check window that names
    // itself: EWMH managers set this after taking over the screen.
    const bool ready = WaitUntil(
        [&] {
            const Window w = WindowProperty(dpy, DefaultRootWindow(dpy), check);
            return w != None && WindowProperty(dpy, w, check) == w;
        },
        milliseconds(20000), milliseconds(20));
    XSetErrorHandler(old);
    XCloseDisplay(dpy);
    if (!ready) throw std::runtime_error("openbox did not take over " + name_);
}

void VirtualDisplay::KillServer() {
    if (!server_) return;
    server_->Kill(SIGKILL);
    server_->WaitFor(milliseconds(5000));
    // A killed server leaves its socket and lock behind.
    unlink(("/tmp/.X11-unix/X" + std::to_string(number_)).c_str());
    unlink(("/tmp/.X" + std::to_string(number_) + "-lock").c_str());
    manager_process_.reset();
    server_.reset();
}

}  // namespace e2e
