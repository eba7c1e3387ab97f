/*
 * Runs a sway compositor as a child process in a fresh temporary folder, and removes both on
 * destruction. The constructor sets runtimeDir_, then process_, then polls the folder for the
 * socket names and asks swaymsg for an answer through Run. Run, ClientEnvironment and BecomeClient
 * all build on those names, so they are of use only once the wait has succeeded.
 */
#include "headless_sway.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support {

namespace {

// The account sway runs under when we are root.
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

}  // namespace

HeadlessSway::HeadlessSway(const std::string& config) {
    std::string dir = "/tmp/radarchart-sway-XXXXXX";
    if (!mkdtemp(&dir[0])) throw std::runtime_error("mkdtemp failed");
    runtimeDir_ = dir;
    chmod(dir.c_str(), 0700);
    try {
        const bool root = geteuid() == 0;
        // The folder has mode 0700, so sway running as nobody could neither enter it nor create
        // its sockets there if root kept it.
        if (root && chown(dir.c_str(), Nobody, NoGroup) != 0)
            throw std::runtime_error("cannot give " + dir + " to nobody");
        const std::string file = dir + "/config";
        std::ofstream(file) << config;
        // As root, the file is written after the chown and stays root's own; 0644 lets nobody read
        // it whatever the umask is.
        chmod(file.c_str(), 0644);
        std::vector<std::string> more = {"XDG_RUNTIME_DIR=" + dir, "WLR_BACKENDS=headless",
                                         "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"};
        std::vector<std::string> argv = {"sway", "-c", file};
        if (root) {
            more.push_back("HOME=" + dir);  // nobody's own is not there to write to
            argv = {"setpriv",
                    "--reuid=" + std::to_string(Nobody),
                    "--regid=" + std::to_string(NoGroup),
                    "--clear-groups",
                    FindProgram("sway"),
                    "-c",
                    file};
        }
        process_ = std::make_unique<ChildProcess>(argv, DisplaylessEnvironment(more));
    } catch (...) {
        // A constructor that throws gets no destructor call, so the folder has to go here.
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir_, ignored);
        throw;
    }
    // sway names its sockets itself: the first free wayland-N, and its IPC
    // socket sway-ipc.UID.PID.sock.
    started_ = WaitUntil(
        [&] {
            // Returning true for a sway that has ended only cuts the wait short; the check after
            // it turns the result into false.
            if (!process_->Running()) return true;
            for (const auto& entry : std::filesystem::directory_iterator(runtimeDir_)) {
                const std::string name = entry.path().filename().string();
                // With wayland-1 and wayland-1.lock present, only the first is taken.
                if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos)
                    socket_ = name;
                if (name.rfind("sway-ipc.", 0) == 0) ipcSocket_ = entry.path().string();
            }
            bool ok = false;
            if (!socket_.empty() && !ipcSocket_.empty()) Run({"swaymsg", "-t", "get_outputs"}, &ok);
            return ok;
        },
        milliseconds(20000), milliseconds(20));
    started_ = started_ && process_->Running();
}

HeadlessSway::~HeadlessSway() {
    if (process_->Running()) {
        process_->KillGroup(SIGTERM);
        if (!process_->WaitFor(milliseconds(3000))) process_->KillGroup(SIGKILL);
        process_->WaitFor(milliseconds(3000));
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir_, ignored);
}

std::vector<std::string> HeadlessSway::ClientEnvironment(
    const std::vector<std::string>& extra) const {
    return WaylandClientEnvironment(runtimeDir_, socket_, extra);
}

void HeadlessSway::BecomeClient() const {
    unsetenv("DISPLAY");
    // libwayland prefers an inherited connection in WAYLAND_SOCKET to the name in WAYLAND_DISPLAY.
    unsetenv("WAYLAND_SOCKET");
    setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
    setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
    setenv("SWAYSOCK", ipcSocket_.c_str(), 1);
}

std::string HeadlessSway::Run(const std::vector<std::string>& argv, bool* ok) const {
    ChildProcess child(argv, ClientEnvironment({"SWAYSOCK=" + ipcSocket_}));
    const auto status = child.WaitFor(milliseconds(10000));
    // A death by signal counts as failure, as does a wait that yields no status.
    if (ok) *ok = status && status->Exited && status->Code == 0;
    return child.Stdout();
}

void HeadlessSway::Kill() {
    // The folder stays until destruction, and Started() keeps its earlier answer.
    process_->KillGroup(SIGKILL);
    process_->WaitFor(milliseconds(3000));
}

}  // namespace testing_support
