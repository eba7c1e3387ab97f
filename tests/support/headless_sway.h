// For tests and benchmarks: a private headless sway, started one way.
// wlroots' headless backend with the pixman renderer (without it the output
// renders nothing) and no input devices, in a runtime folder of its own. sway
// refuses to run as root: as root it runs as `nobody` through setpriv, in a
// folder owned by that user (root's clients reach its sockets all the same).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace testing_support {

class HeadlessSway {
public:
    // Starts sway (found on PATH, as setpriv is) with `config` as its whole
    // configuration (its output's mode, borders, rules: the caller's) and
    // waits up to 20 seconds for its Wayland socket, its IPC socket and an
    // answer to swaymsg. Throws std::runtime_error when it cannot be started
    // at all; Started() says whether it answered.
    explicit HeadlessSway(const std::string& config);
    // Asks it to end (SIGTERM to its group: swaybg goes with it), makes it
    // after three seconds, and removes its folder.
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    bool Started() const { return started_; }
    const std::string& RuntimeDir() const { return runtimeDir_; }
    const std::string& Socket() const { return socket_; }        // "wayland-N"
    const std::string& IpcSocket() const { return ipcSocket_; }  // its path
    ChildProcess& Process() { return *process_; }

    // A client's environment: ours with WAYLAND_DISPLAY and XDG_RUNTIME_DIR
    // of this sway, no DISPLAY (no X server to fall back on) and `extra`.
    std::vector<std::string> ClientEnvironment(const std::vector<std::string>& extra = {}) const;
    // This process, and what it starts, as this sway's client (SWAYSOCK
    // too), for a benchmark that connects from its own process.
    void BecomeClient() const;
    // Runs a client tool (swaymsg, grim) to its end, 10 seconds at most,
    // with SWAYSOCK set; what it wrote to stdout, and in `ok` whether it
    // exited with 0.
    std::string Run(const std::vector<std::string>& argv, bool* ok = nullptr) const;
    // Ends it at once, as a crash would.
    void Kill();

private:
    std::string runtimeDir_;
    std::string socket_, ipcSocket_;
    std::unique_ptr<ChildProcess> process_;
    bool started_ = false;
};

}  // namespace testing_support
