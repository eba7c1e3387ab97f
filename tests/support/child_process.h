// Child processes for the tests and the benchmarks: X servers, window
// managers, compositors, tools and the program under test, each killed and
// reaped when its owner goes. The one way the test tree starts a program.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace testing_support {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How a reaped child ended.
struct ExitStatus {
    bool Exited = false;  // returned from main or called exit()
    int Code = 0;         // exit code, when Exited
    int Signal = 0;       // terminating signal, when not Exited
    bool CoreDumped = false;
    long PeakRssKiB = 0;  // the child's peak resident set, from wait4

    std::string Describe() const;
};

// Polls cond every few milliseconds until it holds or the timeout passes.
// Returns whether it held.
template <typename Cond>
bool WaitUntil(Cond cond, milliseconds timeout, milliseconds step = milliseconds(5));

void SleepFor(milliseconds duration);

// Where `name` is found on PATH, as execvp would find it; a name with a slash
// is taken as it is. Throws std::runtime_error naming the program when there
// is none to run.
std::string FindProgram(const std::string& name);

// The environment of this process with DISPLAY replaced by `display` (or
// removed, for std::nullopt) and `more` ("NAME=value" each) set as well.
std::vector<std::string> ChildEnvironment(const std::optional<std::string>& display,
                                          const std::vector<std::string>& more = {});
// The environment of this process with no display at all: no DISPLAY and
// none of a Wayland compositor's (WAYLAND_DISPLAY, WAYLAND_SOCKET,
// XDG_RUNTIME_DIR, SWAYSOCK); `more` set as well.
std::vector<std::string> DisplaylessEnvironment(const std::vector<std::string>& more = {});
// A Wayland client's: DisplaylessEnvironment with the compositor's
// XDG_RUNTIME_DIR and WAYLAND_DISPLAY (its socket's name there) and `more`.
std::vector<std::string> WaylandClientEnvironment(const std::string& runtimeDir,
                                                  const std::string& socket,
                                                  const std::vector<std::string>& more = {});

// A child process started with fork/exec, its program found on PATH once
// (FindProgram; the constructor throws if there is none). `display` replaces
// DISPLAY in the child's environment; std::nullopt removes it. stdout and
// stderr go to files, so a chatty child can never block on a full pipe.
// With RADARCHART_TEST_VERBOSE set, what it wrote to stderr is copied to
// ours when it is reaped or killed, for a person to read.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::optional<std::string>& display);
    // The same with the child's whole environment given ("NAME=value" each),
    // for a child of another display system (a Wayland compositor's client).
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
    ~ChildProcess();  // SIGKILL and reap if still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // Reaps the child if it has ended; does not wait.
    bool Running();
    // Waits up to timeout for the child to end and reaps it.
    std::optional<ExitStatus> WaitFor(milliseconds timeout);
    std::optional<ExitStatus> LastStatus() const { return status_; }
    void Kill(int signal);
    // The signal to the child's whole process group (it leads its own), for
    // a child that starts helpers of its own.
    void KillGroup(int signal);
    // Everything the child has written to stdout, or stderr, so far.
    std::string Stdout() const;
    std::string Stderr() const;

private:
    void Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
    bool Reap(int options);

    std::string program_;  // as found on PATH
    pid_t pid_ = -1;
    int stdout_ = -1;  // capture files, unlinked at once: nothing is left
    int stderr_ = -1;  // behind even when the test process dies
    std::optional<ExitStatus> status_;
};

// Runs `body` in a forked child and returns what it returned, or a
// default Result when the child died first: for a test of a layer that opens
// its display once per process. Result crosses a pipe as bytes.
template <typename Result, typename Body>
Result InChildProcess(Body body);

// Resident memory of a live process (VmRSS of /proc/PID/status), in KiB.
long ResidentKiB(pid_t pid);
// User plus system CPU time a live process has used so far, in seconds.
double CpuSeconds(pid_t pid);

template <typename Cond>
bool WaitUntil(Cond cond, milliseconds timeout, milliseconds step) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (cond()) return true;
        if (Clock::now() >= deadline) return false;
        SleepFor(step);
    }
}

template <typename Result, typename Body>
Result InChildProcess(Body body) {
    static_assert(std::is_trivially_copyable_v<Result>);
    Result result{};
    int fds[2];
    if (pipe(fds) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Result made = body();
        ssize_t ignored = write(fds[1], &made, sizeof made);
        (void)ignored;
        _exit(0);
    }
    close(fds[1]);
    if (read(fds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result))
        result = Result{};
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return result;
}

}  // namespace testing_support
