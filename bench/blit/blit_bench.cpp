// BitBlt of a 615 x 582 buffer to a window, the last step of every paint.
// Each case ends when the server has drawn the pixels (a round trip), so the
// figures compare whole transfers, not requests queued in the socket:
//   SharedMemory  top-down DIB in a shared segment: XShmPutImage, no copy
//   SharedStaging bottom-up DIB: rows copied into a segment, then XShmPutImage
//   PlainImage    no MIT-SHM: the pixels go down the socket with XPutImage
// BM_PerPaintBuffer is the buffer's own cost (create, fill, delete), with the
// page faults it takes per paint as a counter.
// --depth=N runs it on a screen of that depth (15, 16, 30, 8: every copy is
// converted to the visual's pixels, so there is no SharedMemory case).
#include <benchmark/benchmark.h>

#include <windows.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dib_canvas.h"
#include "private_xvfb.h"
#include "x11_connection.h"
#include "x11_testing.h"

namespace {

constexpr int kWidth = 615, kHeight = 582;

enum Path { kSharedMemory, kSharedStaging, kPlainImage };

LRESULT CALLBACK Procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProc(w, m, wp, lp);
}

HWND TheWindow() {
    static HWND window = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Procedure;
        wc.lpszClassName = "BlitBench";
        RegisterClassEx(&wc);
        HWND made = CreateWindowEx(0, "BlitBench", "blit", WS_OVERLAPPEDWINDOW, 0, 0, kWidth,
                                   kHeight, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(made, SW_SHOW);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        return made;
    }();
    return window;
}

void BM_BlitToWindow(benchmark::State& state) {
    const Path path = static_cast<Path>(state.range(0));
    HWND window = TheWindow();
    auto* connection = win32::x11::Connection::IfOpen();
    if (window == nullptr || connection == nullptr) {
        state.SkipWithError("no window");
        return;
    }
    const bool savedShm = connection->ShmUsable();
    connection->SetShmUsable(path != kPlainImage && savedShm);
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP dib = testing_support::CreateDib32(kWidth, kHeight, path != kSharedStaging, &bits);
    HGDIOBJ old = SelectObject(memory, dib);
    for (int i = 0; i < kWidth * kHeight; ++i)
        static_cast<uint32_t*>(bits)[i] = 0x203040u * (i & 7);
    HDC screen = GetDC(window);
    // The first copy attaches the segment; time the ones after it.
    BitBlt(screen, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
    XSync(connection->display, False);
    for (auto _ : state) {
        BitBlt(screen, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
        XSync(connection->display, False);
    }
    const auto used = win32::x11::LastTransferPath();
    const auto wanted = path == kSharedMemory    ? win32::x11::TransferPath::SharedMemory
                        : path == kSharedStaging ? win32::x11::TransferPath::SharedStaging
                                                 : win32::x11::TransferPath::PlainImage;
    if (used != wanted) state.SkipWithError("the display took another path (no MIT-SHM?)");
    ReleaseDC(window, screen);
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    connection->SetShmUsable(savedShm);
}
BENCHMARK(BM_BlitToWindow)
    ->Arg(kSharedMemory)
    ->Arg(kSharedStaging)
    ->Arg(kPlainImage)
    ->ArgName("path(0=shm,1=staged,2=plain)")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_PerPaintBuffer(benchmark::State& state) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        void* bits = nullptr;
        HDC memory = CreateCompatibleDC(nullptr);
        HBITMAP dib = testing_support::CreateDib32(kWidth, kHeight, true, &bits);
        HGDIOBJ old = SelectObject(memory, dib);
        RECT client{0, 0, kWidth, kHeight};
        FillRect(memory, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        benchmark::DoNotOptimize(bits);
        SelectObject(memory, old);
        DeleteObject(dib);
        DeleteDC(memory);
    }
    getrusage(RUSAGE_SELF, &after);
    state.counters["faults_per_paint"] = benchmark::Counter(
        double(after.ru_minflt - before.ru_minflt), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PerPaintBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int depth = 24;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--depth=", 8) == 0) depth = std::atoi(argv[i] + 8);
    const auto server = bench_support::StartPrivateXvfb(depth);
    if (server == nullptr) {
        std::fprintf(stderr, "blit_bench: cannot start Xvfb\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
