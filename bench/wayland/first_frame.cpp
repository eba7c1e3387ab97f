// First frame on Wayland: from starting a program to its picture being on
// screen, beside the Wayland floor (wayland_floor_window: one black wl_shm
// buffer of the outer size, committed once), and the peak resident memory of
// each.
//
//   wayland_first_frame_bench [--runs N] [--program PATH] [--floor PATH]
//
// Starts its own headless sway (bench/support/private_sway.h), where both
// windows float at their own size in the middle of a white output, and runs
// the two in turn, floor then program, N times after one warm-up pair. The
// program runs with RADARCHART_DRIVER=wayland and no DISPLAY. A run's time
// ends when a probe pixel inside the client area shows its final colour
// (grim reads that one pixel through wlr-screencopy): for the program a pixel
// of the grey ring, for the floor the same pixel black. Both clients are 615
// pixels wide; their heights differ by what the compositor's frame would
// take (none here: sway draws no border), so the probe is placed relative to
// the middle of the output and each window's height. Peak RSS comes from
// wait4 once sway has closed the window.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "private_sway.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench_support::PrivateSway;

constexpr int Width = 615, Height = 582;
// Inside the ring's stroke at its lowest point, away from spokes, ticks and
// the data polygon (client coordinates).
constexpr int ProbeX = 300, ProbeY = 500;
constexpr unsigned RingGrey = 0x808080, Black = 0x000000;

[[noreturn]] void Die(const std::string& why) {
    std::fprintf(stderr, "wayland_first_frame_bench: %s\n", why.c_str());
    std::exit(1);
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int out = -1) {
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(&a[0]);
    argp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) Die("fork failed");
    if (pid == 0) {
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out >= 0 ? out : null, 1);
        dup2(null, 2);
        execv(argp[0], argp.data());
        _exit(127);
    }
    return pid;
}

// The output's pixel at (x, y), through grim; ~0u when none could be had.
unsigned Pixel(int x, int y) {
    int fds[2];
    if (pipe(fds) != 0) Die("pipe failed");
    const std::string region = std::to_string(x) + "," + std::to_string(y) + " 1x1";
    const pid_t pid = Spawn({"/usr/bin/grim", "-g", region, "-t", "ppm", "-"}, {}, fds[1]);
    close(fds[1]);
    std::string data;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) data.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (data.size() < 3) return ~0u;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + data.size() - 3);
    return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
}

struct Run {
    double FirstFrameMs = 0;
    long PeakRssKiB = 0;
};

Run Measure(const std::string& program, unsigned expected, int clientHeight, bool viaDriver) {
    // Floating windows are centred on the output.
    const int x = (PrivateSway::Width - Width) / 2 + ProbeX;
    const int y = (PrivateSway::Height - clientHeight) / 2 + ProbeY;
    std::vector<std::string> env;
    if (viaDriver) env.push_back("RADARCHART_DRIVER=wayland");
    Run run;
    const auto start = Clock::now();
    const pid_t pid = Spawn({program}, env);
    const auto deadline = start + std::chrono::seconds(30);
    while (Pixel(x, y) != expected) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            Die(program + ": no first frame within 30 s");
        }
    }
    run.FirstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Closed by the compositor, as a user would close it.
    const pid_t closer = Spawn({"/usr/bin/swaymsg", "[pid=" + std::to_string(pid) + "] kill"}, {});
    waitpid(closer, nullptr, 0);
    int status = 0;
    rusage usage{};
    const auto closeDeadline = Clock::now() + std::chrono::seconds(10);
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (Clock::now() > closeDeadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            std::fprintf(stderr, "wayland_first_frame_bench: %s did not close; killed\n",
                         program.c_str());
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    run.PeakRssKiB = usage.ru_maxrss;
    // Let the probe see the white background again before the next run.
    const auto gone = Clock::now() + std::chrono::seconds(2);
    while (Pixel(x, y) != 0xFFFFFF && Clock::now() < gone) {
    }
    return run;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 11;
    std::string program = RADARCHART_PROGRAM, floorProgram = FLOOR_PROGRAM;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--program" && i + 1 < argc)
            program = argv[++i];
        else if (arg == "--floor" && i + 1 < argc)
            floorProgram = argv[++i];
        else
            Die("usage: wayland_first_frame_bench [--runs N] [--program PATH] [--floor PATH]");
    }
    PrivateSway sway;
    if (!sway.Started()) Die("sway did not start");
    sway.UseIt();
    // swaymsg finds sway through SWAYSOCK.
    for (const auto& e : std::filesystem::directory_iterator(sway.Dir()))
        if (e.path().filename().string().rfind("sway-ipc.", 0) == 0)
            setenv("SWAYSOCK", e.path().c_str(), 1);

    std::vector<double> floorMs, programMs, floorRss, programRss, timeRatio, rssRatio;
    std::printf("%-4s %14s %14s %12s %12s\n", "run", "floor ms", "program ms", "floor KiB",
                "program KiB");
    for (int i = 0; i <= runs; ++i) {
        const Run f = Measure(floorProgram, Black, Height, false);
        const Run p = Measure(program, RingGrey, Height, true);
        if (i == 0) continue;  // warm-up
        std::printf("%-4d %14.1f %14.1f %12ld %12ld\n", i, f.FirstFrameMs, p.FirstFrameMs,
                    f.PeakRssKiB, p.PeakRssKiB);
        floorMs.push_back(f.FirstFrameMs);
        programMs.push_back(p.FirstFrameMs);
        floorRss.push_back(double(f.PeakRssKiB));
        programRss.push_back(double(p.PeakRssKiB));
        timeRatio.push_back(p.FirstFrameMs / f.FirstFrameMs);
        rssRatio.push_back(double(p.PeakRssKiB) / double(f.PeakRssKiB));
    }
    std::printf("\nheadless sway; medians over %d runs (pairwise ratio: median of program/floor)\n",
                runs);
    std::printf("first frame: floor %.1f ms, program %.1f ms, ratio %.2f (pairwise %.2f)\n",
                Median(floorMs), Median(programMs), Median(programMs) / Median(floorMs),
                Median(timeRatio));
    std::printf("peak RSS:    floor %.0f KiB, program %.0f KiB, ratio %.2f (pairwise %.2f)\n",
                Median(floorRss), Median(programRss), Median(programRss) / Median(floorRss),
                Median(rssRatio));
    return 0;
}
