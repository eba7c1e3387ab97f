// First frame on Wayland: from starting a program to its picture being on
// screen, beside two Wayland floors that show a window of the outer size with
// one black wl_shm buffer, committed once: one in C++ built as the program
// is, using the system's shared C++ runtime (wayland_floor_window_cxx),
// against which the target is set, and the bare one, the same without the
// C++ runtime (wayland_floor_window); and the peak resident memory of each.
//
//   wayland_first_frame_bench [--runs N] [--program PATH] [--floor PATH]
//                             [--floor-probe RRGGBB] [--bare-floor PATH]
//
// (--floor another build of the program with --floor-probe 808080 compares
// two builds, run in turn in the same way: the "floor" then runs with the
// program's environment and is done when its ring shows.)
//
// Starts its own headless sway (bench/support/bench_sway.h), where the
// windows float at their own size in the middle of a white output, and runs
// the three in turn, the bare floor, the C++ floor, the program, N times
// after one warm-up round. The program runs with RADARCHART_DRIVER=wayland
// and no DISPLAY. A run's time ends when a probe pixel inside the client
// area shows its final colour (read through wlroots' screencopy on a
// connection of the benchmark's): for the program a pixel of the grey ring,
// for a floor the same pixel black. All are 615 x 582 (sway draws no border
// here), so the probe is placed relative to the middle of the output and
// the window's height. Peak RSS comes from wait4 once sway has closed the
// window.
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
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wayland-client.h>

#include "bench_sway.h"
#include "subject_runs.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench_support::SwayHeight;
using bench_support::SwayWidth;

constexpr int Width = 615, Height = 582;
// Inside the ring's stroke at its lowest point, away from spokes, ticks and
// the data polygon (client coordinates).
constexpr int ProbeX = 300, ProbeY = 500;
constexpr unsigned RingGrey = 0x808080, Black = 0x000000;

// The sway this run started; ended on any exit.
std::unique_ptr<testing_support::HeadlessSway> sway;

[[noreturn]] void Die(const std::string& why) {
    std::fprintf(stderr, "wayland_first_frame_bench: %s\n", why.c_str());
    sway.reset();
    std::exit(1);
}

// The measured start has a fork and exec of its own, as first_frame_bench's
// on X11, so that what the time holds stays the same from run to run and
// from one build of this benchmark to the next (ChildProcess would also make
// its capture files and set limits there). `env`: more variables, set in the
// child.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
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
        dup2(null, 1);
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
    const int x = (SwayWidth - Width) / 2 + ProbeX;
    const int y = (SwayHeight - clientHeight) / 2 + ProbeY;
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
    sway->Run({"swaymsg", "[pid=" + std::to_string(pid) + "] kill"});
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

using Subject = bench_support::Subject<Run>;
using bench_support::Field;
using bench_support::FirstFrame;
using bench_support::Median;
using bench_support::PairwiseRatio;
using bench_support::PeakRss;

}  // namespace

int main(int argc, char** argv) {
    int runs = 11;
    // The program, the C++ floor the target is set against, and the floor
    // that loads no C++ runtime.
    Subject program{"program", RADARCHART_PROGRAM, RingGrey, {}};
    Subject cxxFloor{"C++ floor", CXX_FLOOR_PROGRAM, Black, {}};
    Subject bareFloor{"bare floor", BARE_FLOOR_PROGRAM, Black, {}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--program" && i + 1 < argc)
            program.Program = argv[++i];
        else if (arg == "--floor" && i + 1 < argc)
            cxxFloor.Program = argv[++i];
        else if (arg == "--bare-floor" && i + 1 < argc)
            bareFloor.Program = argv[++i];
        else if (arg == "--floor-probe" && i + 1 < argc)
            cxxFloor.Probe = std::strtoul(argv[++i], nullptr, 16);
        else
            Die("usage: wayland_first_frame_bench [--runs N] [--program PATH] [--floor PATH] "
                "[--floor-probe RRGGBB] [--bare-floor PATH]");
    }
    sway = bench_support::StartSway("wayland_first_frame_bench");
    if (!sway) return 1;
    ScreenProbe screen;
    if (!screen.Ready()) Die("sway offers no screencopy");
    probe = &screen;

    Subject* subjects[] = {&bareFloor, &cxxFloor, &program};
    std::printf("%-4s %-10s %10s %10s\n", "run", "", "ms", "peak KiB");
    for (int i = 0; i <= runs; ++i) {
        for (Subject* subject : subjects) {
            // The program, and another build of it as the floor, run through the
            // Wayland driver.
            const Run run = Measure(subject->Program, unsigned(subject->Probe), Height,
                                    subject->Probe != Black);
            if (i == 0) continue;  // warm-up
            std::printf("%-4d %-10s %10.1f %10ld\n", i, subject->Name, run.FirstFrameMs,
                        run.PeakRssKiB);
            subject->Runs.push_back(run);
        }
    }
    sway.reset();

    std::printf("\nheadless sway; medians over %d runs\n", runs);
    std::printf("%-10s %10s %10s\n", "", "ms", "peak KiB");
    for (const Subject* subject : subjects)
        std::printf("%-10s %10.1f %10.0f\n", subject->Name,
                    Median(Field(subject->Runs, FirstFrame<Run>)),
                    Median(Field(subject->Runs, PeakRss<Run>)));
    std::printf(
        "\nprogram / floor, median of the per-run ratios (target against the C++ floor:\n"
        "first frame <= 1.2)\n");
    for (const Subject* floor : {&cxxFloor, &bareFloor})
        std::printf("  / %-10s first frame %.2f, peak RSS %.2f\n", floor->Name,
                    PairwiseRatio(program, *floor, FirstFrame<Run>),
                    PairwiseRatio(program, *floor, PeakRss<Run>));
    return 0;
}
