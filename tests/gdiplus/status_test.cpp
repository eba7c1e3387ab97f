// Status codes of the flat API: start-up and shut-down, not initialised,
// invalid parameters, handles that are not what they claim to be.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dib_canvas.h"
#include "gdiplus_testing.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using testing_support::Canvas;
using testing_support::Started;

namespace {

// Runs the flat GDI+ calls in each state the library can be in: not yet started, running, and shut
// down again, and checks the status each returns. Long lists of calls are built as named lambdas
// and run in one loop, so a failure tells which call it was. Status alone is not trusted: the
// canvas is read back to see that refused calls left it black and that accepted ones drew. The
// fixtures keep the start-up object, the canvas and the native handles together, and delete the
// handles while the library is still running.
const GpPoint kTriangle[] = {{10, 10}, {50, 10}, {30, 40}};

// Every flat function, called with arguments that would be valid once GDI+ is
// running and the objects exist.
struct Call {
    // Printed when the expectation fails; the loop has a single source line for the whole list, so
    // nothing else would tell the calls apart.
    const char* Name;
    // Holds the call back until the loop runs it, so one list can be run against different library
    // states.
    std::function<Status()> Run;
};

// Builds the list without calling anything. The lambdas capture by value, so they stay valid after
// this function's parameters are gone. The three deletes stand last, so no entry before them would
// use a handle already deleted if the list were run on live objects.
std::vector<Call> EveryCall(HDC dc, GpGraphics* g, GpPen* pen, GpSolidFill* fill) {
    auto brush = reinterpret_cast<GpBrush*>(fill);
    return {
        {"GdipCreateFromHDC",
         [=] {
             // Left unset, like the other outputs in this list: only the status is looked at, and
             // the value is never read.
             GpGraphics* out;
             return GdipCreateFromHDC(dc, &out);
         }},
        {"GdipCreateFromHDC2",
         [=] {
             GpGraphics* out;
             return GdipCreateFromHDC2(dc, nullptr, &out);
         }},
        {"GdipSetSmoothingMode", [=] { return GdipSetSmoothingMode(g, SmoothingModeAntiAlias); }},
        {"GdipGetSmoothingMode",
         [=] {
             SmoothingMode m;
             return GdipGetSmoothingMode(g, &m);
         }},
        {"GdipCreatePen1",
         [=] {
             GpPen* out;
             return GdipCreatePen1(0xFFFFFFFF, 1.0f, UnitWorld, &out);
         }},
        {"GdipSetPenColor", [=] { return GdipSetPenColor(pen, 0xFFFFFFFF); }},
        {"GdipGetPenColor",
         [=] {
             ARGB c;
             return GdipGetPenColor(pen, &c);
         }},
        {"GdipSetPenWidth", [=] { return GdipSetPenWidth(pen, 3.0f); }},
        {"GdipGetPenWidth",
         [=] {
             REAL w;
             return GdipGetPenWidth(pen, &w);
         }},
        {"GdipCreateSolidFill",
         [=] {
             GpSolidFill* out;
             return GdipCreateSolidFill(0xFFFFFFFF, &out);
         }},
        {"GdipSetSolidFillColor", [=] { return GdipSetSolidFillColor(fill, 0xFF00FF00); }},
        {"GdipGetSolidFillColor",
         [=] {
             ARGB c;
             return GdipGetSolidFillColor(fill, &c);
         }},
        {"GdipDrawLineI", [=] { return GdipDrawLineI(g, pen, 5, 5, 60, 60); }},
        {"GdipDrawEllipseI", [=] { return GdipDrawEllipseI(g, pen, 5, 5, 50, 40); }},
        {"GdipDrawPolygonI", [=] { return GdipDrawPolygonI(g, pen, kTriangle, 3); }},
        {"GdipFillPolygonI",
         [=] { return GdipFillPolygonI(g, brush, kTriangle, 3, FillModeAlternate); }},
        {"GdipDeleteBrush", [=] { return GdipDeleteBrush(brush); }},
        {"GdipDeletePen", [=] { return GdipDeletePen(pen); }},
        {"GdipDeleteGraphics", [=] { return GdipDeleteGraphics(g); }},
    };
}

// Each start-up here must fail, so there is no token to shut down. The closing pen call passes a
// null output as well, yet must answer GdiplusNotInitialized: the state of the library is checked
// before the arguments are.
TEST(Startup, ChecksItsArguments) {
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
    EXPECT_EQ(GdiplusStartup(&token, nullptr, nullptr), InvalidParameter);
    // The default input asks for version 1; the versions on either side of it, 2 and 0, are both
    // refused, and with their own status rather than InvalidParameter.
    GdiplusStartupInput version2;
    version2.GdiplusVersion = 2;
    EXPECT_EQ(GdiplusStartup(&token, &version2, nullptr), UnsupportedGdiplusVersion);
    GdiplusStartupInput version0;
    version0.GdiplusVersion = 0;
    EXPECT_EQ(GdiplusStartup(&token, &version0, nullptr), UnsupportedGdiplusVersion);
    // Suppressing the background thread needs somewhere to put the hooks.
    GdiplusStartupInput suppressed(nullptr, TRUE);
    EXPECT_EQ(GdiplusStartup(&token, &suppressed, nullptr), InvalidParameter);
    // None of these started the library.
    EXPECT_EQ(GdipCreatePen1(0xFFFFFFFF, 1.0f, UnitWorld, nullptr), GdiplusNotInitialized);
}

TEST(Startup, SuppressedBackgroundThreadHandsOutHooks) {
    // The first argument is the debug callback, of which there is none; the second suppresses the
    // background thread.
    GdiplusStartupInput suppressed(nullptr, TRUE);
    GdiplusStartupOutput output;
    ULONG_PTR token = 0;
    ASSERT_EQ(GdiplusStartup(&token, &suppressed, &output), Ok);
    // Asserted, not expected, because both pointers are called below and a null one would crash
    // the test program.
    ASSERT_NE(output.NotificationHook, nullptr);
    ASSERT_NE(output.NotificationUnhook, nullptr);
    ULONG_PTR hookToken = 0;
    EXPECT_EQ(output.NotificationHook(&hookToken), Ok);
    // Takes back the token the hook has just filled in, and comes before the shut-down that ends
    // the library's life.
    output.NotificationUnhook(hookToken);
    GdiplusShutdown(token);
}

// Outstanding start-ups go from 2 (both made) to 2 (unknown token) to 1 (first) to 1 (first again)
// and to 0 (second). Only the last step ends the library.
TEST(Startup, TokensAreCountedAndUnknownOnesIgnored) {
    GdiplusStartupInput input;
    ULONG_PTR first = 0, second = 0;
    ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
    ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
    // Equal tokens would make the repeated shut-down of the first one end the second start-up too.
    EXPECT_NE(first, second);
    GpPen* pen = nullptr;
    GdiplusShutdown(0xDEADBEEF);  // not ours: nothing happens
    // The pen is made while two start-ups are outstanding and deleted when one is left, so an
    // object belongs to the library as a whole and not to a token.
    EXPECT_EQ(GdipCreatePen1(0xFFFFFFFF, 1.0f, UnitWorld, &pen), Ok);
    GdiplusShutdown(first);
    GdiplusShutdown(first);  // twice: the second is unknown
    EXPECT_EQ(GdipDeletePen(pen), Ok) << "one start-up is still outstanding";
    GdiplusShutdown(second);
    EXPECT_EQ(GdipCreatePen1(0xFFFFFFFF, 1.0f, UnitWorld, &pen), GdiplusNotInitialized);
}

// Has no Started member, so the library is not running unless a test starts it itself. The canvas
// does not need it.
class NotInitialised : public ::testing::Test {
protected:
    // The listed calls reach no further than coordinate 60, so anything drawn by mistake would
    // land inside and be seen.
    Canvas canvas{64, 64};
};

// The handles point at no object, so a call that looked into them before checking the library's
// state could crash instead of returning a status.
TEST_F(NotInitialised, EveryCallSaysSoAndDrawsNothing) {
    // Never started: the handles cannot exist; anything will do.
    auto* g = reinterpret_cast<GpGraphics*>(0x1000);
    auto* pen = reinterpret_cast<GpPen*>(0x2000);
    auto* fill = reinterpret_cast<GpSolidFill*>(0x3000);
    // The device context is a real one, so the refusal of the two create calls comes from the
    // library's state and not from a bad argument.
    for (const Call& call : EveryCall(canvas.Dc(), g, pen, fill))
        EXPECT_EQ(call.Run(), GdiplusNotInitialized) << call.Name;
    EXPECT_TRUE(canvas.AllEqual(0));
    // GdipAlloc has no status to return; a null pointer is its only way of refusing.
    EXPECT_EQ(GdipAlloc(16), nullptr);
    // Returns nothing, so the check is just that the call comes back.
    GdipFree(nullptr);
}

// Unlike the test above, the handles are real ones that have gone stale. The list includes the
// deletes, which must answer GdiplusNotInitialized too and not free anything a second time.
TEST_F(NotInitialised, AfterShutdownEveryCallSaysSoAndDrawsNothing) {
    GpGraphics* g = nullptr;
    GpPen* pen = nullptr;
    GpSolidFill* fill = nullptr;
    {
        GdiplusStartupInput input;
        ULONG_PTR token = 0;
        ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
        ASSERT_EQ(GdipCreateFromHDC(canvas.Dc(), &g), Ok);
        ASSERT_EQ(GdipCreatePen1(0xFFFFFFFF, 4.0f, UnitWorld, &pen), Ok);
        ASSERT_EQ(GdipCreateSolidFill(0xFFFFFFFF, &fill), Ok);
        // The graphics, pen and brush are still alive here; leaving them undeleted is what makes
        // their handles stale.
        GdiplusShutdown(token);
    }
    for (const Call& call : EveryCall(canvas.Dc(), g, pen, fill))
        EXPECT_EQ(call.Run(), GdiplusNotInitialized) << call.Name;
    EXPECT_TRUE(canvas.AllEqual(0));

    // Shut-down freed those objects: started again, their handles are unknown.
    Started again;
    // Create no object between the restart and these checks: a new one could be given an old
    // address, and the stale handle would then be valid again.
    EXPECT_EQ(GdipDrawLineI(g, pen, 0, 0, 50, 50), InvalidParameter);
    EXPECT_EQ(GdipDeletePen(pen), InvalidParameter);
    EXPECT_EQ(GdipDeleteBrush(reinterpret_cast<GpBrush*>(fill)), InvalidParameter);
    EXPECT_EQ(GdipDeleteGraphics(g), InvalidParameter);
    EXPECT_TRUE(canvas.AllEqual(0));
}

// Invalid arguments: each returns InvalidParameter and draws nothing.
class InvalidArguments : public ::testing::Test {
protected:
    // A failed assertion ends the set-up and skips the test body, but TearDown still runs. The pen
    // to be deleted is made last, so nothing created in this function can take over its address
    // and bring the stale handle back to life.
    void SetUp() override {
        ASSERT_EQ(started.StartupStatus(), Ok);
        ASSERT_EQ(GdipCreateFromHDC(canvas.Dc(), &g), Ok);
        ASSERT_EQ(GdipSetSmoothingMode(g, SmoothingModeAntiAlias), Ok);
        ASSERT_EQ(GdipCreatePen1(0xFFFFFFFF, 4.0f, UnitWorld, &pen), Ok);
        ASSERT_EQ(GdipCreateSolidFill(0xFFFFFFFF, &fill), Ok);
        ASSERT_EQ(GdipCreatePen1(0xFFFFFFFF, 4.0f, UnitWorld, &deletedPen), Ok);
        ASSERT_EQ(GdipDeletePen(deletedPen), Ok);
    }
    // Runs before the members are destroyed, so the library is still started. The statuses are
    // ignored because a set-up that stopped early leaves null handles, which are refused.
    void TearDown() override {
        GdipDeleteBrush(Brush());
        GdipDeletePen(pen);
        GdipDeleteGraphics(g);
    }
    // Reads the member at each call, so it gives a null brush until SetUp has made the fill.
    GpBrush* Brush() const { return reinterpret_cast<GpBrush*>(fill); }

    // Declared first so that it is constructed before the other members and destroyed after them.
    Started started;
    Canvas canvas{64, 64};
    GpGraphics* g = nullptr;
    GpPen* pen = nullptr;
    GpSolidFill* fill = nullptr;
    // Keeps the old address after the deletion, since the delete call gets the pointer by value;
    // the tests pass it as a stale handle.
    GpPen* deletedPen = nullptr;
    // Zeroed memory that can be read but was never handed out by the library, used as the address
    // of made-up handles.
    int notAnObject[16] = {};
};

// The lambdas capture by reference and are run inside this test only, while the locals they use
// still exist.
TEST_F(InvalidArguments, AreRefusedWithoutDrawing) {
    // Every ordered comparison with NaN is false, so a test for a width below zero would let it
    // through; it needs a check of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Greater than zero, so it too gets past a check for negative widths alone.
    const float inf = std::numeric_limits<float>::infinity();
    // Handles of the wrong kind, made up, or already deleted.
    auto* madeUpGraphics = reinterpret_cast<GpGraphics*>(notAnObject);
    // A live handle of another kind: finding the address among the library's objects is not
    // enough, its kind has to match as well.
    auto* penAsGraphics = reinterpret_cast<GpGraphics*>(pen);
    auto* graphicsAsPen = reinterpret_cast<GpPen*>(g);
    auto* penAsBrush = reinterpret_cast<GpBrush*>(pen);
    // Sixteen bytes further on, so the made-up pen and the made-up graphics have different
    // addresses.
    auto* madeUpPen = reinterpret_cast<GpPen*>(notAnObject + 4);
    GpGraphics* outG = nullptr;
    GpPen* outPen = nullptr;
    ARGB argb = 0;
    REAL width = 0;
    SmoothingMode mode;
    // The refused deletes at the end are given live objects of the wrong kind, and these must
    // survive, because the checks after the loop go on using the pen and the graphics.
    const std::vector<Call> calls = {
        {"CreateFromHDC null dc", [&] { return GdipCreateFromHDC(nullptr, &outG); }},
        {"CreateFromHDC null out", [&] { return GdipCreateFromHDC(canvas.Dc(), nullptr); }},
        {"CreateFromHDC made-up dc",
         [&] { return GdipCreateFromHDC(reinterpret_cast<HDC>(notAnObject), &outG); }},
        {"CreateFromHDC a bitmap, not a dc",
         [&] { return GdipCreateFromHDC(reinterpret_cast<HDC>(canvas.Bitmap()), &outG); }},
        {"SetSmoothingMode null",
         [&] { return GdipSetSmoothingMode(nullptr, SmoothingModeAntiAlias); }},
        {"SetSmoothingMode invalid", [&] { return GdipSetSmoothingMode(g, SmoothingModeInvalid); }},
        {"SetSmoothingMode 6",
         [&] { return GdipSetSmoothingMode(g, static_cast<SmoothingMode>(6)); }},
        {"GetSmoothingMode null out", [&] { return GdipGetSmoothingMode(g, nullptr); }},
        {"GetSmoothingMode pen as graphics",
         [&] { return GdipGetSmoothingMode(penAsGraphics, &mode); }},
        {"CreatePen1 null out",
         [&] { return GdipCreatePen1(0xFFFFFFFF, 1.0f, UnitWorld, nullptr); }},
        {"CreatePen1 negative width",
         [&] { return GdipCreatePen1(0xFFFFFFFF, -1.0f, UnitWorld, &outPen); }},
        {"CreatePen1 NaN width",
         [&] { return GdipCreatePen1(0xFFFFFFFF, nan, UnitWorld, &outPen); }},
        {"CreatePen1 infinite width",
         [&] { return GdipCreatePen1(0xFFFFFFFF, inf, UnitWorld, &outPen); }},
        {"CreatePen1 bad unit",
         [&] { return GdipCreatePen1(0xFFFFFFFF, 1.0f, static_cast<Unit>(7), &outPen); }},
        {"CreatePen1 negative unit",
         [&] { return GdipCreatePen1(0xFFFFFFFF, 1.0f, static_cast<Unit>(-1), &outPen); }},
        {"SetPenWidth negative", [&] { return GdipSetPenWidth(pen, -0.5f); }},
        {"SetPenWidth NaN", [&] { return GdipSetPenWidth(pen, nan); }},
        {"SetPenWidth infinite", [&] { return GdipSetPenWidth(pen, inf); }},
        {"SetPenWidth null", [&] { return GdipSetPenWidth(nullptr, 1.0f); }},
        {"SetPenColor graphics as pen", [&] { return GdipSetPenColor(graphicsAsPen, 0xFF000000); }},
        {"SetPenColor deleted", [&] { return GdipSetPenColor(deletedPen, 0xFF000000); }},
        {"GetPenColor null out", [&] { return GdipGetPenColor(pen, nullptr); }},
        {"GetPenColor made up", [&] { return GdipGetPenColor(madeUpPen, &argb); }},
        {"GetPenWidth null out", [&] { return GdipGetPenWidth(pen, nullptr); }},
        {"CreateSolidFill null out", [&] { return GdipCreateSolidFill(0xFFFFFFFF, nullptr); }},
        {"SetSolidFillColor pen",
         [&] { return GdipSetSolidFillColor(reinterpret_cast<GpSolidFill*>(pen), 0); }},
        {"GetSolidFillColor null out", [&] { return GdipGetSolidFillColor(fill, nullptr); }},
        {"DrawLine null graphics", [&] { return GdipDrawLineI(nullptr, pen, 0, 0, 60, 60); }},
        {"DrawLine made-up graphics",
         [&] { return GdipDrawLineI(madeUpGraphics, pen, 0, 0, 60, 60); }},
        {"DrawLine null pen", [&] { return GdipDrawLineI(g, nullptr, 0, 0, 60, 60); }},
        {"DrawLine deleted pen", [&] { return GdipDrawLineI(g, deletedPen, 0, 0, 60, 60); }},
        {"DrawEllipse null pen", [&] { return GdipDrawEllipseI(g, nullptr, 5, 5, 50, 50); }},
        {"DrawEllipse pen as graphics",
         [&] { return GdipDrawEllipseI(penAsGraphics, pen, 5, 5, 50, 50); }},
        {"DrawPolygon null points", [&] { return GdipDrawPolygonI(g, pen, nullptr, 3); }},
        {"DrawPolygon one point", [&] { return GdipDrawPolygonI(g, pen, kTriangle, 1); }},
        {"DrawPolygon no points", [&] { return GdipDrawPolygonI(g, pen, kTriangle, 0); }},
        {"DrawPolygon negative count", [&] { return GdipDrawPolygonI(g, pen, kTriangle, -3); }},
        {"FillPolygon null brush",
         [&] { return GdipFillPolygonI(g, nullptr, kTriangle, 3, FillModeAlternate); }},
        {"FillPolygon pen as brush",
         [&] { return GdipFillPolygonI(g, penAsBrush, kTriangle, 3, FillModeAlternate); }},
        {"FillPolygon null points",
         [&] { return GdipFillPolygonI(g, Brush(), nullptr, 3, FillModeAlternate); }},
        {"FillPolygon no points",
         [&] { return GdipFillPolygonI(g, Brush(), kTriangle, 0, FillModeAlternate); }},
        {"FillPolygon negative count",
         [&] { return GdipFillPolygonI(g, Brush(), kTriangle, -1, FillModeAlternate); }},
        {"FillPolygon bad fill mode",
         [&] { return GdipFillPolygonI(g, Brush(), kTriangle, 3, static_cast<FillMode>(2)); }},
        {"FillPolygon negative fill mode",
         [&] { return GdipFillPolygonI(g, Brush(), kTriangle, 3, static_cast<FillMode>(-1)); }},
        {"DeleteGraphics null", [&] { return GdipDeleteGraphics(nullptr); }},
        {"DeletePen null", [&] { return GdipDeletePen(nullptr); }},
        {"DeleteBrush null", [&] { return GdipDeleteBrush(nullptr); }},
        {"DeletePen twice", [&] { return GdipDeletePen(deletedPen); }},
        {"DeletePen made up", [&] { return GdipDeletePen(madeUpPen); }},
        {"DeleteBrush pen", [&] { return GdipDeleteBrush(penAsBrush); }},
        {"DeleteGraphics pen", [&] { return GdipDeleteGraphics(penAsGraphics); }},
        {"DeleteGraphics made up", [&] { return GdipDeleteGraphics(madeUpGraphics); }},
    };
    for (const Call& call : calls) EXPECT_EQ(call.Run(), InvalidParameter) << call.Name;
    EXPECT_TRUE(canvas.AllEqual(0));
    // The objects that were passed wrongly are still fine.
    EXPECT_EQ(GdipGetPenWidth(pen, &width), Ok);
    // Still the 4 that SetUp gave, after -0.5, NaN and infinity were each tried on this pen.
    EXPECT_EQ(width, 4.0f) << "a refused SetPenWidth changed nothing";
    EXPECT_EQ(GdipGetSmoothingMode(g, &mode), Ok);
    // Likewise the mode from SetUp, after SmoothingModeInvalid and 6 were refused.
    EXPECT_EQ(mode, SmoothingModeAntiAlias);
    // Shows that the black canvas above meant something: the same graphics and pen do leave a mark
    // when the arguments are good.
    EXPECT_EQ(GdipDrawLineI(g, pen, 0, 32, 63, 32), Ok);
    EXPECT_FALSE(canvas.AllEqual(0));
}

TEST_F(InvalidArguments, OutputsAreClearedOnFailure) {
    // Starts as a non-null value, otherwise a call that left the output untouched would pass as
    // well.
    GpGraphics* outG = reinterpret_cast<GpGraphics*>(notAnObject);
    EXPECT_EQ(GdipCreateFromHDC(nullptr, &outG), InvalidParameter);
    EXPECT_EQ(outG, nullptr);
    GpPen* outPen = reinterpret_cast<GpPen*>(notAnObject);
    EXPECT_EQ(GdipCreatePen1(0xFFFFFFFF, -1.0f, UnitWorld, &outPen), InvalidParameter);
    EXPECT_EQ(outPen, nullptr);
}

// The limit differs between the calls: filling takes one point but refuses zero or fewer, while
// drawing the outline of a single point is refused with InvalidParameter.
TEST_F(InvalidArguments, FewerThanThreePointsFillNothingButAreAccepted) {
    // As GDI+ answers: one or two points are a polygon of no area.
    EXPECT_EQ(GdipFillPolygonI(g, Brush(), kTriangle, 1, FillModeAlternate), Ok);
    EXPECT_EQ(GdipFillPolygonI(g, Brush(), kTriangle, 2, FillModeWinding), Ok);
    EXPECT_TRUE(canvas.AllEqual(0));
}

TEST_F(InvalidArguments, CoordinatesPastTwoToTheTwentySecondOverflow) {
    // 8388608, twice the 4194304 of the test's name, so clearly outside the range while still far
    // from overflowing an INT.
    const INT huge = 1 << 23;
    // Only the second point is out of range, so checking the first or last point alone would miss
    // it.
    const GpPoint distant[] = {{0, 0}, {huge, 0}, {0, 10}};
    EXPECT_EQ(GdipDrawLineI(g, pen, 0, 0, huge, 10), ValueOverflow);
    // The bound holds on the negative side too.
    EXPECT_EQ(GdipDrawLineI(g, pen, -huge, 0, 10, 10), ValueOverflow);
    // The corner at 0, 0 is in range and only the width is too large, so the size is checked as
    // well as the position.
    EXPECT_EQ(GdipDrawEllipseI(g, pen, 0, 0, std::numeric_limits<INT>::max(), 10), ValueOverflow);
    EXPECT_EQ(GdipDrawPolygonI(g, pen, distant, 3), ValueOverflow);
    EXPECT_EQ(GdipFillPolygonI(g, Brush(), distant, 3, FillModeAlternate), ValueOverflow);
    EXPECT_TRUE(canvas.AllEqual(0));
}

// Zero is the lowest width allowed; the negative ones are refused in the test above.
TEST_F(InvalidArguments, ZeroWidthPenIsAccepted) {
    // GDI+ draws a pen of width 0 one pixel wide.
    ASSERT_EQ(GdipSetPenWidth(pen, 0.0f), Ok);
    EXPECT_EQ(GdipDrawLineI(g, pen, 0, 20, 63, 20), Ok);
    // Anti-aliasing is on from SetUp, so a line lying slightly off the row would leave grey in row
    // 19 or 21. Full white in row 20 and black on both sides means exactly one pixel.
    EXPECT_EQ(canvas.At(30, 20).G, 255);
    EXPECT_EQ(canvas.At(30, 19).G, 0);
    EXPECT_EQ(canvas.At(30, 21).G, 0);
}

// Device contexts the layer cannot draw on.
TEST(DeviceContexts, WithoutDibSectionAreNotImplemented) {
    Started started;
    GpGraphics* g = nullptr;
    // A fresh memory DC holds its 1 x 1 default bitmap, which is no DIB.
    HDC fresh = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GdipCreateFromHDC(fresh, &g), NotImplemented);
    // A compatible bitmap has no bits to reach either.
    HBITMAP compatible = CreateCompatibleBitmap(fresh, 20, 20);
    HGDIOBJ old = SelectObject(fresh, compatible);
    EXPECT_EQ(GdipCreateFromHDC(fresh, &g), NotImplemented);
    EXPECT_EQ(g, nullptr);
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a device context.
    SelectObject(fresh, old);
    DeleteObject(compatible);
    DeleteDC(fresh);
}

TEST(DeviceContexts, DeviceHandlesAreNotImplemented) {
    Started started;
    Canvas canvas(16, 16);
    GpGraphics* g = nullptr;
    // The context itself can be drawn on, so the refusal comes from the second argument. It is
    // cast only to have a non-null device handle; null is accepted there.
    EXPECT_EQ(GdipCreateFromHDC2(canvas.Dc(), reinterpret_cast<HANDLE>(canvas.Dc()), &g),
              NotImplemented);
}

// A Graphics on a black 32 x 32 canvas and a white pen three pixels wide.
class PenOnCanvas : public ::testing::Test {
protected:
    // Sets no smoothing mode, so lines drawn through this fixture are aliased until a test changes
    // that.
    void SetUp() override {
        ASSERT_EQ(GdipCreateFromHDC(canvas.Dc(), &g), Ok);
        ASSERT_EQ(GdipCreatePen1(0xFFFFFFFF, 3.0f, UnitWorld, &pen), Ok);
    }
    void TearDown() override {
        GdipDeletePen(pen);
        GdipDeleteGraphics(g);
    }
    Started started;
    Canvas canvas{32, 32};
    GpGraphics* g = nullptr;
    GpPen* pen = nullptr;
};

using DrawingOnDeviceContexts = PenOnCanvas;

// The graphics stays tied to the device context, not to the bitmap that was selected when it was
// created; each drawing call has to find the current one.
TEST_F(DrawingOnDeviceContexts, BitmapChangedUnderTheGraphics) {
    // The DIB taken out of the DC: nothing to draw on.
    SelectObject(canvas.Dc(), canvas.DefaultBitmap());
    EXPECT_EQ(GdipDrawLineI(g, pen, 0, 16, 31, 16), Win32Error);
    // Put back: drawing lands in it again.
    SelectObject(canvas.Dc(), canvas.Bitmap());
    EXPECT_TRUE(canvas.AllEqual(0));
    EXPECT_EQ(GdipDrawLineI(g, pen, 0, 16, 31, 16), Ok);
    EXPECT_EQ(canvas.At(10, 16).G, 255);
    // Another DIB selected: drawing follows it.
    Canvas other(32, 32);
    // A bitmap can be selected into only one device context at a time, so it must leave its own
    // before the other can take it.
    SelectObject(other.Dc(), other.DefaultBitmap());
    SelectObject(canvas.Dc(), other.Bitmap());
    EXPECT_EQ(GdipDrawLineI(g, pen, 16, 0, 16, 31), Ok);
    // The same rule in reverse: the canvas takes its own bitmap back, which frees the other one
    // for its own context.
    SelectObject(canvas.Dc(), canvas.Bitmap());
    SelectObject(other.Dc(), other.Bitmap());
    // Both samples lie in column 16 but well away from row 16, where the earlier horizontal line
    // could be mistaken for this vertical one.
    EXPECT_EQ(other.At(16, 10).G, 255);
    EXPECT_EQ(canvas.At(16, 5).G, 0);
}

// Builds the context and bitmap by hand instead of using a Canvas, because the test has to delete
// them itself while the graphics still refers to them.
TEST(DeviceContexts, DeletedUnderTheGraphics) {
    Started started;
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, with row 0 first in memory; it has 16 rows of
    // 16 pixels at 32 bits each.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);
    GpGraphics* g = nullptr;
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &g), Ok);
    ASSERT_EQ(GdipCreatePen1(0xFFFFFFFF, 3.0f, UnitWorld, &pen), Ok);
    // Selecting the old bitmap back releases the DIB, so that it can really be deleted below.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    EXPECT_EQ(GdipDrawLineI(g, pen, 0, 8, 15, 8), Win32Error);
    // Deleting the graphics must work even though its device context no longer exists.
    EXPECT_EQ(GdipDeleteGraphics(g), Ok);
    GdipDeletePen(pen);
}

// Cairo is opened when a call first needs it; without it, the calls that need
// it fail and say so, and the anti-aliased shapes the layer draws itself
// still draw.
TEST_F(DrawingOnDeviceContexts, WithoutCairoOnlyTheGeneralPathFails) {
    // A name no other test asks for: the layer says once per name that it
    // cannot have the library, and another test may have asked for its own
    // missing one just before.
    GdiplusTestUseCairoLibrary("libcairo-missing-in-the-status-test.so.2");
    // Capturing starts before the first drawing call, since that is when the library is looked for
    // and the message written.
    testing::internal::CaptureStderr();
    EXPECT_EQ(GdipDrawLineI(g, pen, 0, 8, 31, 8), GenericError);  // aliased: Cairo's
    EXPECT_EQ(GdipDrawLineI(g, pen, 0, 8, 31, 8), GenericError);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(canvas.AllEqual(0));
    EXPECT_NE(said.find("libcairo-missing-in-the-status-test.so.2"), std::string::npos) << said;
    // Two calls failed, but a single line end means a single message.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said << "(once, not every call)";

    // From here the same kind of line takes the layer's own path, and succeeds while Cairo is
    // still missing.
    ASSERT_EQ(GdipSetSmoothingMode(g, SmoothingModeAntiAlias), Ok);
    EXPECT_EQ(GdipDrawLineI(g, pen, 0, 16, 31, 16), Ok);
    EXPECT_EQ(canvas.At(10, 16).G, 255);
    // Puts the usual name back, or later tests in this process that need Cairo would fail.
    GdiplusTestUseCairoLibrary("libcairo.so.2");
}

TEST(Memory, AllocAndFree) {
    Started started;
    void* block = GdipAlloc(64);
    ASSERT_NE(block, nullptr);
    // Writes to the whole block, so one shorter than asked for could show up as heap damage.
    std::memset(block, 0xAB, 64);
    GdipFree(block);
    GdipFree(nullptr);
    // A request for no bytes still gives a pointer, so null can only mean failure; the block has
    // to be freed like others.
    void* empty = GdipAlloc(0);
    EXPECT_NE(empty, nullptr);
    GdipFree(empty);
}

}  // namespace
