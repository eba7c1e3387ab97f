// Memory that cannot be had, inside a flat call: the call answers
// OutOfMemory, makes nothing, draws nothing, and the next call works as if
// nothing had happened. No exception reaches the (C) caller.
//
// The failures come from this program's own replacement of operator new,
// armed only around the one flat call under test: from its Nth allocation on,
// every allocation throws std::bad_alloc, as a process out of memory would.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "dib_canvas.h"

// GCC, seeing both replacements here, takes their malloc and free for a
// mismatch with new and delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<long> g_allocationsLeft{-1};  // -1: none fails
std::atomic<bool> g_refused{false};

}  // namespace

void* operator new(std::size_t size) {
    long left = g_allocationsLeft.load(std::memory_order_relaxed);
    if (left == 0) {
        g_refused = true;
        throw std::bad_alloc();
    }
    if (left > 0) g_allocationsLeft.store(left - 1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using testing_support::Canvas;
using testing_support::Started;

namespace {

// Allocations fail from the nth one made while this object lives.
class AllocationsFailFrom {
public:
    explicit AllocationsFailFrom(long n) {
        g_refused = false;
        g_allocationsLeft = n;
    }
    ~AllocationsFailFrom() { g_allocationsLeft = -1; }
    AllocationsFailFrom(const AllocationsFailFrom&) = delete;
    AllocationsFailFrom& operator=(const AllocationsFailFrom&) = delete;
    bool Refused() const { return g_refused; }
};

// Runs call with its allocations failing from the first, then from the
// second, and so on, until a run meets no failure; judge(status, refused)
// after each run. Returns how many runs met a failure.
int WithEachAllocationFailing(const std::function<Status()>& call,
                              const std::function<void(Status, bool)>& judge) {
    for (long n = 0;; ++n) {
        Status status;
        bool refused;
        {
            AllocationsFailFrom failing(n);
            status = call();
            refused = failing.Refused();
        }
        SCOPED_TRACE("allocations failing from number " + std::to_string(n));
        judge(status, refused);
        if (!refused) return int(n);
        if (n > 10000) {
            ADD_FAILURE() << "the call never finishes without a failure";
            return int(n);
        }
    }
}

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
    const int failures = WithEachAllocationFailing(
        [&] { return GdiplusStartup(&token, &input, nullptr); },
        [&](Status status, bool refused) {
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
        const int failures = WithEachAllocationFailing([&] { return maker.Make(&made); },
                                                       [&](Status status, bool refused) {
                                                           if (refused) {
                                                               EXPECT_EQ(status, OutOfMemory);
                                                               EXPECT_EQ(made, nullptr);
                                                           } else {
                                                               ASSERT_EQ(status, Ok);
                                                               ASSERT_NE(made, nullptr);
                                                               EXPECT_EQ(maker.Delete(made), Ok);
                                                           }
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
// keeps the last one for a repeat), here larger than the last. Failing anywhere in that, the fill draws
// nothing; afterwards the shape filled before and the one that failed both
// draw whole, as if alone (no half-built coverage kept for a repeat).
TEST(OutOfMemory, AFillDrawsNothingAndTheNextOnesAreWhole) {
    Started gdiplus;
    ASSERT_EQ(gdiplus.StartupStatus(), Ok);
    const std::vector<uint32_t> pentagon = FilledAlone(kPentagon, 5);
    const std::vector<uint32_t> triangle = FilledAlone(kTriangle, 3);
    GpSolidFill* fill = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(kFillColor, &fill), Ok);
    auto* brush = reinterpret_cast<GpBrush*>(fill);

    int failures = 0;
    for (long n = 0;; ++n) {
        SCOPED_TRACE("allocations failing from number " + std::to_string(n));
        Canvas canvas(120, 120);
        GpGraphics* g = nullptr;
        ASSERT_EQ(GdipCreateFromHDC(canvas.Dc(), &g), Ok);
        ASSERT_EQ(GdipSetSmoothingMode(g, SmoothingModeAntiAlias), Ok);
        ASSERT_EQ(GdipFillPolygonI(g, brush, kTriangle, 3, FillModeAlternate), Ok);
        canvas.Clear(0);
        Status status;
        bool refused;
        {
            AllocationsFailFrom failing(n);
            status = GdipFillPolygonI(g, brush, kPentagon, 5, FillModeAlternate);
            refused = failing.Refused();
        }
        if (!refused) {
            EXPECT_EQ(status, Ok);
            EXPECT_EQ(Pixels(canvas), pentagon);
            GdipDeleteGraphics(g);
            break;
        }
        ++failures;
        EXPECT_EQ(status, OutOfMemory);
        EXPECT_TRUE(canvas.AllEqual(0)) << "a failed fill drew";
        ASSERT_EQ(GdipFillPolygonI(g, brush, kTriangle, 3, FillModeAlternate), Ok);
        EXPECT_EQ(Pixels(canvas), triangle) << "the shape filled before the failure";
        canvas.Clear(0);
        ASSERT_EQ(GdipFillPolygonI(g, brush, kPentagon, 5, FillModeAlternate), Ok);
        EXPECT_EQ(Pixels(canvas), pentagon) << "the shape that failed, filled again";
        GdipDeleteGraphics(g);
    }
    EXPECT_GT(failures, 0) << "the fill allocated nothing: the test shows nothing";
    GdipDeleteBrush(brush);
}

}  // namespace
