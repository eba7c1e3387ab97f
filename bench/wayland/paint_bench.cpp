// One repaint of the main form on Wayland, in CPU time of this process,
// beside its floors, alternated round by round on a private headless sway:
//
//   program   the real TForm1 through the Wayland driver: InvalidateRect and
//             UpdateWindow (one WM_PAINT, erase included: the chart drawn in
//             the off-screen buffer, the one copy into a wl_shm buffer,
//             damage, commit), then the messages that came (buffer releases)
//   chart     DrawRadarChart alone into a memory DC: what any client showing
//             the chart draws (the X11 paint benchmark's reference)
//   floor     the Wayland floor's repaint on a connection of its own: its
//             615 x 582 buffer filled black, attached, damaged, committed
//
//   wayland_paint_bench [--paints N] [--rounds R]
//
// Prints per-paint CPU microseconds and the ratios program / (chart + floor),
// the least a client can do to repaint this picture, and program / chart.
#include <windows.h>
#include <gdiplus.h>
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <vcl/Forms.h>

#include "RadarChart.h"
#include "Unit1.h"
#include "bench_sway.h"
#include "floor_client.h"
#include "subject_runs.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr int kWidth = 615, kHeight = 582;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

using bench_support::Median;

// TForm1 as it is, counting its paints, so the run can tell that every
// request painted.
class TCountedForm : public TForm1 {
public:
    using TForm1::TForm1;
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_PAINT) ++Paints;
        TForm1::WndProc(Message);
    }
    long Paints = 0;
};

// The floor's window: one xdg_toplevel with one buffer, as floor_window.cpp.
class FloorWindow {
public:
    FloorWindow() {
        display_ = wl_display_connect(nullptr);
        if (!display_ || !wayland_floor::BindGlobals(display_, f_)) return;
        wayland_floor::MakeToplevel(f_, "floor", "radarchart-floor");
        const int fd = memfd_create("floor", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(Bytes)) != 0) return;
        pixels_ = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        buffer_ = wayland_floor::ShmBuffer(f_, fd, Bytes);
        close(fd);
        while (!f_.Configured && wl_display_dispatch(display_) >= 0) {
        }
    }
    bool Ready() const { return f_.Configured && pixels_ != MAP_FAILED && pixels_; }
    void Repaint() {
        std::memset(pixels_, 0, Bytes);
        wayland_floor::Show(f_, buffer_);
        // On a loaded machine sway may fall behind: wait until it has read
        // enough, or the requests would overflow libwayland's buffer and end
        // the connection (the bench then never finished).
        while (wl_display_flush(display_) < 0 && errno == EAGAIN) {
            pollfd p{wl_display_get_fd(display_), POLLOUT, 0};
            poll(&p, 1, -1);
        }
        wl_display_dispatch_pending(display_);
    }
    void Sync() { wl_display_roundtrip(display_); }

private:
    static constexpr size_t Bytes = size_t(kWidth) * kHeight * 4;
    wl_display* display_ = nullptr;
    wayland_floor::Floor f_;
    wl_buffer* buffer_ = nullptr;
    void* pixels_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    int paints = 500, rounds = 9;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--paints")) paints = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    const auto sway = bench_support::StartSway("wayland_paint_bench");
    if (!sway) return 1;
    setenv("RADARCHART_DRIVER", "wayland", 1);

    Application->Initialize();
    TCountedForm* form = nullptr;
    Application->CreateForm(form);
    Form1 = form;
    form->Show();
    Application->ProcessMessages();
    HWND window = form->Handle();

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(memory, dib);

    FloorWindow floor;
    if (!floor.Ready()) {
        std::fprintf(stderr, "wayland_paint_bench: no floor window\n");
        return 1;
    }
    // Warm-up: the buffers the paints cycle through are made and known.
    for (int i = 0; i < 20; ++i) {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        Application->ProcessMessages();
        DrawRadarChart(memory);
        floor.Repaint();
    }
    const long paintsBefore = form->Paints;
    std::vector<double> program, chart, floorTimes, ratio, chartRatio;
    std::printf("%-6s %14s %14s %14s\n", "round", "program us", "chart us", "floor us");
    for (int r = 0; r < rounds; ++r) {
        double t = CpuSeconds();
        for (int i = 0; i < paints; ++i) {
            InvalidateRect(window, nullptr, TRUE);
            UpdateWindow(window);
            Application->ProcessMessages();
        }
        const double p = (CpuSeconds() - t) / paints * 1e6;
        t = CpuSeconds();
        for (int i = 0; i < paints; ++i) DrawRadarChart(memory);
        GdiFlush();
        const double c = (CpuSeconds() - t) / paints * 1e6;
        t = CpuSeconds();
        for (int i = 0; i < paints; ++i) floor.Repaint();
        const double f = (CpuSeconds() - t) / paints * 1e6;
        floor.Sync();
        std::printf("%-6d %14.1f %14.1f %14.1f\n", r + 1, p, c, f);
        program.push_back(p);
        chart.push_back(c);
        floorTimes.push_back(f);
        ratio.push_back(p / (c + f));
        chartRatio.push_back(p / c);
    }
    if (form->Paints - paintsBefore != long(paints) * rounds) {
        std::fprintf(stderr, "wayland_paint_bench: %ld paints for %ld requests\n",
                     form->Paints - paintsBefore, long(paints) * rounds);
        return 1;
    }
    std::printf("\nheadless sway, %d paints a round; medians over %d rounds\n", paints, rounds);
    std::printf("program %.1f us, chart %.1f us, floor %.1f us a paint\n", Median(program),
                Median(chart), Median(floorTimes));
    std::printf("program / (chart + floor): %.2f; program / chart: %.2f\n", Median(ratio),
                Median(chartRatio));
    SendMessage(window, WM_CLOSE, 0, 0);
    DeleteDC(memory);
    DeleteObject(dib);
    return 0;
}
