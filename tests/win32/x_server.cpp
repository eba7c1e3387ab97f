/*
 * Starts a private Xvfb, with openbox on request, and inspects its windows over a separate Xlib
 * connection. The link between the two classes is the DISPLAY variable: XServer sets it and
 * Observer opens whatever it names, so an XServer has to be built before an Observer. The queries
 * read geometry, window tree, pixels and properties straight from the server and return copies,
 * freeing what Xlib allocated. The free functions at the end drive a test's own event loop up to a
 * deadline and run outside commands under a time limit.
 */
#include "x_server.h"

#include "manager_probe.h"
#include "private_x_server.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testx {

XServer::XServer(bool withWindowManager, const std::string& extraArguments) {
    std::vector<std::string> arguments = {"Xvfb",         "-screen",   "0",
                                          "1280x1024x24", "-nolisten", "tcp"};
    // Splits at whitespace only, with no notion of quotes: "-dpi 96" becomes two arguments, and an
    // empty string adds none.
    std::istringstream extra(extraArguments);
    for (std::string word; extra >> word;) arguments.push_back(word);
    const testing_support::PrivateXServer server = testing_support::StartPrivateXServer(arguments);
    if (server.Pid <= 0) throw std::runtime_error("Xvfb did not start");
    server_ = server.Pid;
    display_ = server.Display;
    // Must precede the openbox launch below, which gets no display argument and so has to find the
    // server through DISPLAY.
    setenv("DISPLAY", display_.c_str(), 1);
    if (!withWindowManager) return;
    manager_ = testing_support::SpawnQuietly({"openbox", "--sm-disable"});
    Display* probe = XOpenDisplay(display_.c_str());
    // Readiness needs a connection of its own; a null probe counts as not ready without waiting.
    // It is closed before the throw, so both outcomes release it.
    const bool ready =
        probe != nullptr && testing_support::WaitForManager(probe, std::chrono::seconds(10));
    if (probe) XCloseDisplay(probe);
    if (!ready) throw std::runtime_error("openbox did not start");
}

XServer::~XServer() {
    // The manager goes first, while the server it is connected to is still up. manager_ is still
    // -1 if none was requested.
    testing_support::StopProcess(manager_);
    testing_support::StopProcess(server_);
}

Observer::Observer() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("observer cannot open the display");
}

Observer::~Observer() {
    XCloseDisplay(display_);
}

Observer::Geometry Observer::RootGeometry(::Window window) {
    ::Window rootReturn, child;
    int x, y, rx, ry;
    unsigned width, height, border, depth;
    XGetGeometry(display_, window, &rootReturn, &x, &y, &width, &height, &border, &depth);
    // XGetGeometry gives x and y relative to the parent, which may be a manager's frame, so the
    // window's own (0, 0) is translated to the root instead. Width and height exclude the border.
    XTranslateCoordinates(display_, window, root(), 0, 0, &rx, &ry, &child);
    return Geometry{rx, ry, static_cast<int>(width), static_cast<int>(height)};
}

::Window Observer::TopLevel(::Window window) {
    // Climbs one parent per round. For a client in a frame, round one moves to the frame, and
    // round two sees the root as its parent and returns the frame. A failed query returns the
    // window reached so far.
    for (;;) {
        ::Window rootReturn, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) return window;
        if (children) XFree(children);
        if (parent == rootReturn) return window;
        window = parent;
    }
}

std::vector<uint32_t> Observer::Pixels(::Window window, int x, int y, int width, int height) {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display_, window, x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    // Row by row, so pixel (col, row) is at index row * width + col: with width 10, (3, 2) is
    // element 23. The mask leaves the top byte zero, and a failed read gives an empty vector.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

std::string Observer::StringProperty(::Window window, const char* property, const char* type) {
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string value;
    // The length counts 32-bit units, so at most 4096 bytes are read. A missing property or one of
    // another type gives an empty string.
    if (XGetWindowProperty(display_, window, Intern(property), 0, 1024, False, Intern(type),
                           &actualType, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 8)
        value.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return value;
}

std::vector<unsigned long> Observer::CardinalProperty(::Window window, const char* property,
                                                      Atom type) {
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display_, window, Intern(property), 0, 1024, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib hands back format 32 items as an array of long, even where long is 64 bits wide, so
        // stepping by uint32_t would misread them.
        auto* longs = reinterpret_cast<unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

void Observer::SendProtocol(::Window window, const char* protocol, long data1) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = Intern("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(Intern(protocol));
    event.xclient.data.l[1] = data1;
    event.xclient.data.l[2] = static_cast<long>(window);
    // With an empty event mask the server delivers the event to the client that created the
    // window. The flush is needed because Xlib otherwise holds the request in its output buffer.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

::Window Observer::FindByName(const std::string& name) {
    std::vector<::Window> pending{root()};
    while (!pending.empty()) {
        ::Window window = pending.back();
        // Taking from the back makes the search depth-first. XQueryTree lists children bottom to
        // top, so the topmost sibling is visited first. Returns 0 when no name matches exactly.
        pending.pop_back();
        char* windowName = nullptr;
        if (XFetchName(display_, window, &windowName) && windowName != nullptr) {
            const bool match = name == windowName;
            XFree(windowName);
            if (match) return window;
        }
        ::Window rootReturn, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) pending.push_back(children[i]);
            if (children) XFree(children);
        }
    }
    return 0;
}

bool RunUntil(const std::function<void()>& step, const std::function<bool()>& done,
              std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero timeout and without running step. A step that is under way is not interrupted by the
    // deadline.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

int RunCommand(const std::vector<std::string>& arguments, int timeoutSeconds) {
    // The limit is enforced by the timeout utility, which exits with 124 when time runs out, so
    // that value reaches the caller as the status.
    std::vector<std::string> limited = {"timeout", std::to_string(timeoutSeconds)};
    limited.insert(limited.end(), arguments.begin(), arguments.end());
    const pid_t pid = testing_support::SpawnQuietly(limited);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // Death by a signal has no exit status and is reported as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testx
