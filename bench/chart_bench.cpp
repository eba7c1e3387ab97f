// The chart's cost: geometry alone, the drawing sequence through our GDI+
// layer, and the same sequence written against Cairo, in one run.
//
//   build-*/bench/chart_bench
//
// Each drawing case draws into the same 615 x 582 32-bit DIB section over and
// over; the pixels are not cleared between iterations in either case.
#include <windows.h>
#include <gdiplus.h>

#include <benchmark/benchmark.h>

#include <chrono>

#include "CairoRadarChart.h"
#include "RadarChart.h"
#include "RadarGeometry.h"
#include "dib_canvas.h"

namespace {

constexpr int kWidth = 615, kHeight = 582;

// GDI+ started, and a memory DC holding a black top-down DIB section.
struct Canvas {
    testing_support::Started Gdiplus;
    testing_support::Canvas Dib{kWidth, kHeight};

    HDC Dc() const { return Dib.Dc(); }
    uint8_t* Bits() const { return reinterpret_cast<uint8_t*>(Dib.MemoryRow(0)); }
};

void BM_ComputeRadarGeometry(benchmark::State& state) {
    for (auto _ : state) {
        RadarGeometry g = ComputeRadarGeometry();
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_ComputeRadarGeometry);

void BM_DrawRadarChart_OurGdiplus(benchmark::State& state) {
    Canvas canvas;
    for (auto _ : state) {
        DrawRadarChart(canvas.Dc());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawRadarChart_OurGdiplus)->Unit(benchmark::kMicrosecond);

void BM_DrawRadarChart_PlainCairo(benchmark::State& state) {
    Canvas canvas;
    for (auto _ : state) {
        CairoRadarChart(canvas.Bits(), kWidth, kHeight, kWidth * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawRadarChart_PlainCairo)->Unit(benchmark::kMicrosecond);

// Both renderings in turn, each timed on its own, so that the ratio comes
// from the same stretch of time even when the machine's load moves between
// the two cases above. Reports each one's microseconds per chart and the
// ratio (ours / plain Cairo); the iteration time is the pair's.
void BM_DrawRadarChart_Interleaved(benchmark::State& state) {
    Canvas ours, cairo;
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, cairoTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        DrawRadarChart(ours.Dc());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        CairoRadarChart(cairo.Bits(), kWidth, kHeight, kWidth * 4);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        cairoTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / n;
    const double cairoUs = std::chrono::duration<double, std::micro>(cairoTime).count() / n;
    state.counters["ours_us"] = oursUs;
    state.counters["cairo_us"] = cairoUs;
    state.counters["ratio"] = oursUs / cairoUs;
}
BENCHMARK(BM_DrawRadarChart_Interleaved)->Unit(benchmark::kMicrosecond);

}  // namespace
