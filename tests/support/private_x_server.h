// For tests and benchmarks: a private X server. Started with -displayfd, it
// takes a free display and says which, so servers started side by side never
// pick the same one. Programs are found on PATH (FindProgram). POSIX and the C++ library
// only, no test framework.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Where `name` is found on PATH, as execvp would find it: for a caller that
// must give exec a path. A name with a slash, or one not found, comes back
// as it is (exec then fails on it).
inline std::string FindProgram(const std::string& name) {
    const char* path = getenv("PATH");
    if (name.empty() || name.find('/') != std::string::npos || path == nullptr) return name;
    for (std::string rest = path;;) {
        const size_t colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string::npos) return name;
        rest.erase(0, colon + 1);
    }
}

// Starts `arguments` in the background, its standard streams on /dev/null
// (standard error left open with RADARCHART_TEST_VERBOSE set) and no
// descriptor of ours but `keepFd`; its pid.
inline pid_t SpawnQuietly(const std::vector<std::string>& arguments, int keepFd = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    if (getenv("RADARCHART_TEST_VERBOSE") == nullptr) dup2(null, 2);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) close(fd);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Asks `pid` to end, and makes it after two seconds.
inline void StopProcess(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct PrivateXServer {
    pid_t Pid = -1;       // -1: it did not start
    std::string Display;  // ":N"
};

// Starts the X server `arguments` names (its program first; -displayfd is
// added) and waits up to ten seconds for the display it took.
inline PrivateXServer StartPrivateXServer(std::vector<std::string> arguments) {
    PrivateXServer server;
    int fds[2];
    if (arguments.empty() || pipe(fds) != 0) return server;
    arguments.insert(arguments.begin() + 1, {"-displayfd", std::to_string(fds[1])});
    const pid_t pid = SpawnQuietly(arguments, fds[1]);
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    for (char c = 0; poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n';)
        number += c;
    close(fds[0]);
    if (number.empty()) {
        StopProcess(pid);
        return server;
    }
    server.Pid = pid;
    server.Display = ":" + number;
    return server;
}

}  // namespace testing_support
