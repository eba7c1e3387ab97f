#include "private_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

namespace {

// The display number the server writes to -displayfd once it accepts
// clients; -1 if it ends or takes longer than `timeout`.
int ReadDisplayNumber(int fd, ChildProcess& server, milliseconds timeout) {
    std::string text;
    const auto deadline = Clock::now() + timeout;
    while (text.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 20) <= 0) {
            // Any other child started meanwhile may hold the pipe open too:
            // the server's end is seen by its exit, not by end of file.
            if (!server.Running()) return -1;
            continue;
        }
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return -1;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text.find('\n') == std::string::npos ? -1 : std::stoi(text);
}

}  // namespace

PrivateXServer::PrivateXServer(std::vector<std::string> arguments,
                               const std::optional<std::string>& host) {
    int fds[2];
    // The read end stays ours; the write end is the server's, left open
    // across its exec.
    if (arguments.empty() || pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start an X server: no command or no pipe");
    fcntl(fds[1], F_SETFD, 0);
    const std::string program = arguments[0];
    arguments.insert(arguments.begin() + 1, {"-displayfd", std::to_string(fds[1])});
    try {
        process_.emplace(arguments, host);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    close(fds[1]);
    number_ = ReadDisplayNumber(fds[0], *process_, milliseconds(20000));
    close(fds[0]);
    if (number_ < 0) {
        const std::string why = process_->Stderr();
        process_.reset();
        throw std::runtime_error(program + " did not report a display: " + why);
    }
    display_ = ":" + std::to_string(number_);
}

PrivateXServer::~PrivateXServer() {
    if (!process_) return;
    process_->Kill(SIGTERM);
    process_->WaitFor(milliseconds(5000));
}

void PrivateXServer::Kill() {
    process_->Kill(SIGKILL);
    process_->WaitFor(milliseconds(5000));
    unlink(("/tmp/.X11-unix/X" + std::to_string(number_)).c_str());
    unlink(("/tmp/.X" + std::to_string(number_) + "-lock").c_str());
}

}  // namespace testing_support
