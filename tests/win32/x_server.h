// A private X server for a test process: Xvfb started with -displayfd (so
// parallel tests never pick the same display), optionally with openbox as an
// EWMH window manager, and an observer connection of the test's own that
// looks at the layer's windows from outside, as another client would.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testx {

class XServer {
public:
    // Starts Xvfb (and openbox when asked) and points DISPLAY at it.
    explicit XServer(bool withWindowManager, const std::string& extraArguments = "");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& DisplayName() const { return display_; }
    pid_t ServerPid() const { return server_; }
    bool Running() const { return !display_.empty(); }

private:
    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string display_;
};

// The test's own connection to the server.
class Observer {
public:
    Observer();
    ~Observer();
    Display* display() const { return display_; }
    ::Window root() const { return DefaultRootWindow(display_); }

    struct Geometry {
        int x, y, width, height;  // root coordinates
    };
    Geometry RootGeometry(::Window window);
    // The outermost ancestor below the root: the manager's frame, or the window.
    ::Window TopLevel(::Window window);
    // ARGB pixels of a window area, read back from the server.
    std::vector<uint32_t> Pixels(::Window window, int x, int y, int width, int height);
    std::string StringProperty(::Window window, const char* property, const char* type);
    std::vector<unsigned long> CardinalProperty(::Window window, const char* property, Atom type);
    Atom Intern(const char* name) { return XInternAtom(display_, name, False); }
    void SendProtocol(::Window window, const char* protocol, long data1 = 0);
    // The first window (depth-first from the root) whose WM_NAME is `name`.
    ::Window FindByName(const std::string& name);

private:
    Display* display_;
};

// Runs `step` (one round of the program's side, e.g. a PeekMessage loop)
// until `done` holds or `timeout` passes; returns done().
bool RunUntil(const std::function<void()>& step, const std::function<bool()>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs a command with a time limit; returns its exit status (-1 on failure).
int RunCommand(const std::vector<std::string>& arguments, int timeoutSeconds);

}  // namespace testx
