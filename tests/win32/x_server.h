// A private X server for a test process (tests/support's starters): Xvfb,
// optionally with openbox as an EWMH window manager, DISPLAY pointed at it;
// and the test's own observing connection, which looks at the layer's
// windows from outside as another client would.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "private_x_server.h"
#include "window_manager.h"
#include "x_connection.h"

namespace testx {

class XServer {
public:
    // Starts Xvfb (and openbox when asked) and points DISPLAY at it.
    explicit XServer(bool withWindowManager, const std::string& extraArguments = "");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& DisplayName() const { return server_->Display(); }
    pid_t ServerPid() const { return server_->Pid(); }

private:
    std::unique_ptr<testing_support::PrivateXServer> server_;
    std::unique_ptr<testing_support::WindowManager> manager_;
};

// The test's connection to the server DISPLAY names. The layer runs in the
// test's process: its X error handler stays the layer's.
inline testing_support::XConnection Observer() {
    const char* display = std::getenv("DISPLAY");
    return testing_support::XConnection(display != nullptr ? display : "",
                                        testing_support::XErrors::LeftToTheProcess);
}

// Runs `step` (one round of the program's side, e.g. a PeekMessage loop)
// until `done` holds or `timeout` passes; returns done().
bool RunUntil(const std::function<void()>& step, const std::function<bool()>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs a command (found on PATH) with a time limit; returns its exit status
// (-1 if it did not end in time or was killed).
int RunCommand(const std::vector<std::string>& arguments, int timeoutSeconds);

}  // namespace testx
