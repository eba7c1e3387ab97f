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
#include "private_sway.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr int kWidth = 615, kHeight = 582;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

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
        if (!display_) return;
        wl_registry* registry = wl_display_get_registry(display_);
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
                auto* self = static_cast<FloorWindow*>(data);
                if (!std::strcmp(interface, wl_compositor_interface.name))
                    self->compositor_ = static_cast<wl_compositor*>(
                        wl_registry_bind(r, name, &wl_compositor_interface, 4));
                else if (!std::strcmp(interface, wl_shm_interface.name))
                    self->shm_ =
                        static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
                else if (!std::strcmp(interface, xdg_wm_base_interface.name))
                    self->base_ = static_cast<xdg_wm_base*>(
                        wl_registry_bind(r, name, &xdg_wm_base_interface, 1));
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip(display_);
        if (!compositor_ || !shm_ || !base_) return;
        static const xdg_wm_base_listener ping = {
            [](void*, xdg_wm_base* b, uint32_t serial) { xdg_wm_base_pong(b, serial); }};
        xdg_wm_base_add_listener(base_, &ping, this);
        surface_ = wl_compositor_create_surface(compositor_);
        xdg_surface* xs = xdg_wm_base_get_xdg_surface(base_, surface_);
        static const xdg_surface_listener configure = {
            [](void* data, xdg_surface* s, uint32_t serial) {
                xdg_surface_ack_configure(s, serial);
                static_cast<FloorWindow*>(data)->configured_ = true;
            }};
        xdg_surface_add_listener(xs, &configure, this);
        xdg_toplevel* top = xdg_surface_get_toplevel(xs);
        static const xdg_toplevel_listener toplevel = [] {
            xdg_toplevel_listener l{};
            l.configure = [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {};
            l.close = [](void*, xdg_toplevel*) {};
            return l;
        }();
        xdg_toplevel_add_listener(top, &toplevel, this);
        xdg_toplevel_set_title(top, "floor");
        wl_surface_commit(surface_);
        const size_t bytes = size_t(kWidth) * kHeight * 4;
        const int fd = memfd_create("floor", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(bytes)) != 0) return;
        pixels_ = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, int32_t(bytes));
        buffer_ =
            wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, kWidth * 4, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        while (!configured_ && wl_display_dispatch(display_) >= 0) {
        }
    }
    bool Ready() const { return configured_ && pixels_ != MAP_FAILED && pixels_; }
    void Repaint() {
        std::memset(pixels_, 0, size_t(kWidth) * kHeight * 4);
        wl_surface_attach(surface_, buffer_, 0, 0);
        wl_surface_damage_buffer(surface_, 0, 0, kWidth, kHeight);
        wl_surface_commit(surface_);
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
    wl_display* display_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* base_ = nullptr;
    wl_surface* surface_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    void* pixels_ = nullptr;
    bool configured_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    int paints = 500, rounds = 9;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--paints")) paints = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    bench_support::PrivateSway sway;
    if (!sway.Started()) {
        std::fprintf(stderr, "wayland_paint_bench: sway did not start\n");
        return 1;
    }
    sway.UseIt();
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
