// For tests and benchmarks: a private X server. Started with -displayfd, it
// takes a free display and says which, so servers started side by side never
// pick the same one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace testing_support {

class PrivateXServer {
public:
    // Starts the X server `arguments` names (its program first, found on
    // PATH; -displayfd is added) and waits up to 20 seconds for the display
    // it took. `host`: the DISPLAY it is given, for a server nested in
    // another. Throws std::runtime_error saying why when it does not start.
    explicit PrivateXServer(std::vector<std::string> arguments,
                            const std::optional<std::string>& host = std::nullopt);
    // Asks it to end (SIGTERM, so it removes its socket and lock) and makes
    // it after five seconds.
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& Display() const { return display_; }  // ":N"
    pid_t Pid() const { return process_->Pid(); }
    // It dies as in a crash (SIGKILL); the socket and lock it leaves behind
    // are removed.
    void Kill();

private:
    int number_ = -1;
    std::string display_;
    std::optional<ChildProcess> process_;
};

}  // namespace testing_support
