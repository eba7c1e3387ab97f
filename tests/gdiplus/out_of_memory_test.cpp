// Memory that cannot be had, inside a flat call: the call answers
// OutOfMemory, makes nothing, draws nothing, and the next call works as if
// nothing had happened. No exception reaches the (C) caller.
//
// The failures come from the test's replacement of operator new
// (failing_allocations.h), armed only around the one flat call under test.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dib_canvas.h"
#include "failing_allocations.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using testing_support::AllocationsFailFrom;
using testing_support::Canvas;
using testing_support::Started;
using testing_support::WithEachAllocationFailing;

namespace {

const GpPoint kPentagon[] = {{60, 10}, {110, 45}, {90, 105}, {30, 105}, {10, 45}};

std::vector<uint32_t> Pixels(const Canvas& canvas) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) pixels.push_back(canvas.ImageRow(y)[x] & 0xFFFFFF);
    return pixels;
}

TEST(OutOfMemory, GdiplusStartupAnswersItAndStartsNothing) {
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    Status status = GenericError;
    const int failures = WithEachAllocationFailing(
        [&] { status = GdiplusStartup(&token, &input, nullptr); },
        [&](bool refused) {
            if (refused) {
                EXPECT_EQ(status, OutOfMemory);
                GpPen* pen = nullptr;
                EXPECT_EQ(GdipCreatePen1(0xFFFFFFFF, 1.0f, UnitWorld, &pen), GdiplusNotInitialized);
            } else {
                EXPECT_EQ(status, Ok);
            }
        });
    EXPECT_GT(failures, 0) << "start-up allocated nothing: the test shows nothing";
    GdiplusShutdown(token);
}

// Each call that makes an object, failing at every allocation it makes.
TEST(OutOfMemory, MakingAnObjectAnswersItAndHandsOutNothing) {
    Started gdiplus;
    ASSERT_EQ(gdiplus.StartupStatus(), Ok);
    Canvas canvas(16, 16);
    struct Maker {
        const char* Name;
        std::function<Status(void**)> Make;
        std::function<Status(void*)> Delete;
    };
    const Maker makers[] = {
        {"GdipCreateFromHDC",
         [&](void** out) {
             return GdipCreateFromHDC(canvas.Dc(), reinterpret_cast<GpGraphics**>(out));
         },
         [](void* made) { return GdipDeleteGraphics(static_cast<GpGraphics*>(made)); }},
        {"GdipCreatePen1",
         [](void** out) {
             return GdipCreatePen1(0xFFFFFFFF, 2.0f, UnitWorld, reinterpret_cast<GpPen**>(out));
         },
         [](void* made) { return GdipDeletePen(static_cast<GpPen*>(made)); }},
        {"GdipCreateSolidFill",
         [](void** out) {
             return GdipCreateSolidFill(0xFFFFFFFF, reinterpret_cast<GpSolidFill**>(out));
         },
         [](void* made) { return GdipDeleteBrush(static_cast<GpBrush*>(made)); }},
    };
    for (const Maker& maker : makers) {
        SCOPED_TRACE(maker.Name);
        void* made = reinterpret_cast<void*>(1);  // a failed call clears it
        Status status = GenericError;
        const int failures = WithEachAllocationFailing([&] { status = maker.Make(&made); },
                                                       [&](bool refused) {
                                                           if (refused) {
                                                               EXPECT_EQ(status, OutOfMemory);
                                                               EXPECT_EQ(made, nullptr);
                                                               return;
                                                           }
                                                           ASSERT_EQ(status, Ok);
                                                           ASSERT_NE(made, nullptr);
                                                           EXPECT_EQ(maker.Delete(made), Ok);
                                                       });
        EXPECT_GT(failures, 0) << "nothing was allocated: the test shows nothing";
    }
}

// The translucent colour filled through both shapes below.
constexpr ARGB kFillColor = 0x80FFFF00;
const GpPoint kTriangle[] = {{20, 20}, {100, 30}, {50, 110}};

// A fill drawn alone on a fresh 120 x 120 black canvas.
std::vector<uint32_t> FilledAlone(const GpPoint* points, INT count) {
    Canvas canvas(120, 120);
    GpSolidFill* fill = nullptr;
    GpGraphics* g = nullptr;
    EXPECT_EQ(GdipCreateSolidFill(kFillColor, &fill), Ok);
    EXPECT_EQ(GdipCreateFromHDC(canvas.Dc(), &g), Ok);
    EXPECT_EQ(GdipSetSmoothingMode(g, SmoothingModeAntiAlias), Ok);
    EXPECT_EQ(
        GdipFillPolygonI(g, reinterpret_cast<GpBrush*>(fill), points, count, FillModeAlternate),
        Ok);
    GdipDeleteGraphics(g);
    GdipDeleteBrush(reinterpret_cast<GpBrush*>(fill));
    EXPECT_GT(canvas.IntermediatePixels(), 0);
    return Pixels(canvas);
}

// An anti-aliased fill of new points builds their coverage (the Graphics
// keeps the last one for a repeat), here larger than the last. Failing anywhere in that, the fill
// draws nothing; afterwards the shape filled before and the one that failed both draw whole, as if
// alone (no half-built coverage kept for a repeat).
TEST(OutOfMemory, AFillDrawsNothingAndTheNextOnesAreWhole) {
    Started gdiplus;
    ASSERT_EQ(gdiplus.StartupStatus(), Ok);
    const std::vector<uint32_t> pentagon = FilledAlone(kPentagon, 5);
    const std::vector<uint32_t> triangle = FilledAlone(kTriangle, 3);
    GpSolidFill* fill = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(kFillColor, &fill), Ok);
    auto* brush = reinterpret_cast<GpBrush*>(fill);

    Canvas canvas(120, 120);
    GpGraphics* g = nullptr;
    Status status = GenericError;
    const int failures = WithEachAllocationFailing(
        [&] { status = GdipFillPolygonI(g, brush, kPentagon, 5, FillModeAlternate); },
        [&](bool refused) {
            if (!refused) {
                EXPECT_EQ(status, Ok);
                EXPECT_EQ(Pixels(canvas), pentagon);
                return;
            }
            EXPECT_EQ(status, OutOfMemory);
            EXPECT_TRUE(canvas.AllEqual(0)) << "a failed fill drew";
            ASSERT_EQ(GdipFillPolygonI(g, brush, kTriangle, 3, FillModeAlternate), Ok);
            EXPECT_EQ(Pixels(canvas), triangle) << "the shape filled before the failure";
            canvas.Clear(0);
            ASSERT_EQ(GdipFillPolygonI(g, brush, kPentagon, 5, FillModeAlternate), Ok);
            EXPECT_EQ(Pixels(canvas), pentagon) << "the shape that failed, filled again";
        },
        [&] {
            // A fresh Graphics whose last fill is the triangle.
            if (g != nullptr) GdipDeleteGraphics(g);
            canvas.Clear(0);
            ASSERT_EQ(GdipCreateFromHDC(canvas.Dc(), &g), Ok);
            ASSERT_EQ(GdipSetSmoothingMode(g, SmoothingModeAntiAlias), Ok);
            ASSERT_EQ(GdipFillPolygonI(g, brush, kTriangle, 3, FillModeAlternate), Ok);
            canvas.Clear(0);
        });
    EXPECT_GT(failures, 0) << "the fill allocated nothing: the test shows nothing";
    GdipDeleteGraphics(g);
    GdipDeleteBrush(brush);
}

}  // namespace
