// First frame: from starting a program to its picture being on screen, beside
// two floors that do the least (map the window, one buffer, one put): one in
// C++ built as the program is, against which the targets are set, and one in
// C that loads no C++ runtime. For each, the memory that is its own at the
// first frame (PSS and USS from /proc/PID/smaps_rollup) and its peak RSS.
//
//   first_frame_bench [--runs N] [--wm [openbox|fluxbox]] [--program PATH] [--floor PATH]
//                     [--c-floor PATH] [--probe RRGGBB] [--floor-probe RRGGBB]
//
// (--floor another build of the program with --floor-probe 808080 compares
// two builds, run by run.)
//
// Starts its own Xvfb (white root; with --wm, a window manager on it too:
// openbox, or fluxbox, which never answers _NET_REQUEST_FRAME_EXTENTS) and runs the
// three in turn, C floor, C++ floor, program, N times after one warm-up round.
// A run's time ends when a probe pixel of the window shows its final colour:
// for the program a pixel inside the grey ring, for a floor the same pixel
// black (in client coordinates, so under the manager's frame too); its PSS
// and USS (private clean + private dirty) are read then, while it waits for
// events. Peak RSS comes from wait4 once the run has been closed
// (WM_DELETE_WINDOW).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "private_x_server.h"
#include "subject_runs.h"
#include "window_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

// Inside the ring's 15-pixel stroke at its lowest point, away from spokes,
// ticks and the data polygon: opaque grey once the chart is there.
constexpr int ProbeX = 300, ProbeY = 500;
constexpr unsigned long RingGrey = 0x808080;
constexpr unsigned long Black = 0x000000;

// The X server this run started (tests/support/private_x_server.h, white
// root), and its window manager; ended on any exit.
std::unique_ptr<testing_support::PrivateXServer> server;
std::unique_ptr<testing_support::WindowManager> manager;

[[noreturn]] void Die(const std::string& why) {
    std::fprintf(stderr, "first_frame_bench: %s\n", why.c_str());
    manager.reset();
    server.reset();
    std::exit(1);
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& display) {
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(&a[0]);
    argp.push_back(nullptr);
    const std::string displayVar = "DISPLAY=" + display;
    const pid_t pid = fork();
    if (pid < 0) Die("fork failed");
    if (pid == 0) {
        if (!display.empty()) putenv(const_cast<char*>(displayVar.c_str()));
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argp[0], argp.data());
        _exit(127);
    }
    return pid;
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

bool LargeAndViewable(Display* dpy, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable && a.width > ProbeX &&
           a.height > ProbeY;
}

// The managed windows, from the manager's _NET_CLIENT_LIST: one request, where
// walking the tree of its frames would cost dozens per look and slow the
// server under the measured program.
std::vector<Window> ManagedClients(Display* dpy) {
    static const Atom clientList = XInternAtom(dpy, "_NET_CLIENT_LIST", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> clients;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), clientList, 0, 1024, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        clients.assign(ids, ids + count);
    }
    if (data) XFree(data);
    return clients;
}

bool withManager = false;
std::string managerName = "openbox";

// The program's window, once it is viewable: with no manager the one large
// child of the root, with one the large managed client (probed in client
// coordinates, inside the manager's frame).
Window FindMapped(Display* dpy) {
    if (withManager) {
        for (const Window w : ManagedClients(dpy))
            if (LargeAndViewable(dpy, w)) return w;
        return None;
    }
    Window root = None, parent = None, *children = nullptr, found = None;
    unsigned int n = 0;
    XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n);
    for (unsigned int i = 0; i < n && found == None; ++i)
        if (LargeAndViewable(dpy, children[i])) found = children[i];
    if (children) XFree(children);
    return found;
}

unsigned long Pixel(Display* dpy, Window w) {
    XImage* img = XGetImage(dpy, w, ProbeX, ProbeY, 1, 1, AllPlanes, ZPixmap);
    if (!img) return ~0ul;
    const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
}

void WaitGone(Display* dpy) {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (FindMapped(dpy) != None && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

struct Run {
    double FirstFrameMs = 0;
    long PeakRssKiB = 0;
    long PssKiB = 0;
    long UssKiB = 0;
};

// PSS and USS of a running process, KiB.
void ReadOwnMemory(pid_t pid, Run& run) {
    FILE* rollup = std::fopen(("/proc/" + std::to_string(pid) + "/smaps_rollup").c_str(), "r");
    if (rollup == nullptr) Die("cannot read /proc/PID/smaps_rollup");
    char line[256];
    long pss = 0, privateClean = 0, privateDirty = 0;
    while (std::fgets(line, sizeof line, rollup)) {
        std::sscanf(line, "Pss: %ld", &pss);
        std::sscanf(line, "Private_Clean: %ld", &privateClean);
        std::sscanf(line, "Private_Dirty: %ld", &privateDirty);
    }
    std::fclose(rollup);
    run.PssKiB = pss;
    run.UssKiB = privateClean + privateDirty;
}

Run Measure(Display* dpy, const std::string& display, const std::string& program,
            unsigned long expected) {
    Run run;
    const auto start = Clock::now();
    const pid_t pid = Spawn({program}, display);
    const auto deadline = start + std::chrono::seconds(30);
    Window w = None;
    for (;;) {
        if (w == None) w = FindMapped(dpy);
        if (w != None && Pixel(dpy, w) == expected) break;
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            Die(program + ": no first frame within 30 s");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    run.FirstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ReadOwnMemory(pid, run);

    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &e);
    XSync(dpy, False);

    int status = 0;
    rusage usage{};
    const auto closeDeadline = Clock::now() + std::chrono::seconds(10);
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (Clock::now() > closeDeadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            std::fprintf(stderr, "first_frame_bench: %s did not close; killed\n", program.c_str());
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    run.PeakRssKiB = usage.ru_maxrss;
    // Let the server forget the window before the next run starts.
    WaitGone(dpy);
    return run;
}

using Subject = bench_support::Subject<Run>;
using bench_support::Field;
using bench_support::FirstFrame;
using bench_support::Median;
using bench_support::PairwiseRatio;
using bench_support::PeakRss;

double Pss(const Run& r) {
    return static_cast<double>(r.PssKiB);
}
double Uss(const Run& r) {
    return static_cast<double>(r.UssKiB);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 11;
    // The program, the C++ floor the targets are set against, and the C floor.
    Subject program{"program", RADARCHART_PROGRAM, RingGrey, {}};
    Subject cxxFloor{"C++ floor", CXX_FLOOR_PROGRAM, Black, {}};
    Subject cFloor{"C floor", C_FLOOR_PROGRAM, Black, {}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--wm") {
            withManager = true;
            if (i + 1 < argc && argv[i + 1][0] != '-') managerName = argv[++i];
            if (managerName != "openbox" && managerName != "fluxbox")
                Die("--wm takes openbox or fluxbox");
        } else if (arg == "--program" && i + 1 < argc)
            program.Program = argv[++i];
        else if (arg == "--floor" && i + 1 < argc)
            cxxFloor.Program = argv[++i];
        else if (arg == "--c-floor" && i + 1 < argc)
            cFloor.Program = argv[++i];
        else if (arg == "--probe" && i + 1 < argc)
            program.Probe = std::strtoul(argv[++i], nullptr, 16);
        else if (arg == "--floor-probe" && i + 1 < argc)
            cxxFloor.Probe = std::strtoul(argv[++i], nullptr, 16);
        else
            Die("usage: first_frame_bench [--runs N] [--wm [openbox|fluxbox]] [--program PATH] "
                "[--floor PATH] [--c-floor PATH] [--probe RRGGBB] [--floor-probe RRGGBB]");
    }

    // The manager (openbox, or fluxbox with a home of its own whose style
    // overlay takes the wallpaper away, as its helper would report a failure
    // in a window over the probed pixel) is ready once it manages a window.
    try {
        server = std::make_unique<testing_support::PrivateXServer>(std::vector<std::string>{
            "Xvfb", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-wr", "-noreset"});
        if (withManager)
            manager = std::make_unique<testing_support::WindowManager>(
                managerName == "fluxbox" ? testing_support::Manager::Fluxbox
                                         : testing_support::Manager::Openbox,
                server->Display());
    } catch (const std::exception& error) {
        Die(error.what());
    }
    const std::string display = server->Display();
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) Die("cannot connect to " + display);
    XSetErrorHandler(IgnoreErrors);  // a window may go while it is looked at

    Subject* subjects[] = {&cFloor, &cxxFloor, &program};
    std::printf("%-4s %-10s %10s %10s %10s %10s\n", "run", "", "ms", "PSS KiB", "USS KiB",
                "peak KiB");
    for (int i = 0; i <= runs; ++i) {
        for (Subject* subject : subjects) {
            const Run run = Measure(dpy, display, subject->Program, subject->Probe);
            if (i == 0) continue;  // warm-up: caches, the server's first clients
            std::printf("%-4d %-10s %10.1f %10ld %10ld %10ld\n", i, subject->Name, run.FirstFrameMs,
                        run.PssKiB, run.UssKiB, run.PeakRssKiB);
            subject->Runs.push_back(run);
        }
    }
    XCloseDisplay(dpy);
    manager.reset();

    std::printf("\n%s; medians over %d runs\n",
                withManager ? ("under " + managerName).c_str() : "no window manager", runs);
    std::printf("%-10s %10s %10s %10s %10s\n", "", "ms", "PSS KiB", "USS KiB", "peak KiB");
    for (const Subject* subject : subjects)
        std::printf("%-10s %10.1f %10.0f %10.0f %10.0f\n", subject->Name,
                    Median(Field(subject->Runs, FirstFrame<Run>)),
                    Median(Field(subject->Runs, Pss)), Median(Field(subject->Runs, Uss)),
                    Median(Field(subject->Runs, PeakRss<Run>)));
    std::printf(
        "\nprogram / floor, median of the per-run ratios (targets against the C++ floor:\n"
        "first frame <= 1.2, PSS and USS <= 1.3)\n");
    for (const Subject* floor : {&cxxFloor, &cFloor})
        std::printf("  / %-10s first frame %.2f, PSS %.2f, USS %.2f, peak RSS %.2f\n", floor->Name,
                    PairwiseRatio(program, *floor, FirstFrame<Run>),
                    PairwiseRatio(program, *floor, Pss), PairwiseRatio(program, *floor, Uss),
                    PairwiseRatio(program, *floor, PeakRss<Run>));
    return 0;
}
