// A private headless sway for a benchmark run (pixman renderer, no input
// devices, its output at 1000 Hz so that a look at the screen waits at most a
// millisecond for a frame), in a runtime folder of its own; as root it runs
// as `nobody`, since sway refuses root. Windows float at their own size in
// the middle of a white output, so a program and its floor of the same size
// show their client areas at the same place.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace bench_support {

class PrivateSway {
public:
    static constexpr int Width = 1600, Height = 1200;

    PrivateSway() {
        char dir[] = "/tmp/radarchart-bench-sway-XXXXXX";
        if (!mkdtemp(dir)) return;
        dir_ = dir;
        chmod(dir, 0700);
        const bool root = geteuid() == 0;
        if (root && chown(dir, 65534, 65534) != 0) return;
        const std::string config = dir_ + "/config";
        std::ofstream(config) << "output HEADLESS-1 mode --custom " << Width << "x" << Height
                              << "@1000Hz position 0 0 bg #FFFFFF solid_color\n"
                              << "default_border none\ndefault_floating_border none\n"
                              << "for_window [title=\".*\"] floating enable\n"
                              << "xwayland disable\n";
        chmod(config.c_str(), 0644);
        // Found on PATH before the fork, where a missing one can be named.
        std::string sway, setpriv;
        try {
            sway = testing_support::FindProgram("sway");
            if (root) setpriv = testing_support::FindProgram("setpriv");
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
            setenv("WLR_BACKENDS", "headless", 1);
            setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
            setenv("WLR_RENDERER", "pixman", 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            if (root) {
                setenv("HOME", dir_.c_str(), 1);
                execl(setpriv.c_str(), "setpriv", "--reuid=65534", "--regid=65534",
                      "--clear-groups", sway.c_str(), "-c", config.c_str(),
                      static_cast<char*>(nullptr));
            } else {
                execl(sway.c_str(), "sway", "-c", config.c_str(), static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline && socket_.empty()) {
            for (const auto& e : std::filesystem::directory_iterator(dir_)) {
                const std::string name = e.path().filename().string();
                if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos)
                    socket_ = name;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // swaybg paints the background a little after the socket is there.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ~PrivateSway() {
        if (pid_ > 0) {
            kill(-pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }
    PrivateSway(const PrivateSway&) = delete;
    PrivateSway& operator=(const PrivateSway&) = delete;

    bool Started() const { return !socket_.empty(); }
    // This process and its children as the compositor's clients, with no X
    // server to fall back on.
    void UseIt() const {
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
        unsetenv("DISPLAY");
    }
    const std::string& Dir() const { return dir_; }

private:
    pid_t pid_ = -1;
    std::string dir_, socket_;
};

}  // namespace bench_support
