// What the layer says of threads (flat.cpp): pens, brushes, start-up and
// shut-down from any thread, under the library's lock, while the GUI thread
// draws. Objects made and used on several threads at once all work, and the
// picture drawn meanwhile is the one drawn alone.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dib_canvas.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using testing_support::Canvas;
using testing_support::Started;

namespace {

const GpPoint kShape[] = {{10, 10}, {90, 20}, {60, 90}, {15, 70}};

// The shape drawn with an anti-aliased pen and fill, `times` times over.
void Draw(HDC dc, int times) {
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &g), Ok);
    ASSERT_EQ(GdipSetSmoothingMode(g, SmoothingModeAntiAlias), Ok);
    GpPen* pen = nullptr;
    GpSolidFill* fill = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFFFFFFFF, 3.0f, UnitWorld, &pen), Ok);
    ASSERT_EQ(GdipCreateSolidFill(0x40FFFF00, &fill), Ok);
    for (int i = 0; i < times; ++i) {
        ASSERT_EQ(
            GdipFillPolygonI(g, reinterpret_cast<GpBrush*>(fill), kShape, 4, FillModeAlternate),
            Ok);
        ASSERT_EQ(GdipDrawPolygonI(g, pen, kShape, 4), Ok);
    }
    GdipDeleteBrush(reinterpret_cast<GpBrush*>(fill));
    GdipDeletePen(pen);
    GdipDeleteGraphics(g);
}

TEST(Threads, PensAndBrushesOfOtherThreadsLeaveTheGuiThreadsDrawingAlone) {
    Started gdiplus;
    ASSERT_EQ(gdiplus.StartupStatus(), Ok);
    Canvas alone(100, 100);
    Draw(alone.Dc(), 20);

    std::atomic<bool> drawing{true};
    std::atomic<int> failures{0};
    std::vector<std::thread> others;
    for (int t = 0; t < 4; ++t) {
        others.emplace_back([&, t] {
            for (int round = 0; drawing || round < 200; ++round) {
                ULONG_PTR token = 0;
                GdiplusStartupInput input;
                GpPen* pen = nullptr;
                GpSolidFill* fill = nullptr;
                ARGB colour = 0;
                REAL width = 0;
                const ARGB wanted = 0xFF000000u | static_cast<ARGB>(t * 1000 + round);
                if (GdiplusStartup(&token, &input, nullptr) != Ok ||
                    GdipCreatePen1(wanted, 2.0f, UnitWorld, &pen) != Ok ||
                    GdipSetPenWidth(pen, 4.0f) != Ok || GdipGetPenWidth(pen, &width) != Ok ||
                    width != 4.0f || GdipCreateSolidFill(wanted, &fill) != Ok ||
                    GdipGetSolidFillColor(fill, &colour) != Ok || colour != wanted ||
                    GdipDeletePen(pen) != Ok ||
                    GdipDeleteBrush(reinterpret_cast<GpBrush*>(fill)) != Ok)
                    ++failures;
                GdiplusShutdown(token);
            }
        });
    }
    Canvas canvas(100, 100);
    Draw(canvas.Dc(), 20);
    drawing = false;
    for (std::thread& other : others) other.join();

    EXPECT_EQ(failures, 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(canvas.At(x, y), alone.At(x, y)) << x << "," << y;
}

}  // namespace
