// What one paint of the main form costs, each case beside its reference:
//
//   BM_OffscreenFloor         a 615 x 582 TBitmap made and sized, its client
//                             rectangle filled black, the bitmap destroyed
//   BM_OffscreenCycle         the same with DrawRadarChart on the bitmap's DC
//                             before it goes: the buffer's whole life in a paint
//   BM_DrawRadarChartAlone    DrawRadarChart into one memory DC, over and over
//   BM_PaintCycle/shm:1/synced:1  the real TForm1 on a private Xvfb: invalidate,
//                             UpdateWindow (one WM_PAINT, erase included), then
//                             a round trip, so the server has the picture
//   BM_PaintCycle/shm:0       the same with MIT-SHM switched off (XPutImage)
//   .../synced:0              paints back to back with no round trip after
//                             each: what a paint costs the program while the
//                             server copies the last picture in parallel, as
//                             it does when paints follow one another
//
// The off-screen cases take two client sizes: 599 x 543, the client area that
// Windows gives a 615 x 582 window with the classic frame, and 615 x 582, the
// client area on our layer on a display without a window manager, which is
// where BM_PaintCycle runs (no frame: the X window is the outer rectangle).
//
// BM_OffscreenCycle (reference: the floor) and BM_PaintCycle (reference:
// DrawRadarChart alone into a memory DC) also run their reference in the same
// loop and report the ratio as the counter x_reference (see Alternating).
// With --benchmark_repetitions=N the median rows carry the median ratio.
//
// On a machine that others share, pin the run to two processors so that the
// server's wake-ups do not wait for a free one (our process and its Xvfb):
//   taskset -c 6,7 build-paintbench/bench/paint_cycle_bench --benchmark_repetitions=5
#include <windows.h>
#include <gdiplus.h>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <vcl/Forms.h>

#include "RadarChart.h"
#include "Unit1.h"
#include "x11_driver.h"
#include "private_xvfb.h"
#include "x11_connection.h"
#include "x11_testing.h"

namespace {

constexpr int kWidth = 615, kHeight = 582;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Processor time of the calling thread, in seconds.
double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What the scheduler has counted for all threads of a process: time on a
// processor and time spent ready but waiting for one, in seconds.
struct SchedTimes {
    double Running = 0, Waiting = 0;
};
SchedTimes SchedStat(pid_t pid) {
    SchedTimes times;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return times;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = tasks + "/" + entry->d_name + "/schedstat";
        FILE* file = std::fopen(path.c_str(), "r");
        if (file == nullptr) continue;
        unsigned long long running = 0, waiting = 0;
        if (std::fscanf(file, "%llu %llu", &running, &waiting) == 2) {
            times.Running += double(running) * 1e-9;
            times.Waiting += double(waiting) * 1e-9;
        }
        std::fclose(file);
    }
    closedir(dir);
    return times;
}

// The X server of this run, whose processor time belongs to the paints.
pid_t g_server = -1;

// Runs `cycle` and `reference` in alternating bursts of kBurst runs each and
// times every run. Within its burst the reference runs as it does alone, one
// run after another with its caches warm, yet cycle and reference see the
// same machine, which on a shared host changes from one second to the next.
// The iteration time is the cycle's (its mean is the Time column); the ratio
// is of the medians, so a run that lost its processor now and then does not
// move it:
//   cycle_med_us, reference_med_us  the medians per run
//   x_reference   cycle median / reference median
//   faults        minor page faults per cycle, the reference's included
//
// `withServer`: the cycle waits for the X server, so its wall time also holds
// the server's work and any time that either process sat ready while the
// machine was busy elsewhere. Processor time tells the two apart:
//   server_cpu_us    the server's processor time per cycle
//   ready_wait_us    time per cycle that ours or the server sat ready to run
//   cpu_x_reference  (our processor time + the server's) per cycle, over the
//                    reference's processor time per run: the ratio with no
//                    waiting in it
constexpr int kBurst = 8;

template <class Cycle, class Reference>
void Alternating(benchmark::State& state, bool withServer, Cycle cycle, Reference reference) {
    std::vector<double> cycleTimes, referenceTimes;
    double cycleCpu = 0, referenceCpu = 0;
    // Times one run of `run`, adding its processor time to `cpu`.
    auto timed = [](auto& run, double& cpu) {
        const double cpuStart = ThreadCpu();
        const auto start = Clock::now();
        run();
        const auto end = Clock::now();
        cpu += ThreadCpu() - cpuStart;
        return Seconds(end - start);
    };
    const long faultsBefore = MinorFaults();
    const SchedTimes serverBefore = SchedStat(g_server), selfBefore = SchedStat(getpid());
    for (auto _ : state) {
        if (cycleTimes.size() % kBurst == 0)
            for (int i = 0; i < kBurst; ++i)
                referenceTimes.push_back(timed(reference, referenceCpu));
        cycleTimes.push_back(timed(cycle, cycleCpu));
        state.SetIterationTime(cycleTimes.back());
    }
    const SchedTimes serverAfter = SchedStat(g_server), selfAfter = SchedStat(getpid());
    const double cycles = double(cycleTimes.size()), references = double(referenceTimes.size());
    if (cycles == 0) return;
    const double cycleMedian = Median(cycleTimes), referenceMedian = Median(referenceTimes);
    state.counters["cycle_med_us"] = cycleMedian * 1e6;
    state.counters["reference_med_us"] = referenceMedian * 1e6;
    state.counters["x_reference"] = cycleMedian / referenceMedian;
    state.counters["faults"] = double(MinorFaults() - faultsBefore) / cycles;
    if (!withServer) return;
    const double serverCpu = serverAfter.Running - serverBefore.Running;
    const double waiting =
        (serverAfter.Waiting - serverBefore.Waiting) + (selfAfter.Waiting - selfBefore.Waiting);
    state.counters["server_cpu_us"] = serverCpu / cycles * 1e6;
    state.counters["ready_wait_us"] = waiting / cycles * 1e6;
    state.counters["cpu_x_reference"] =
        ((cycleCpu + serverCpu) / cycles) / (referenceCpu / references);
}

// ---- In memory ----------------------------------------------------------------

// The paint's buffer as the form makes it, for a client area of `client`.
// `drawChart` false is the floor: the same bitmap without the chart.
void BufferLife(const TRect& client, bool drawChart) {
    std::unique_ptr<TBitmap> buffer(new TBitmap);
    buffer->SetWidth(kWidth);
    buffer->SetHeight(kHeight);
    buffer->Canvas()->Brush()->SetColor(clBlack);
    buffer->Canvas()->FillRect(client);
    if (drawChart) DrawRadarChart(buffer->Canvas()->Handle());
    benchmark::ClobberMemory();
}

TRect ClientOf(const benchmark::State& state) {
    return TRect(0, 0, LONG(state.range(0)), LONG(state.range(1)));
}

void BM_OffscreenFloor(benchmark::State& state) {
    const TRect client = ClientOf(state);
    const long faultsBefore = MinorFaults();
    for (auto _ : state) BufferLife(client, false);
    state.counters["faults"] = benchmark::Counter(double(MinorFaults() - faultsBefore),
                                                  benchmark::Counter::kAvgIterations);
}

void BM_OffscreenCycle(benchmark::State& state) {
    const TRect client = ClientOf(state);
    Alternating(
        state, false, [&] { BufferLife(client, true); }, [&] { BufferLife(client, false); });
}

// A black 615 x 582 memory DC that DrawRadarChart draws into over and over,
// never cleared between draws, as in chart_bench.
class MemoryCanvas {
public:
    MemoryCanvas() {
        bitmap_.SetWidth(kWidth);
        bitmap_.SetHeight(kHeight);
        bitmap_.Canvas()->Brush()->SetColor(clBlack);
        bitmap_.Canvas()->FillRect(TRect(0, 0, kWidth, kHeight));
    }
    HDC Dc() { return bitmap_.Canvas()->Handle(); }

private:
    TBitmap bitmap_;
};

void BM_DrawRadarChartAlone(benchmark::State& state) {
    MemoryCanvas canvas;
    for (auto _ : state) {
        DrawRadarChart(canvas.Dc());
        benchmark::ClobberMemory();
    }
}

// ---- On screen ----------------------------------------------------------------

// TForm1 as it is, counting the paints it is asked for, so a case can tell
// that every iteration painted.
class TCountedForm : public TForm1 {
public:
    using TForm1::TForm1;
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_PAINT) ++Paints;
        TForm1::WndProc(Message);
    }
    long Paints = 0;
};

TCountedForm* g_form = nullptr;

// The main form, made, shown and painted once on first use; null without a display.
TCountedForm* MainForm() {
    static TCountedForm* form = g_form = []() -> TCountedForm* {
        try {
            Application->Initialize();
            TCountedForm* made = nullptr;
            Application->CreateForm(made);
            Form1 = made;
            made->Show();
            Application->ProcessMessages();
            return made;
        } catch (const Exception& error) {
            std::fprintf(stderr, "paint_cycle_bench: no main form: %s\n", error.Message().c_str());
            return nullptr;
        }
    }();
    return form;
}

// Closes the form as the program ends (GDI+ shut down) while the server still
// runs, so nothing talks to it after it is gone.
void CloseMainForm() {
    if (g_form == nullptr) return;
    SendMessage(g_form->Handle(), WM_CLOSE, 0, 0);
    delete g_form;
    g_form = nullptr;
    Form1 = nullptr;
}

// The window's client pixels as the server has them, 0x00RRGGBB.
std::vector<uint32_t> ServerPixels(win32::x11::Connection& connection, HWND window, int w, int h) {
    std::vector<uint32_t> pixels;
    const ::Window xWindow = win32::x11::XWindowOf(window);
    if (xWindow == 0) return pixels;
    XImage* image =
        XGetImage(connection.display, xWindow, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[size_t(y) * w + x] = uint32_t(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

// The picture a paint must leave: the buffer as the form builds it.
std::vector<uint32_t> ExpectedPixels(const TRect& client) {
    TBitmap buffer;
    buffer.SetWidth(kWidth);
    buffer.SetHeight(kHeight);
    buffer.Canvas()->Brush()->SetColor(clBlack);
    buffer.Canvas()->FillRect(client);
    DrawRadarChart(buffer.Canvas()->Handle());
    std::vector<uint32_t> pixels(size_t(client.Width()) * client.Height());
    for (int y = 0; y < client.Height(); ++y)
        std::memcpy(&pixels[size_t(y) * client.Width()], buffer.ScanLine(y),
                    size_t(client.Width()) * 4);
    // The fourth byte of a 32-bit DIB pixel is unused; the screen has no such byte.
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

void BM_PaintCycle(benchmark::State& state) {
    const bool shm = state.range(0) != 0;
    const bool synced = state.range(1) != 0;
    TCountedForm* form = MainForm();
    auto* connection = win32::x11::Connection::IfOpen();
    if (form == nullptr || connection == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    HWND window = form->Handle();
    const TRect client = form->ClientRect();
    // The connection is open by now; the case turns MIT-SHM off through the
    // test library, as RADARCHART_NO_MITSHM would have at its opening.
    const bool savedShm = connection->ShmUsable();
    if (!shm) connection->SetShmUsable(false);
    // One canvas for every run of the case, made on first use: a canvas made
    // per run would take one of the pool's blocks of the window's size each
    // time, so that the paints, which alternate between two, would map a
    // third block (and count its page faults) in every run.
    static MemoryCanvas reference;
    // A few paints first, so that the buffers the timed paints alternate
    // between are mapped and known to the server before any run is timed.
    for (int i = 0; i < 4; ++i) {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
    }
    XSync(connection->display, False);
    const long paintsBefore = form->Paints;

    Alternating(
        state, true,
        [&] {
            // Erase too, as after an Expose.
            InvalidateRect(window, nullptr, TRUE);
            UpdateWindow(window);
            if (synced) XSync(connection->display, False);
        },
        [&] {
            DrawRadarChart(reference.Dc());
            benchmark::ClobberMemory();
        });

    XSync(connection->display, False);  // the last picture, before it is checked
    const auto path = win32::x11::LastTransferPath();
    connection->SetShmUsable(savedShm);
    const long paints = form->Paints - paintsBefore;
    state.counters["client_w"] = client.Width();
    state.counters["client_h"] = client.Height();
    if (paints != long(state.iterations())) {
        state.SkipWithError("not every iteration painted once");
    } else if (path != (shm ? win32::x11::TransferPath::SharedMemory
                            : win32::x11::TransferPath::PlainImage)) {
        state.SkipWithError(shm ? "the copy did not go through MIT-SHM (none on the display, or "
                                  "RADARCHART_NO_MITSHM set)"
                                : "the copy did not go by XPutImage");
    } else if (ServerPixels(*connection, window, client.Width(), client.Height()) !=
               ExpectedPixels(client)) {
        state.SkipWithError("the window does not show the chart");
    }
}

BENCHMARK(BM_OffscreenFloor)
    ->Args({599, 543})
    ->Args({615, 582})
    ->ArgNames({"client_w", "client_h"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OffscreenCycle)
    ->Args({599, 543})
    ->Args({615, 582})
    ->ArgNames({"client_w", "client_h"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawRadarChartAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintCycle)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->ArgNames({"shm", "synced"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto server = bench_support::StartPrivateXvfb();
    if (server == nullptr)
        std::fprintf(stderr, "paint_cycle_bench: cannot start Xvfb\n");
    else
        g_server = server->Pid();
    // The in-memory cases draw with GDI+ too; the form starts it again for itself.
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseMainForm();
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
