/*
 * Starts a program by fork and execve, captures its output in unlinked temporary files, and
 * records how it ended. Both constructors resolve the program, open the two capture files and pass
 * a ready environment to Start. Afterwards Running, WaitFor and the destructor go through Reap,
 * which fills status_ once; a set status_ means the pid is no longer ours to signal or wait for.
 * The free functions build environments, search PATH and read /proc figures for a pid.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {

// An anonymous file: the child writes to it, the parent reads it back. Not
// inherited by other children (dup2 into 1 and 2 clears close-on-exec).
int CaptureFile() {
    std::string path = "/tmp/radarchart-e2e-XXXXXX";
    // mkostemp writes the chosen name over the XXXXXX in place, so path then holds the real name
    // for unlink. The open descriptor keeps the file alive without a name.
    const int fd = mkostemp(&path[0], O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("mkstemp: " + std::string(std::strerror(errno)));
    unlink(path.c_str());
    return fd;
}

// The result points into `strings`, which must outlive it and stay unmodified. The closing null is
// how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(&s[0]);
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        if (access(name.c_str(), X_OK) != 0)
            throw std::runtime_error("cannot run " + name + ": " + std::strerror(errno));
        return name;
    }
    const char* path = getenv("PATH");
    if (!name.empty() && path != nullptr) {
        // Takes one directory per turn: "/usr/bin::/bin" gives "/usr/bin", then an empty entry,
        // which means the current directory, then "/bin". The last entry has no colon, so substr
        // takes all of it and the loop ends.
        for (std::string rest = path;;) {
            const size_t colon = rest.find(':');
            const std::string dir = rest.substr(0, colon);
            const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
            if (colon == std::string::npos) break;
            rest.erase(0, colon + 1);
        }
    }
    throw std::runtime_error("no program \"" + name + "\" on PATH (is it installed?)");
}

namespace {

// Ours without the variables `removed` names ("NAME=" each) and those that
// `more` sets, then `set` and `more`.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& removed,
                                            const std::vector<std::string>& set,
                                            const std::vector<std::string>& more) {
    // Compares up to and including the '=', so "DISPLAY=:0" is matched on its first 8 characters
    // and DISPLAY never matches a longer name that starts the same. `set` is not consulted: a name
    // in it must also be in `removed`, or the child gets it twice.
    auto replaced = [&](const char* variable) {
        const char* equals = std::strchr(variable, '=');
        const size_t length = equals != nullptr ? size_t(equals - variable) + 1 : 0;
        if (length == 0) return false;
        for (const auto* list : {&removed, &more})
            for (const std::string& m : *list)
                if (m.compare(0, length, variable, length) == 0) return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) env.emplace_back(*e);
    env.insert(env.end(), set.begin(), set.end());
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

}  // namespace

std::vector<std::string> ChildEnvironment(const std::optional<std::string>& display,
                                          const std::vector<std::string>& more) {
    std::vector<std::string> set;
    if (display) set.push_back("DISPLAY=" + *display);
    return EnvironmentWithout({"DISPLAY="}, set, more);
}

std::vector<std::string> DisplaylessEnvironment(const std::vector<std::string>& more) {
    return EnvironmentWithout(
        {"DISPLAY=", "WAYLAND_DISPLAY=", "WAYLAND_SOCKET=", "XDG_RUNTIME_DIR=", "SWAYSOCK="}, {},
        more);
}

std::vector<std::string> WaylandClientEnvironment(const std::string& runtimeDir,
                                                  const std::string& socket,
                                                  const std::vector<std::string>& more) {
    std::vector<std::string> all = {"XDG_RUNTIME_DIR=" + runtimeDir, "WAYLAND_DISPLAY=" + socket};
    all.insert(all.end(), more.begin(), more.end());
    // The two new values survive the removal of the same names because `more` is appended after
    // our own environment has been filtered.
    return DisplaylessEnvironment(all);
}

std::string ExitStatus::Describe() const {
    std::ostringstream out;
    if (Exited)
        out << "exited with code " << Code;
    else
        out << "killed by signal " << Signal << " (" << strsignal(Signal) << ")"
            << (CoreDumped ? ", core dumped" : "");
    return out.str();
}

void SleepFor(milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::optional<std::string>& display)
    : program_(FindProgram(argv.at(0))), stdout_(CaptureFile()), stderr_(CaptureFile()) {
    Start(argv, ChildEnvironment(display));
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment)
    : program_(FindProgram(argv.at(0))), stdout_(CaptureFile()), stderr_(CaptureFile()) {
    Start(argv, environment);
}

void ChildProcess::Start(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment) {
    // Everything the child needs is built before fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> args = argv;
    // execve does not search PATH, so the child's argv[0] is the resolved path, not the name the
    // caller gave.
    args[0] = program_;
    std::vector<std::string> env = environment;
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (pid_ == 0) {
        // Reads from standard input meet end of file at once instead of waiting on the test's
        // terminal.
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(stdout_, 1);
        dup2(stderr_, 2);
        // A crash must show as a signal, not litter the build tree with cores.
        const rlimit noCore{0, 0};
        // Resource limits carry over execve, so this holds for the program itself.
        setrlimit(RLIMIT_CORE, &noCore);
        // Its own process group, so a stuck child cannot take the test down.
        setpgid(0, 0);
        execve(argp[0], argp.data(), envp.data());
        // Reached only when execve fails. The parent gets no exception: it sees exit code 127 and
        // this text in Stderr().
        const char msg[] = "exec failed\n";
        ssize_t ignored = write(2, msg, sizeof msg - 1);
        (void)ignored;
        // _exit, not exit: the parent's exit handlers and copied stdio buffers must not run or be
        // flushed a second time here.
        _exit(127);
    }
}

ChildProcess::~ChildProcess() {
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        // With no WNOHANG this blocks until the child is gone, so the stderr text read below
        // includes its last words.
        Reap(0);
    }
    if (getenv("RADARCHART_TEST_VERBOSE") != nullptr) {
        const std::string text = Stderr();
        if (!text.empty()) std::fprintf(stderr, "--- %s:\n%s", program_.c_str(), text.c_str());
    }
    close(stdout_);
    close(stderr_);
}

bool ChildProcess::Reap(int options) {
    // A pid can be waited for once; later calls answer from the stored status.
    if (status_) return true;
    int raw = 0;
    rusage usage{};
    pid_t r;
    // A signal handled by the test process can interrupt the wait, which is then simply repeated.
    do {
        r = wait4(pid_, &raw, options, &usage);
    } while (r < 0 && errno == EINTR);
    // Under WNOHANG wait4 returns 0 while the child still runs.
    if (r != pid_) return false;
    ExitStatus s;
    s.Exited = WIFEXITED(raw);
    // Code is also 0 for a child killed by a signal, so read Exited first.
    s.Code = s.Exited ? WEXITSTATUS(raw) : 0;
    s.Signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    s.CoreDumped = WIFSIGNALED(raw) && WCOREDUMP(raw);
    s.PeakRssKiB = usage.ru_maxrss;
    status_ = s;
    return true;
}

bool ChildProcess::Running() {
    return !Reap(WNOHANG);
}

std::optional<ExitStatus> ChildProcess::WaitFor(milliseconds timeout) {
    // Running reaps as a side effect, so status_ is set as soon as the poll succeeds. On a timeout
    // it stays empty and the child is left running.
    WaitUntil([&] { return !Running(); }, timeout, milliseconds(2));
    return status_;
}

void ChildProcess::Kill(int signal) {
    if (!status_) kill(pid_, signal);
}

void ChildProcess::KillGroup(int signal) {
    // Once the leader is reaped its id may be reused: its helpers are then
    // left to end with the X server.
    if (!status_) kill(-pid_, signal);
}

namespace {

std::string Captured(int fd) {
    // pread: the child shares the file offset, which must stay its own.
    std::string all;
    char buf[4096];
    ssize_t n;
    // The length read so far is the next offset: 10000 bytes are read at 0, 4096 and 8192, and the
    // read at 10000 returns 0 and ends the loop. Each call starts again from the beginning of the
    // file.
    while ((n = pread(fd, buf, sizeof buf, static_cast<off_t>(all.size()))) > 0)
        all.append(buf, static_cast<size_t>(n));
    return all;
}

}  // namespace

std::string ChildProcess::Stdout() const {
    return Captured(stdout_);
}

std::string ChildProcess::Stderr() const {
    return Captured(stderr_);
}

long ResidentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // strtol skips the padding after the 6 characters of "VmRSS:" and stops before the unit.
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    // No such line, or no such process.
    return -1;
}

double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name may hold blanks: fields are counted after its ')'.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Counting starts at 3 because the pid and the command name are fields 1 and 2.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    // Both counts are in clock ticks: at 100 ticks a second, 250 user and 50 system make 3.0
    // seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace testing_support
