#include "x_server.h"

#include <stdlib.h>

#include <sstream>
#include <thread>

#include "child_process.h"

namespace testx {

XServer::XServer(bool withWindowManager, const std::string& extraArguments) {
    std::vector<std::string> arguments = {"Xvfb",         "-screen",   "0",
                                          "1280x1024x24", "-nolisten", "tcp"};
    std::istringstream extra(extraArguments);
    for (std::string word; extra >> word;) arguments.push_back(word);
    server_ = std::make_unique<testing_support::PrivateXServer>(arguments);
    setenv("DISPLAY", server_->Display().c_str(), 1);
    if (withWindowManager)
        manager_ = std::make_unique<testing_support::WindowManager>(
            testing_support::Manager::Openbox, server_->Display());
}

XServer::~XServer() {
    manager_.reset();
    server_.reset();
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
    const char* display = std::getenv("DISPLAY");
    testing_support::ChildProcess command(
        arguments, display != nullptr ? std::optional<std::string>(display) : std::nullopt);
    const auto status = command.WaitFor(std::chrono::seconds(timeoutSeconds));
    return status && status->Exited ? status->Code : -1;
}

}  // namespace testx
