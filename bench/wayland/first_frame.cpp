// First frame on Wayland: from starting a program to its picture being on
// screen, beside the Wayland floor (wayland_floor_window: one black wl_shm
// buffer of the outer size, committed once), and the peak resident memory of
// each.
//
//   wayland_first_frame_bench [--runs N] [--program PATH] [--floor PATH]
//                             [--floor-probe RRGGBB]
//
// (--floor another build of the program with --floor-probe 808080 compares
// two builds, run in turn in the same way: the "floor" then runs with the
// program's environment and is done when its ring shows.)
//
// Starts its own headless sway (bench/support/private_sway.h), where both
// windows float at their own size in the middle of a white output, and runs
// the two in turn, floor then program, N times after one warm-up pair. The
// program runs with RADARCHART_DRIVER=wayland and no DISPLAY. A run's time
// ends when a probe pixel inside the client area shows its final colour
// (read through wlroots' screencopy on a connection of the benchmark's): for the program a pixel
// of the grey ring, for the floor the same pixel black. Both clients are 615
// pixels wide; their heights differ by what the compositor's frame would
// take (none here: sway draws no border), so the probe is placed relative to
// the middle of the output and each window's height. Peak RSS comes from
// wait4 once sway has closed the window.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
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

#include <wayland-client.h>

#include "private_sway.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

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

// One pixel of the output at a time, through wlroots' screencopy: a
// connection kept open for the whole run, so a probe costs one copy (grim,
// a process per probe, took 14 - 23 ms a look here).
class ScreenProbe {
public:
    ScreenProbe() {
        display_ = wl_display_connect(nullptr);
        if (!display_) return;
        wl_registry* registry = wl_display_get_registry(display_);
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
                auto* self = static_cast<ScreenProbe*>(data);
                if (!std::strcmp(interface, wl_shm_interface.name))
                    self->shm_ =
                        static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
                else if (!std::strcmp(interface, wl_output_interface.name) && !self->output_)
                    self->output_ =
                        static_cast<wl_output*>(wl_registry_bind(r, name, &wl_output_interface, 1));
                else if (!std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name))
                    self->manager_ = static_cast<zwlr_screencopy_manager_v1*>(
                        wl_registry_bind(r, name, &zwlr_screencopy_manager_v1_interface, 1));
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip(display_);
    }
    bool Ready() const { return shm_ && output_ && manager_; }

    // The output's pixel at (x, y) as 0xRRGGBB; ~0u when none could be had.
    unsigned Pixel(int x, int y) {
        state_ = State::Waiting;
        zwlr_screencopy_frame_v1* frame =
            zwlr_screencopy_manager_v1_capture_output_region(manager_, 0, output_, x, y, 1, 1);
        static const zwlr_screencopy_frame_v1_listener listener = {
            [](void* data, zwlr_screencopy_frame_v1* f, uint32_t format, uint32_t w, uint32_t h,
               uint32_t stride) {
                auto* self = static_cast<ScreenProbe*>(data);
                self->format_ = format;
                if (!self->Buffer(format, w, h, stride)) {
                    self->state_ = State::Failed;
                    return;
                }
                zwlr_screencopy_frame_v1_copy(f, self->buffer_);
            },
            [](void*, zwlr_screencopy_frame_v1*, uint32_t) {},
            [](void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
                static_cast<ScreenProbe*>(data)->state_ = State::Done;
            },
            [](void* data, zwlr_screencopy_frame_v1*) {
                static_cast<ScreenProbe*>(data)->state_ = State::Failed;
            }};
        zwlr_screencopy_frame_v1_add_listener(frame, &listener, this);
        while (state_ == State::Waiting)
            if (wl_display_dispatch(display_) < 0) Die("lost the compositor");
        zwlr_screencopy_frame_v1_destroy(frame);
        if (state_ != State::Done) return ~0u;
        const uint32_t p = *static_cast<const uint32_t*>(pixels_);
        // Little-endian 32-bit formats: XRGB/ARGB as 0xAARRGGBB, XBGR/ABGR swapped.
        if (format_ == WL_SHM_FORMAT_XBGR8888 || format_ == WL_SHM_FORMAT_ABGR8888)
            return (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
        return p & 0xFFFFFF;
    }

private:
    enum class State { Waiting, Done, Failed };
    bool Buffer(uint32_t format, uint32_t w, uint32_t h, uint32_t stride) {
        if (buffer_ && format == bufferFormat_) return true;
        const size_t bytes = size_t(stride) * h;
        const int fd = memfd_create("probe", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(bytes)) != 0) return false;
        pixels_ = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, int32_t(bytes));
        buffer_ =
            wl_shm_pool_create_buffer(pool, 0, int32_t(w), int32_t(h), int32_t(stride), format);
        wl_shm_pool_destroy(pool);
        close(fd);
        bufferFormat_ = format;
        return pixels_ != MAP_FAILED;
    }

    wl_display* display_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_output* output_ = nullptr;
    zwlr_screencopy_manager_v1* manager_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    uint32_t bufferFormat_ = 0, format_ = 0;
    void* pixels_ = nullptr;
    State state_ = State::Waiting;
};

ScreenProbe* probe = nullptr;

unsigned Pixel(int x, int y) {
    return probe->Pixel(x, y);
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
    unsigned floorProbe = Black;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--program" && i + 1 < argc)
            program = argv[++i];
        else if (arg == "--floor" && i + 1 < argc)
            floorProgram = argv[++i];
        else if (arg == "--floor-probe" && i + 1 < argc)
            floorProbe = unsigned(std::strtoul(argv[++i], nullptr, 16));
        else
            Die("usage: wayland_first_frame_bench [--runs N] [--program PATH] [--floor PATH] "
                "[--floor-probe RRGGBB]");
    }
    PrivateSway sway;
    if (!sway.Started()) Die("sway did not start");
    sway.UseIt();
    ScreenProbe screen;
    if (!screen.Ready()) Die("sway offers no screencopy");
    probe = &screen;
    // swaymsg finds sway through SWAYSOCK.
    for (const auto& e : std::filesystem::directory_iterator(sway.Dir()))
        if (e.path().filename().string().rfind("sway-ipc.", 0) == 0)
            setenv("SWAYSOCK", e.path().c_str(), 1);

    std::vector<double> floorMs, programMs, floorRss, programRss, timeRatio, rssRatio;
    std::printf("%-4s %14s %14s %12s %12s\n", "run", "floor ms", "program ms", "floor KiB",
                "program KiB");
    for (int i = 0; i <= runs; ++i) {
        const Run f = Measure(floorProgram, floorProbe, Height, floorProbe != Black);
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
