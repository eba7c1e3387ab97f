/*
 * Starts a test's display as a chain of processes: the X server, or a nested one inside a host
 * server, then the optional visual filter, then the window manager. Filter and manager both
 * connect to the server by its name, so the destructor stops them before it. Only ClientName()
 * leads through the filter.
 */
#include "VirtualDisplay.h"

namespace e2e {

VirtualDisplay::VirtualDisplay(Manager manager, const ServerOptions& options) : manager_(manager) {
    // Backing store off: an uncovered part of a window must be repainted by
    // its owner, never restored by the server.
    const std::string size = std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x";
    const std::string depth = std::to_string(options.Depth);
    // With Depth 8 a plain screen is 1600x1200x8; nested, the host gets 1600x1200x24 and Xephyr
    // the 8.
    std::vector<std::string> arguments{
        "Xvfb",      "-screen", "0",   size + (options.Nested ? "24" : depth),
        "-nolisten", "tcp",     "-bs", "-noreset"};
    if (!options.Nested)
        arguments.insert(arguments.end(), options.Arguments.begin(), options.Arguments.end());
    server_ = std::make_unique<PrivateXServer>(arguments);
    if (options.Nested) {
        host_ = std::move(server_);
        arguments = {"Xephyr", "-screen", size + depth, "-nolisten", "tcp", "-bs", "-noreset"};
        arguments.insert(arguments.end(), options.Arguments.begin(), options.Arguments.end());
        server_ = std::make_unique<PrivateXServer>(arguments, host_->Display());
    }
    name_ = server_->Display();
    if (!options.KeepVisualClasses.empty())
        filter_ = std::make_unique<VisualFilter>(name_, options.KeepVisualClasses);

    if (manager_ != Manager::Unmanaged)
        window_manager_ =
            std::make_unique<testing_support::WindowManager>(manager_, name_, options.OpenboxRule);
}

// The old manager goes first because an X screen accepts one manager at a time. The new one starts
// without the OpenboxRule.
void VirtualDisplay::ReplaceManager(Manager next) {
    StopManager();
    manager_ = next;
    if (manager_ != Manager::Unmanaged)
        window_manager_ = std::make_unique<testing_support::WindowManager>(manager_, name_);
}

const std::string& VirtualDisplay::ClientName() const {
    return filter_ != nullptr ? filter_->Name() : name_;
}

VirtualDisplay::~VirtualDisplay() {
    StopManager();
    filter_.reset();
    server_.reset();
    host_.reset();
}

void VirtualDisplay::StopManager() {
    window_manager_.reset();
}

// The server dies while its manager is still connected. A second call does nothing; a nested
// server's host stays up until destruction.
void VirtualDisplay::KillServer() {
    if (!server_) return;
    server_->Kill();
    StopManager();
    server_.reset();
}

}  // namespace e2e
