// The anti-aliased fast path (outline.h, raster.h) against Cairo's own
// rendering of the same call (cairo_draw.h, the layer's general path): for
// every shape, the pictures agree to within anti-aliasing differences. Shapes
// the fast path declines go to Cairo, and must come out the same too; which
// path draws each shape is checked as well, with Cairo made unavailable.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "cairo_draw.h"
#include "dib_canvas.h"
#include "gdiplus_testing.h"
#include "objects.h"
#include "raster.h"

using namespace Gdiplus;
using testing_support::Canvas;
using testing_support::Started;

namespace {

struct Difference {
    int Max = 0;
    double Mean = 0;  // over the pixels either picture touched
    int Touched = 0;
    long long SumA = 0, SumB = 0;  // of every channel: how much was painted
};

Difference Compare(const Canvas& a, const Canvas& b) {
    Difference d;
    long long sum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const uint32_t pa = a.ImageRow(y)[x] & 0xFFFFFF, pb = b.ImageRow(y)[x] & 0xFFFFFF;
            if (pa == 0 && pb == 0) continue;
            ++d.Touched;
            for (int shift = 0; shift < 24; shift += 8) {
                d.SumA += (pa >> shift) & 0xFF;
                d.SumB += (pb >> shift) & 0xFF;
                const int diff = std::abs(int((pa >> shift) & 0xFF) - int((pb >> shift) & 0xFF));
                d.Max = std::max(d.Max, diff);
                sum += diff;
            }
        }
    if (d.Touched > 0) d.Mean = double(sum) / (3.0 * d.Touched);
    return d;
}

// One drawing call, made either through the flat API or straight with Cairo.
struct Shape {
    std::string Name;
    std::function<Status(GpGraphics*, GpPen*, GpBrush*)> Flat;
    std::function<void(cairo_t*, const cairo_draw::Ink&, double width)> Reference;
    ARGB Colour;
    float Width;
    bool ToCairo = false;  // declined by the fast path
};

// A shape the fast path declines, which the layer hands to Cairo.
Shape ToCairo(Shape shape) {
    shape.ToCairo = true;
    return shape;
}

void PrintTo(const Shape& shape, std::ostream* os) {
    *os << shape.Name;
}

Shape Line(std::string name, int x1, int y1, int x2, int y2, float width) {
    return {name,
            [=](GpGraphics* g, GpPen* p, GpBrush*) {
                return DllExports::GdipDrawLineI(g, p, x1, y1, x2, y2);
            },
            [=](cairo_t* cr, const cairo_draw::Ink& ink, double w) {
                cairo_draw::StrokeLine(cr, ink, w, x1, y1, x2, y2);
            },
            0xFFFFFFFF, width};
}

Shape Ellipse(std::string name, int x, int y, int w, int h, float width) {
    return {name,
            [=](GpGraphics* g, GpPen* p, GpBrush*) {
                return DllExports::GdipDrawEllipseI(g, p, x, y, w, h);
            },
            [=](cairo_t* cr, const cairo_draw::Ink& ink, double pw) {
                cairo_draw::StrokeEllipse(cr, ink, pw, x, y, w, h);
            },
            0xFFC0C0C0, width};
}

Shape Outline(std::string name, std::vector<Point> points, float width) {
    return {name,
            [=](GpGraphics* g, GpPen* p, GpBrush*) {
                return DllExports::GdipDrawPolygonI(g, p, points.data(), INT(points.size()));
            },
            [=](cairo_t* cr, const cairo_draw::Ink& ink, double w) {
                cairo_draw::StrokePolygon(cr, ink, w, points.data(), int(points.size()));
            },
            0xFFFFFFFF, width};
}

Shape Fill(std::string name, std::vector<Point> points, FillMode mode, ARGB colour) {
    return {name,
            [=](GpGraphics* g, GpPen*, GpBrush* b) {
                return DllExports::GdipFillPolygonI(g, b, points.data(), INT(points.size()), mode);
            },
            [=](cairo_t* cr, const cairo_draw::Ink& ink, double) {
                cairo_draw::FillPolygon(cr, ink, points.data(), int(points.size()), mode);
            },
            colour, 1.0f};
}

std::vector<Shape> Shapes() {
    return {
        Line("horizontal", 10, 40, 110, 40, 10.0f),
        Line("vertical", 60, 5, 60, 75, 10.0f),
        Line("shallow", 5, 30, 115, 45, 10.0f),
        Line("diagonal", 10, 10, 70, 70, 15.0f),
        Line("steep", 50, 2, 58, 78, 2.0f),
        Line("leftward", 110, 20, 10, 60, 3.0f),
        Line("thin", 5, 70, 115, 12, 1.0f),
        Line("hairline", 5, 12, 115, 70, 0.25f),
        Line("odd width", 7, 3, 101, 66, 7.3f),
        Line("off the left", -40, 10, 40, 70, 10.0f),
        Line("off the right and bottom", 60, 40, 200, 130, 9.0f),
        Line("off the top", 30, -50, 90, 30, 6.0f),
        Line("along the left edge", 0, 5, 0, 75, 4.0f),
        Line("point", 60, 40, 60, 40, 10.0f),
        Ellipse("circle", 20, 5, 70, 70, 15.0f),
        Ellipse("ellipse", 5, 20, 110, 40, 4.0f),
        Ellipse("tall ellipse", 40, 2, 30, 76, 3.0f),
        Ellipse("small circle", 55, 35, 6, 6, 1.0f),
        Ellipse("negative box", 90, 70, -60, -50, 5.0f),
        Ellipse("past the edges", -30, -20, 170, 120, 8.0f),
        ToCairo(Ellipse("pen wider than the curve", 50, 10, 20, 60, 12.0f)),
        ToCairo(Ellipse("flat", 10, 40, 100, 0, 3.0f)),
        Outline("pentagon", {{60, 5}, {100, 33}, {85, 75}, {35, 75}, {20, 33}}, 10.0f),
        Outline("triangle backwards", {{10, 10}, {30, 70}, {110, 40}}, 4.0f),
        Outline("square", {{20, 10}, {100, 10}, {100, 70}, {20, 70}}, 6.0f),
        Outline("repeated points", {{20, 10}, {20, 10}, {100, 20}, {60, 70}, {20, 10}}, 3.0f),
        ToCairo(
            Outline("concave outline", {{10, 10}, {110, 10}, {60, 30}, {100, 70}, {20, 70}}, 5.0f)),
        // Past the miter limit.
        ToCairo(Outline("sharp corner", {{10, 40}, {110, 36}, {110, 44}}, 4.0f)),
        // A miter within the limit that reaches past the rasteriser's fixed point
        // (the far corner's outline lies 2^23 pixels out); the canvas lies inside the pen.
        ToCairo(Outline("miter past the fixed point",
                        {{-4194304, 40}, {4194304, 2247040}, {4194304, -2246960}}, 3000000.0f)),
        ToCairo(Outline("star", {{60, 3}, {85, 75}, {20, 30}, {100, 30}, {35, 75}}, 2.0f)),
        ToCairo(Outline("two points", {{10, 10}, {110, 70}}, 3.0f)),
        ToCairo(Outline("thick inside", {{50, 30}, {70, 30}, {60, 48}}, 14.0f)),
        Fill("triangle fill", {{10, 70}, {60, 5}, {110, 60}}, FillModeAlternate, 0xFFFFFFFF),
        Fill("translucent", {{10, 70}, {60, 5}, {110, 60}}, FillModeAlternate, 0x32FFFF00),
        Fill("concave fill", {{10, 10}, {110, 10}, {60, 30}, {100, 70}, {20, 70}},
             FillModeAlternate, 0xFFFFFFFF),
        // Edges that cross: to Cairo.
        ToCairo(Fill("star even-odd", {{60, 3}, {85, 75}, {20, 30}, {100, 30}, {35, 75}},
                     FillModeAlternate, 0xFFFFFFFF)),
        ToCairo(Fill("star winding", {{60, 3}, {85, 75}, {20, 30}, {100, 30}, {35, 75}},
                     FillModeWinding, 0xFFFFFFFF)),
        ToCairo(Fill("bow tie", {{10, 10}, {110, 70}, {110, 10}, {10, 70}}, FillModeAlternate,
                     0x80FF8000)),
        ToCairo(Fill("touching itself",
                     {{10, 10}, {110, 10}, {60, 40}, {110, 70}, {10, 70}, {60, 40}},
                     FillModeWinding, 0xFFFFFFFF)),
        Fill("past every edge", {{-50, 40}, {60, -60}, {180, 40}, {60, 150}}, FillModeWinding,
             0xFF00FF00),
        ToCairo(Fill("slivers", {{0, 0}, {119, 1}, {0, 2}, {119, 79}, {1, 79}}, FillModeAlternate,
                     0xFFFFFFFF)),
    };
}

class FastPath : public ::testing::TestWithParam<Shape> {};

// Draws the shape through the layer, anti-aliased; what the call answered.
Status DrawThroughTheLayer(const Shape& shape, const Canvas& canvas) {
    GpGraphics* g = nullptr;
    GpPen* pen = nullptr;
    GpSolidFill* fill = nullptr;
    EXPECT_EQ(DllExports::GdipCreateFromHDC(canvas.Dc(), &g), Ok);
    EXPECT_EQ(DllExports::GdipSetSmoothingMode(g, SmoothingModeAntiAlias), Ok);
    EXPECT_EQ(DllExports::GdipCreatePen1(shape.Colour, shape.Width, UnitWorld, &pen), Ok);
    EXPECT_EQ(DllExports::GdipCreateSolidFill(shape.Colour, &fill), Ok);
    const Status status = shape.Flat(g, pen, reinterpret_cast<GpBrush*>(fill));
    DllExports::GdipDeleteBrush(reinterpret_cast<GpBrush*>(fill));
    DllExports::GdipDeletePen(pen);
    DllExports::GdipDeleteGraphics(g);
    return status;
}

// Which path draws the shape: with no Cairo to be had, the fast path still
// draws and a shape it declines fails, drawing nothing.
TEST_P(FastPath, IsDrawnByThePathItBelongsTo) {
    const Shape& shape = GetParam();
    Started started;
    Canvas canvas(120, 80);
    GdiplusTestUseCairoLibrary("libcairo-that-is-not-there.so.2");
    testing::internal::CaptureStderr();  // the layer says once that it has no Cairo
    const Status status = DrawThroughTheLayer(shape, canvas);
    testing::internal::GetCapturedStderr();
    GdiplusTestUseCairoLibrary("libcairo.so.2");
    if (shape.ToCairo) {
        EXPECT_EQ(status, GenericError) << "drawn without Cairo";
        EXPECT_TRUE(canvas.AllEqual(0));
    } else {
        EXPECT_EQ(status, Ok) << "not drawn by the fast path";
    }
}

TEST_P(FastPath, MatchesCairo) {
    const Shape& shape = GetParam();
    Started started;
    Canvas fast(120, 80), reference(120, 80);
    EXPECT_EQ(DrawThroughTheLayer(shape, fast), Ok);
    // Straight to Cairo, set up as the layer sets it up.
    GpGraphics direct(reference.Dc());
    ASSERT_EQ(direct.Bind(), Ok);
    cairo_t* cr = direct.Cairo();
    ASSERT_NE(cr, nullptr);
    const GpPen widthOf(shape.Colour, shape.Width, UnitWorld);
    shape.Reference(cr, {shape.Colour, true}, widthOf.DeviceWidth());

    // Cairo samples 15 sub-rows per pixel where the fast path computes exact
    // areas, and flattens curves more coarsely: thin and small shapes, all
    // edge, differ by a few levels per pixel. What must agree: no pixel far
    // off, and the same amount of paint in all.
    const Difference d = Compare(fast, reference);
    EXPECT_LE(d.Max, 24) << "over " << d.Touched << " pixels, mean " << d.Mean;
    EXPECT_LE(d.Mean, 8.0) << "over " << d.Touched << " pixels, max " << d.Max;
    EXPECT_NEAR(double(d.SumA), double(d.SumB), 0.02 * d.SumB + 3 * 255) << "total paint";
}

INSTANTIATE_TEST_SUITE_P(Shapes, FastPath, ::testing::ValuesIn(Shapes()), [](const auto& info) {
    std::string name;
    for (char c : info.param.Name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// The rasteriser's coverage adds up to the shape's area (exact-area
// anti-aliasing), for random triangles anywhere in and around the surface.
TEST(Rasterizer, CoverageAddsUpToTheArea) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> coordinate(5.0, 195.0);
    raster::Rasterizer rasterizer;
    raster::Mask mask;
    for (int trial = 0; trial < 200; ++trial) {
        raster::Path path;
        raster::Vec p[3];
        for (auto& v : p) v = {coordinate(random), coordinate(random)};
        path.MoveTo(p[0]);
        path.LineTo(p[1]);
        path.LineTo(p[2]);
        const double area = std::fabs((p[1].X - p[0].X) * (p[2].Y - p[0].Y) -
                                      (p[2].X - p[0].X) * (p[1].Y - p[0].Y)) /
                            2;
        rasterizer.RenderToMask(path, raster::FillRule::NonZero, 200, 200, &mask);
        double covered = 0;
        for (const raster::Run& run : mask.Runs) {
            if (run.Coverage >= 0) {
                covered += run.Length * run.Coverage / 255.0;
            } else {
                for (int i = 0; i < run.Length; ++i) covered += mask.Values[run.Offset + i] / 255.0;
            }
        }
        // Coverage is rounded to 1/255 per edge pixel.
        const double perimeter = std::hypot(p[1].X - p[0].X, p[1].Y - p[0].Y) +
                                 std::hypot(p[2].X - p[1].X, p[2].Y - p[1].Y) +
                                 std::hypot(p[0].X - p[2].X, p[0].Y - p[2].Y);
        EXPECT_NEAR(covered, area, 0.5 + perimeter * 0.01) << "trial " << trial;
    }
}

// Runs never leave the surface, however far the shape reaches.
TEST(Rasterizer, RunsStayInsideTheSurface) {
    raster::Rasterizer rasterizer;
    raster::Mask mask;
    raster::Path path;
    path.MoveTo({-1e6, -3e5});
    path.LineTo({2e6, 40.5});
    path.LineTo({30.25, 4e6});
    path.MoveTo({10, 10});
    path.LineTo({10, 10});  // a contour of no extent
    rasterizer.RenderToMask(path, raster::FillRule::EvenOdd, 64, 48, &mask);
    ASSERT_FALSE(mask.Runs.empty());
    for (const raster::Run& run : mask.Runs) {
        ASSERT_GE(run.Y, 0);
        ASSERT_LT(run.Y, 48);
        ASSERT_GE(run.X, 0);
        ASSERT_GT(run.Length, 0);
        ASSERT_LE(run.X + run.Length, 64);
    }
}

}  // namespace
