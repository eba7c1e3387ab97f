// GDI+'s drawing semantics as the layer carries them out: fill rules, the
// closing edge, flat caps, anti-aliasing by smoothing mode, the ellipse by
// its bounding box, the pixel-centre convention, blending, and both row
// orders of a DIB.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dib_canvas.h"

using namespace Gdiplus;
using testing_support::Canvas;
using testing_support::Rgb;
using testing_support::Started;

namespace {

constexpr ARGB kWhite = 0xFFFFFFFF;

// A five-pointed star drawn in one stroke: its centre is wound twice.
const Point kStar[] = {{50, 5}, {76, 85}, {8, 35}, {92, 35}, {24, 85}};

std::string ModeName(SmoothingMode mode) {
    switch (mode) {
        case SmoothingModeDefault:
            return "Default";
        case SmoothingModeHighSpeed:
            return "HighSpeed";
        case SmoothingModeHighQuality:
            return "HighQuality";
        case SmoothingModeNone:
            return "None";
        case SmoothingModeAntiAlias:
            return "AntiAlias";
        case SmoothingModeAntiAlias8x8:
            return "AntiAlias8x8";
        default:
            return "Mode" + std::to_string(int(mode));
    }
}

// Drawing on a black 100 x 100 canvas in one smoothing mode.
class Drawing : public ::testing::TestWithParam<SmoothingMode> {
protected:
    void SetUp() override {
        ASSERT_EQ(started.StartupStatus(), Ok);
        graphics = std::make_unique<Graphics>(canvas.Dc(), static_cast<HANDLE>(NULL));
        ASSERT_EQ(graphics->GetLastStatus(), Ok);
        ASSERT_EQ(graphics->SetSmoothingMode(GetParam()), Ok);
    }
    void TearDown() override { graphics.reset(); }

    Started started;
    Canvas canvas{100, 100};
    std::unique_ptr<Graphics> graphics;
};

TEST_P(Drawing, EvenOddLeavesTheStarsCentreUnfilled) {
    SolidBrush brush{Color(kWhite)};
    ASSERT_EQ(graphics->FillPolygon(&brush, kStar, 5, FillModeAlternate), Ok);
    EXPECT_EQ(canvas.At(50, 52), (Rgb{0, 0, 0})) << "centre: wound twice, even";
    EXPECT_EQ(canvas.At(50, 20), (Rgb{255, 255, 255})) << "a point of the star: wound once";
    EXPECT_EQ(canvas.At(50, 95), (Rgb{0, 0, 0})) << "outside";
}

TEST_P(Drawing, WindingFillsTheStarsCentre) {
    SolidBrush brush{Color(kWhite)};
    ASSERT_EQ(graphics->FillPolygon(&brush, kStar, 5, FillModeWinding), Ok);
    EXPECT_EQ(canvas.At(50, 52), (Rgb{255, 255, 255}));
    EXPECT_EQ(canvas.At(50, 20), (Rgb{255, 255, 255}));
    EXPECT_EQ(canvas.At(50, 95), (Rgb{0, 0, 0}));
}

TEST_P(Drawing, PolygonStrokeIncludesTheClosingEdge) {
    // An open-looking triangle: the edge from the last point back to the
    // first is the left side, x = 10.
    const Point triangle[] = {{10, 10}, {90, 50}, {10, 90}};
    Pen pen{Color(kWhite), 4.0f};
    ASSERT_EQ(graphics->DrawPolygon(&pen, triangle, 3), Ok);
    EXPECT_EQ(canvas.At(10, 50), (Rgb{255, 255, 255})) << "middle of the closing edge";
    EXPECT_EQ(canvas.At(50, 30), (Rgb{255, 255, 255})) << "middle of the first edge";
    EXPECT_EQ(canvas.At(40, 50), (Rgb{0, 0, 0})) << "inside: a stroke, not a fill";
}

TEST_P(Drawing, FlatCapsPaintNothingPastTheEnds) {
    Pen pen{Color(kWhite), 10.0f};
    ASSERT_EQ(graphics->DrawLine(&pen, 20, 50, 80, 50), Ok);
    // Pixel centres are on integers: the line covers x in [20, 80], so the
    // end pixels are half covered and the next ones not at all.
    for (int y = 40; y <= 60; ++y) {
        for (int x = 0; x < 20; ++x) ASSERT_EQ(canvas.Green(x, y), 0) << x << "," << y;
        for (int x = 81; x < 100; ++x) ASSERT_EQ(canvas.Green(x, y), 0) << x << "," << y;
    }
    EXPECT_EQ(canvas.At(50, 50), (Rgb{255, 255, 255}));
    EXPECT_EQ(canvas.At(21, 50), (Rgb{255, 255, 255}));
    EXPECT_EQ(canvas.At(79, 50), (Rgb{255, 255, 255}));
    // The caps are square to the line: past the ends of a slanted line too.
    canvas.Clear(0);
    ASSERT_EQ(graphics->DrawLine(&pen, 30, 30, 70, 70), Ok);
    EXPECT_EQ(canvas.Green(50, 50), 255);
    // 4 pixels beyond each end along the line's direction.
    EXPECT_EQ(canvas.Green(27, 27), 0);
    EXPECT_EQ(canvas.Green(73, 73), 0);
}

TEST_P(Drawing, EllipseIsInscribedInItsBoundingBox) {
    Pen pen{Color(kWhite), 2.0f};
    ASSERT_EQ(graphics->DrawEllipse(&pen, 20, 30, 60, 40), Ok);
    // The four ends of the axes touch the box's sides...
    EXPECT_GE(canvas.Green(20, 50), 250) << "left";
    EXPECT_GE(canvas.Green(80, 50), 250) << "right";
    EXPECT_GE(canvas.Green(50, 30), 250) << "top";
    EXPECT_GE(canvas.Green(50, 70), 250) << "bottom";
    // ...and nothing reaches the box's corners, the centre, or past the box
    // by more than half the pen.
    EXPECT_EQ(canvas.Green(21, 31), 0);
    EXPECT_EQ(canvas.Green(79, 69), 0);
    EXPECT_EQ(canvas.Green(50, 50), 0);
    EXPECT_EQ(canvas.Green(50, 27), 0);
    EXPECT_EQ(canvas.Green(17, 50), 0);
    EXPECT_EQ(canvas.Green(83, 50), 0);
}

TEST_P(Drawing, LandsOnTheRightRowsOfABottomUpDib) {
    Canvas bottomUp(40, 30, true);
    Graphics g(bottomUp.Dc(), static_cast<HANDLE>(NULL));
    ASSERT_EQ(g.SetSmoothingMode(GetParam()), Ok);
    Pen pen{Color(kWhite), 1.0f};
    ASSERT_EQ(g.DrawLine(&pen, 5, 4, 35, 4), Ok);
    // Image row 4 from the top is memory row 30 - 1 - 4 = 25.
    EXPECT_EQ(bottomUp.MemoryRow(25)[20] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(bottomUp.MemoryRow(4)[20] & 0xFFFFFF, 0u);
    EXPECT_EQ(bottomUp.At(20, 4), (Rgb{255, 255, 255}));
    // A shape near the top stays at the top, and right way up.
    SolidBrush brush{Color(kWhite)};
    const Point wedge[] = {{0, 10}, {20, 10}, {0, 29}};  // wide at the top
    ASSERT_EQ(g.FillPolygon(&brush, wedge, 3), Ok);
    EXPECT_EQ(bottomUp.Green(15, 11), 255);
    EXPECT_EQ(bottomUp.Green(15, 27), 0);
}

const SmoothingMode kAllModes[] = {SmoothingModeDefault,     SmoothingModeHighSpeed,
                                   SmoothingModeHighQuality, SmoothingModeNone,
                                   SmoothingModeAntiAlias,   SmoothingModeAntiAlias8x8};

INSTANTIATE_TEST_SUITE_P(EverySmoothingMode, Drawing, ::testing::ValuesIn(kAllModes),
                         [](const auto& info) { return ModeName(info.param); });

// Anti-aliasing by mode: AntiAlias (8x4), AntiAlias8x8 and HighQuality give
// edges of intermediate values; Default, HighSpeed and None give none.
class Smoothing : public ::testing::TestWithParam<SmoothingMode> {};

TEST_P(Smoothing, IntermediateEdgeValuesOnlyWhenAntiAliased) {
    Started started;
    Canvas canvas(100, 100);
    Graphics g(canvas.Dc(), static_cast<HANDLE>(NULL));
    ASSERT_EQ(g.SetSmoothingMode(GetParam()), Ok);
    Pen pen{Color(kWhite), 3.0f};
    SolidBrush brush{Color(kWhite)};
    const Point slanted[] = {{10, 60}, {60, 70}, {30, 95}};
    ASSERT_EQ(g.DrawLine(&pen, 5, 5, 90, 40), Ok);
    ASSERT_EQ(g.DrawEllipse(&pen, 50, 45, 40, 30), Ok);
    ASSERT_EQ(g.FillPolygon(&brush, slanted, 3), Ok);
    const bool antiAliased = GetParam() == SmoothingModeAntiAlias ||
                             GetParam() == SmoothingModeAntiAlias8x8 ||
                             GetParam() == SmoothingModeHighQuality;
    if (antiAliased) {
        EXPECT_GT(canvas.IntermediatePixels(), 100);
    } else {
        EXPECT_EQ(canvas.IntermediatePixels(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EverySmoothingMode, Smoothing, ::testing::ValuesIn(kAllModes),
                         [](const auto& info) { return ModeName(info.param); });

TEST(Smoothing, DefaultModeIsNotAntiAliased) {
    Started started;
    Canvas canvas(100, 100);
    Graphics g(canvas.Dc(), static_cast<HANDLE>(NULL));
    Pen pen{Color(kWhite), 3.0f};
    ASSERT_EQ(g.DrawLine(&pen, 5, 5, 90, 40), Ok);
    EXPECT_EQ(canvas.IntermediatePixels(), 0);
    EXPECT_EQ(g.SetSmoothingMode(SmoothingModeAntiAlias), Ok);
    EXPECT_EQ(g.GetSmoothingMode(), SmoothingModeAntiAlias);
}

// PixelOffsetModeNone, GDI+'s default: pixel (0, 0) covers [-0.5, 0.5] in
// both directions, so a one-pixel line at an integer y fills that row alone.
TEST(PixelCentres, AreOnIntegerCoordinates) {
    Started started;
    Canvas canvas(40, 40);
    Graphics g(canvas.Dc(), static_cast<HANDLE>(NULL));
    ASSERT_EQ(g.SetSmoothingMode(SmoothingModeAntiAlias), Ok);
    Pen pen{Color(kWhite), 1.0f};
    ASSERT_EQ(g.DrawLine(&pen, 5, 10, 30, 10), Ok);
    EXPECT_EQ(canvas.Green(20, 9), 0);
    EXPECT_EQ(canvas.Green(20, 10), 255);
    EXPECT_EQ(canvas.Green(20, 11), 0);
    // The ends at x = 5 and x = 30 cut their pixels in half.
    EXPECT_NEAR(canvas.Green(5, 10), 128, 1);
    EXPECT_NEAR(canvas.Green(30, 10), 128, 1);
    EXPECT_EQ(canvas.Green(4, 10), 0);
    EXPECT_EQ(canvas.Green(31, 10), 0);
    // A two-pixel line at an integer y covers half of each neighbouring row.
    ASSERT_EQ(pen.SetWidth(2.0f), Ok);
    ASSERT_EQ(g.DrawLine(&pen, 5, 20, 30, 20), Ok);
    EXPECT_NEAR(canvas.Green(20, 19), 128, 1);
    EXPECT_EQ(canvas.Green(20, 20), 255);
    EXPECT_NEAR(canvas.Green(20, 21), 128, 1);
}

// Colours are non-premultiplied ARGB, blended source-over.
TEST(Blending, SourceOverWithStraightAlpha) {
    Started started;
    Canvas canvas(20, 20);
    canvas.Clear(0xFFFFFF);
    Graphics g(canvas.Dc(), static_cast<HANDLE>(NULL));
    ASSERT_EQ(g.SetSmoothingMode(SmoothingModeAntiAlias), Ok);
    SolidBrush half{Color(0x80, 0xFF, 0x00, 0x00)};  // red, alpha 128
    const Point square[] = {{2, 2}, {17, 2}, {17, 17}, {2, 17}};
    ASSERT_EQ(g.FillPolygon(&half, square, 4), Ok);
    const Rgb c = canvas.At(10, 10);
    EXPECT_EQ(c.R, 255);
    EXPECT_NEAR(c.G, 127, 1);
    EXPECT_NEAR(c.B, 127, 1);
    // Fully transparent draws nothing.
    SolidBrush clear{Color(0x00, 0x00, 0x00, 0xFF)};
    ASSERT_EQ(g.FillPolygon(&clear, square, 4), Ok);
    EXPECT_EQ(canvas.At(10, 10), c);
}

TEST(Blending, RepeatedTranslucentFillsCompound) {
    Started started;
    Canvas canvas(20, 20);
    Graphics g(canvas.Dc(), static_cast<HANDLE>(NULL));
    ASSERT_EQ(g.SetSmoothingMode(SmoothingModeAntiAlias), Ok);
    SolidBrush brush{Color(0x32FFFF00)};  // the chart's yellow, alpha 50
    const Point square[] = {{2, 2}, {17, 2}, {17, 17}, {2, 17}};
    // Each pass keeps 205/255 of what lies beneath and adds 50.
    const int expected[] = {50, 90, 122, 148, 169, 186};
    for (int pass = 0; pass < 6; ++pass) {
        ASSERT_EQ(g.FillPolygon(&brush, square, 4), Ok);
        EXPECT_NEAR(canvas.At(10, 10).R, expected[pass], 1) << "after pass " << pass + 1;
        EXPECT_EQ(canvas.At(10, 10).B, 0);
    }
    // A different polygon after the repeats is filled on its own.
    canvas.Clear(0);
    const Point other[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    ASSERT_EQ(g.FillPolygon(&brush, other, 4), Ok);
    EXPECT_NEAR(canvas.At(5, 5).R, 50, 1);
    EXPECT_EQ(canvas.At(12, 12).R, 0);
}

TEST(Clipping, ShapesPastTheEdgesAreCut) {
    Started started;
    Canvas canvas(50, 40);
    Graphics g(canvas.Dc(), static_cast<HANDLE>(NULL));
    ASSERT_EQ(g.SetSmoothingMode(SmoothingModeAntiAlias), Ok);
    SolidBrush brush{Color(kWhite)};
    // A square sticking out on every side covers the whole canvas.
    const Point big[] = {{-100, -100}, {300, -100}, {300, 300}, {-100, 300}};
    ASSERT_EQ(g.FillPolygon(&brush, big, 4), Ok);
    EXPECT_TRUE(canvas.AllEqual(0xFFFFFF));
    // A pen far outside draws nothing and does not fail.
    canvas.Clear(0);
    Pen pen{Color(kWhite), 5.0f};
    ASSERT_EQ(g.DrawLine(&pen, -500, -500, -100, 900), Ok);
    ASSERT_EQ(g.DrawEllipse(&pen, 200, 200, 50, 50), Ok);
    EXPECT_TRUE(canvas.AllEqual(0));
    // One leaving through the left edge keeps what is inside.
    const Point leftward[] = {{-30, 5}, {20, 5}, {20, 15}, {-30, 15}};
    ASSERT_EQ(g.FillPolygon(&brush, leftward, 4), Ok);
    EXPECT_EQ(canvas.Green(0, 10), 255);
    EXPECT_EQ(canvas.Green(19, 10), 255);
    EXPECT_EQ(canvas.Green(21, 10), 0);
}

TEST(Clipping, EdgesMillionsOfPixelsLongCostOnlyWhatIsVisible) {
    Started started;
    Canvas canvas(50, 40);
    Graphics g(canvas.Dc(), static_cast<HANDLE>(NULL));
    ASSERT_EQ(g.SetSmoothingMode(SmoothingModeAntiAlias), Ok);
    SolidBrush brush{Color(kWhite)};
    const INT far4M = 4000000;  // just inside the 2^22 limit
    const Point band[] = {{-far4M, 10}, {far4M, 14}, {far4M, 24}, {-far4M, 20}};
    ASSERT_EQ(g.FillPolygon(&brush, band, 4, FillModeWinding), Ok);
    EXPECT_EQ(canvas.Green(25, 17), 255);
    EXPECT_EQ(canvas.Green(25, 5), 0);
    Pen pen{Color(kWhite), 3.0f};
    canvas.Clear(0);
    ASSERT_EQ(g.DrawLine(&pen, -far4M, -far4M, far4M, far4M), Ok);
    EXPECT_EQ(canvas.Green(20, 20), 255);
    EXPECT_EQ(canvas.Green(20, 30), 0);
    ASSERT_EQ(g.DrawEllipse(&pen, -far4M, -far4M, 2 * far4M, 2 * far4M), Ok);  // to Cairo
    // Pens millions of pixels wide at coordinates near the limit: the
    // outline reaches far past 32-bit offsets in fixed point.
    canvas.Clear(0);
    Pen wide{Color(kWhite), 4000000.0f};
    ASSERT_EQ(g.DrawLine(&wide, -far4M, 20, far4M, 20), Ok);
    EXPECT_TRUE(canvas.AllEqual(0xFFFFFF));
    canvas.Clear(0);
    Pen wider{Color(kWhite), 9000000.0f};  // past what the fast path takes: Cairo
    ASSERT_EQ(g.DrawLine(&wider, -far4M, 20, far4M, 20), Ok);
}

}  // namespace
