// DrawRadarChart into a 615 x 582 memory DC filled black, judged by pixel
// probes. Every probe is computed from the chart's geometry, at a place whose
// expected colour follows from the chart's colours, pen widths and drawing
// order; a second test checks that each probe is where it claims to be.
//
// Set RADARCHART_CHART_PNG to a path to have the picture saved there.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "RadarChart.h"
#include "RadarGeometry.h"
#include "dib_canvas.h"

#if !defined(_WIN32)
#include <cairo.h>
#endif

namespace {

constexpr int kWidth = 615, kHeight = 582;

struct Rgb {
    int R, G, B;
};

// ---- Geometry of the probes -------------------------------------------------

struct V {
    double X, Y;
};
V operator+(V a, V b) {
    return {a.X + b.X, a.Y + b.Y};
}
V operator-(V a, V b) {
    return {a.X - b.X, a.Y - b.Y};
}
V operator*(V a, double k) {
    return {a.X * k, a.Y * k};
}
V Of(ChartPoint p) {
    return {double(p.X), double(p.Y)};
}
double Length(V a) {
    return std::hypot(a.X, a.Y);
}
V Unit(V a) {
    return a * (1.0 / Length(a));
}

double DistanceToSegment(V p, V a, V b) {
    const V ab = b - a, ap = p - a;
    double t = (ap.X * ab.X + ap.Y * ab.Y) / (ab.X * ab.X + ab.Y * ab.Y);
    t = std::fmin(1.0, std::fmax(0.0, t));
    return Length(p - (a + ab * t));
}

bool InsidePolygon(V p, const ChartPoint (&poly)[kRadarAxisCount]) {
    bool inside = false;
    for (int i = 0, j = kRadarAxisCount - 1; i < kRadarAxisCount; j = i++) {
        const V a = Of(poly[i]), b = Of(poly[j]);
        if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

double DistanceToPolygonEdges(V p, const ChartPoint (&poly)[kRadarAxisCount]) {
    double d = 1e9;
    for (int i = 0; i < kRadarAxisCount; ++i)
        d = std::fmin(d, DistanceToSegment(p, Of(poly[i]), Of(poly[(i + 1) % kRadarAxisCount])));
    return d;
}

// Where each layer lies, measured from a pixel's centre (half the chart's pen
// widths).
struct Layout {
    RadarGeometry G = ComputeRadarGeometry();

    double FromSpoke(V p) const {  // nearest spoke's centre line
        double d = 1e9;
        for (const ChartPoint& e : G.AxisEnds)
            d = std::fmin(d, DistanceToSegment(p, Of(G.Centre), Of(e)));
        return d;
    }
    double FromTick(V p) const {
        double d = 1e9;
        for (int s = 0; s < kRadarAxisCount; ++s)
            for (int j = 1; j < kRadarDivisions; ++j) {
                const V r = Of(G.Rungs[s][j]),
                        t{double(G.TickOffsets[s].Dx), double(G.TickOffsets[s].Dy)};
                d = std::fmin(d, DistanceToSegment(p, r - t, r + t));
            }
        return d;
    }
    double FromRingLine(V p) const { return std::fabs(Length(p - Of(G.Centre)) - G.Radius); }
    double FromPentagon(V p) const { return DistanceToPolygonEdges(p, G.AxisEnds); }
    bool InData(V p) const { return InsidePolygon(p, G.DataPoints); }
    double FromDataEdge(V p) const { return DistanceToPolygonEdges(p, G.DataPoints); }
};

// A pixel is wholly on one side of a straight edge when its centre is more
// than half its diagonal from it.
constexpr double kHalfDiagonal = 0.7072;

// ---- The probes -------------------------------------------------------------

enum class Where { Ring, Spoke, Tick, Pentagon, FillOverBlack, FillOverWhite, Black, Stacking };

struct Probe {
    Where Group;
    std::string Name;
    int X, Y;
    Rgb Expected;
    int Tolerance;     // per channel
    int MinimumGreen;  // for the one probe judged by a bound rather than a colour; else -1
};

void PrintTo(const Probe& p, std::ostream* os) {
    *os << p.Name << " at (" << p.X << ", " << p.Y << ")";
}

constexpr Rgb kGrey{128, 128, 128}, kWhite{255, 255, 255}, kSilver{192, 192, 192};
constexpr Rgb kBlack{0, 0, 0};
// Five passes of yellow at alpha 50, each keeping 205/255 of what is beneath.
constexpr Rgb kFillOverBlack{169, 169, 0}, kFillOverWhite{255, 255, 86};

std::vector<Probe> Probes() {
    const Layout L;
    const RadarGeometry& g = L.G;
    const V centre = Of(g.Centre);
    std::vector<Probe> probes;
    auto add = [&](Where group, std::string name, V p, Rgb expected, int tolerance) {
        probes.push_back({group, std::move(name), int(std::lround(p.X)), int(std::lround(p.Y)),
                          expected, tolerance, -1});
    };
    const double pi = 4.0 * std::atan(1.0);

    for (int s = 0; s < kRadarAxisCount; ++s) {
        const std::string axis = "axis " + std::to_string(s);
        const V end = Of(g.AxisEnds[s]);
        const V out = Unit(end - centre);  // along the spoke, outwards

        // The ring halfway between two axes: the pentagon's edge is 38 px in.
        const double between = (18.0 + 36.0 + 72.0 * s) * pi / 180.0;
        add(Where::Ring, "ring after " + axis,
            centre + V{std::cos(between), -std::sin(between)} * g.Radius, kGrey, 1);

        // A spoke between its axis end and rung 1: beyond every data point,
        // clear of ticks, of the pentagon's corner and of the ring.
        add(Where::Spoke, "spoke " + axis, centre + (end - centre) * (6.5 / 7.0), kWhite, 0);

        // The pentagon's edge at its middle.
        add(Where::Pentagon, "pentagon edge after " + axis,
            (end + Of(g.AxisEnds[(s + 1) % kRadarAxisCount])) * 0.5, kSilver, 0);

        // Stacking: 3 px in from an axis end the spoke lies under the
        // pentagon's corner, which covers it.
        add(Where::Stacking, "pentagon over the end of spoke " + std::to_string(s), end - out * 3.0,
            kSilver, 0);

        // A tick: the pixel nearest its centre line 6 to 11 px from the axis
        // (off the spoke, short of the tick's end), out of or in the fill.
        const V across = V{double(g.TickOffsets[s].Dx), double(g.TickOffsets[s].Dy)};
        for (int j = 1; j < kRadarDivisions; ++j) {
            const V rung = Of(g.Rungs[s][j]);
            V best{0, 0};
            double bestDistance = 1e9;
            for (double k = 0.55; k <= 0.92; k += 0.01) {
                const V onTick = rung + across * k;
                const V pixel{std::round(onTick.X), std::round(onTick.Y)};
                const double d = DistanceToSegment(pixel, rung - across, rung + across);
                if (d < bestDistance && L.FromSpoke(pixel) > 5.0 + kHalfDiagonal) {
                    bestDistance = d;
                    best = pixel;
                }
            }
            const bool underFill = L.InData(best) && L.FromDataEdge(best) > 2.0;
            const bool clearOfFill = !L.InData(best) && L.FromDataEdge(best) > 2.0;
            const std::string name = "tick " + std::to_string(j) + " of " + axis;
            if (clearOfFill) add(Where::Tick, name, best, kWhite, 1);
            if (underFill)
                add(Where::FillOverWhite, name + " under the fill", best, kFillOverWhite, 3);
        }

        // The data fill over this spoke: halfway between rungs, inside the
        // polygon (which reaches out to rung DataRungs[s] on this axis).
        for (int j = kRadarDivisions - 1; j >= 1; --j) {
            const V p = centre + (end - centre) * ((kRadarDivisions - j - 0.5) / kRadarDivisions);
            if (L.InData(p) && L.FromDataEdge(p) > 3.0 && Length(p - centre) > 20.0) {
                add(Where::FillOverWhite, "fill over spoke " + std::to_string(s), p, kFillOverWhite,
                    3);
                break;
            }
        }

        // The data fill over black: the middle of the triangle the polygon
        // makes with the centre between this axis and the next.
        const V d1 = Of(g.DataPoints[s]), d2 = Of(g.DataPoints[(s + 1) % kRadarAxisCount]);
        const V inside = (centre + d1 + d2) * (1.0 / 3.0);
        if (L.FromSpoke(inside) > 5.0 + 2.0 && L.FromTick(inside) > 1.0 + 2.0 &&
            L.FromDataEdge(inside) > 2.0)
            add(Where::FillOverBlack,
                "fill between axes " + std::to_string(s) + " and " +
                    std::to_string((s + 1) % kRadarAxisCount),
                inside, kFillOverBlack, 2);

        // Black: well outside the ring on this axis and between axes.
        add(Where::Black, "outside the ring on " + axis, centre + out * (g.Radius + 25.0), kBlack,
            0);
        add(Where::Black, "outside the ring after " + axis,
            centre + V{std::cos(between), -std::sin(between)} * (g.Radius + 40.0), kBlack, 0);
        // Inside the pentagon, between the axes, outside the data polygon.
        const V empty = centre + V{std::cos(between), -std::sin(between)} * 140.0;
        if (!L.InData(empty) && L.FromDataEdge(empty) > 2.0)
            add(Where::Black, "inside the pentagon after " + axis, empty, kBlack, 0);
    }

    for (V corner :
         {V{2, 2}, V{kWidth - 3.0, 2}, V{2, kHeight - 3.0}, V{kWidth - 3.0, kHeight - 3.0}})
        add(Where::Black, "corner", corner, kBlack, 0);

    // Stacking: the spoke over the ring. On the vertical spoke (axis 1), 7 px
    // in from its end the pixel lies inside the ring's band (192.5 to 207.5
    // from the centre) and just clear of the pentagon's corner (whose edges
    // meet the axis at 54 degrees: 7 sin 54 = 5.7 > 5). Were the ring on top
    // it would be grey; under a white spoke it is white, give or take the
    // pentagon's anti-aliased edge.
    const V end1 = Of(g.AxisEnds[1]);
    const V spokeOverRing = end1 + Unit(centre - end1) * 7.0;
    probes.push_back({Where::Stacking, "spoke over ring on axis 1",
                      int(std::lround(spokeOverRing.X)), int(std::lround(spokeOverRing.Y)), kWhite,
                      0, 230});
    return probes;
}

std::string GroupName(Where w) {
    switch (w) {
        case Where::Ring:
            return "Ring";
        case Where::Spoke:
            return "Spoke";
        case Where::Tick:
            return "Tick";
        case Where::Pentagon:
            return "Pentagon";
        case Where::FillOverBlack:
            return "FillOverBlack";
        case Where::FillOverWhite:
            return "FillOverWhite";
        case Where::Black:
            return "Black";
        case Where::Stacking:
            return "Stacking";
    }
    return "?";
}

// ---- The picture ------------------------------------------------------------

class Picture {
public:
    Picture() : dib_(kWidth, kHeight) {
        DrawRadarChart(dib_.Dc());
        GdiFlush();
        Save();
    }
    Rgb At(int x, int y) const {
        const testing_support::Rgb c = dib_.At(x, y);
        return {c.R, c.G, c.B};
    }

private:
    void Save() const {
#if !defined(_WIN32)
        const char* path = std::getenv("RADARCHART_CHART_PNG");
        if (path == nullptr || *path == '\0') return;
        cairo_surface_t* s =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(dib_.MemoryRow(0)),
                                                CAIRO_FORMAT_RGB24, kWidth, kHeight, kWidth * 4);
        cairo_surface_write_to_png(s, path);
        cairo_surface_destroy(s);
#endif
    }

    testing_support::Started gdiplus_;
    testing_support::Canvas dib_;  // black until the chart is drawn
};

const Picture& ThePicture() {
    static const Picture* picture = new Picture;
    return *picture;
}

// The chart drawn on a bitmap of another size: the program's bitmap is the
// window's size, and every size must show exactly a crop of the same picture
// (black where the bitmap reaches past it).
TEST(ChartOnOtherSizes, IsExactlyACropOfTheFullPicture) {
    const Picture& full = ThePicture();
    struct Size {
        int Width, Height;
    };
    for (const Size size : {Size{1100, 400}, Size{300, 300}, Size{615, 200}, Size{200, 582},
                            Size{2000, 1000}, Size{400, 470}, Size{1, 1}}) {
        const testing_support::Started gdiplus;
        ASSERT_EQ(gdiplus.StartupStatus(), Gdiplus::Ok);
        const testing_support::Canvas dib(size.Width, size.Height);  // black
        DrawRadarChart(dib.Dc());
        int differing = 0;
        for (int y = 0; y < size.Height; ++y)
            for (int x = 0; x < size.Width; ++x) {
                const testing_support::Rgb p = dib.At(x, y);
                const Rgb e = x < kWidth && y < kHeight ? full.At(x, y) : Rgb{0, 0, 0};
                if ((p.R != e.R || p.G != e.G || p.B != e.B) && differing++ < 3)
                    ADD_FAILURE() << size.Width << " x " << size.Height << ": (" << x << ", " << y
                                  << ") is " << p << ", the full picture has (" << e.R << ", "
                                  << e.G << ", " << e.B << ")";
            }
        EXPECT_EQ(differing, 0) << size.Width << " x " << size.Height;
    }
}

class ChartProbe : public ::testing::TestWithParam<Probe> {};

TEST_P(ChartProbe, HasItsColour) {
    const Probe& p = GetParam();
    ASSERT_TRUE(p.X >= 0 && p.X < kWidth && p.Y >= 0 && p.Y < kHeight);
    const Rgb c = ThePicture().At(p.X, p.Y);
    if (p.MinimumGreen >= 0) {
        EXPECT_GE(c.G, p.MinimumGreen) << p.Name << " at (" << p.X << ", " << p.Y << ")";
        EXPECT_GE(c.R, p.MinimumGreen);
        EXPECT_GE(c.B, p.MinimumGreen);
        return;
    }
    EXPECT_NEAR(c.R, p.Expected.R, p.Tolerance) << p.Name << " at (" << p.X << ", " << p.Y << ")";
    EXPECT_NEAR(c.G, p.Expected.G, p.Tolerance) << p.Name << " at (" << p.X << ", " << p.Y << ")";
    EXPECT_NEAR(c.B, p.Expected.B, p.Tolerance) << p.Name << " at (" << p.X << ", " << p.Y << ")";
}

INSTANTIATE_TEST_SUITE_P(Chart, ChartProbe, ::testing::ValuesIn(Probes()), [](const auto& info) {
    std::string name = GroupName(info.param.Group) + "_";
    for (char c : info.param.Name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + std::to_string(info.index);
});

// Every group has probes, and each probe lies where its group says: fully
// inside its layer and fully clear of the layers drawn over it.
TEST(ChartProbes, LieWhereTheyClaim) {
    const Layout L;
    int counts[8] = {};
    for (const Probe& p : Probes()) {
        ++counts[int(p.Group)];
        const V c{double(p.X), double(p.Y)};
        const std::string at =
            p.Name + " at (" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")";
        switch (p.Group) {
            case Where::Ring:
                EXPECT_LT(L.FromRingLine(c) + kHalfDiagonal, 7.5) << at;
                EXPECT_GT(L.FromPentagon(c) - kHalfDiagonal, 5.0) << at;
                EXPECT_GT(L.FromSpoke(c) - kHalfDiagonal, 5.0) << at;
                break;
            case Where::Spoke:
                EXPECT_LT(L.FromSpoke(c) + kHalfDiagonal, 5.0) << at;
                EXPECT_GT(L.FromTick(c) - kHalfDiagonal, 1.0) << at;
                EXPECT_GT(L.FromPentagon(c) - kHalfDiagonal, 5.0) << at;
                EXPECT_FALSE(L.InData(c)) << at;
                EXPECT_GT(L.FromDataEdge(c), 2.0) << at;
                break;
            case Where::Tick:
                EXPECT_LT(L.FromTick(c) + kHalfDiagonal, 1.0 + 0.3) << at;
                EXPECT_GT(L.FromSpoke(c) - kHalfDiagonal, 5.0) << at;
                EXPECT_FALSE(L.InData(c)) << at;
                break;
            case Where::Pentagon:
                EXPECT_LT(L.FromPentagon(c) + kHalfDiagonal, 5.0) << at;
                EXPECT_FALSE(L.InData(c)) << at;
                break;
            case Where::FillOverBlack:
                EXPECT_TRUE(L.InData(c)) << at;
                EXPECT_GT(L.FromDataEdge(c), 2.0) << at;
                EXPECT_GT(L.FromSpoke(c) - kHalfDiagonal, 5.0) << at;
                EXPECT_GT(L.FromTick(c) - kHalfDiagonal, 1.0) << at;
                break;
            case Where::FillOverWhite:
                EXPECT_TRUE(L.InData(c)) << at;
                EXPECT_GT(L.FromDataEdge(c), 2.0) << at;
                EXPECT_TRUE(L.FromSpoke(c) + kHalfDiagonal < 5.0 ||
                            L.FromTick(c) + kHalfDiagonal < 1.3)
                    << at;
                break;
            case Where::Black:
                EXPECT_GT(L.FromRingLine(c) - kHalfDiagonal, 7.5) << at;
                EXPECT_GT(L.FromSpoke(c) - kHalfDiagonal, 5.0) << at;
                EXPECT_GT(L.FromTick(c) - kHalfDiagonal, 1.0) << at;
                EXPECT_GT(L.FromPentagon(c) - kHalfDiagonal, 5.0) << at;
                EXPECT_FALSE(L.InData(c)) << at;
                break;
            case Where::Stacking:
                if (p.MinimumGreen >= 0) {  // spoke over ring
                    EXPECT_LT(L.FromSpoke(c) + kHalfDiagonal, 5.0) << at;
                    EXPECT_LT(L.FromRingLine(c), 7.5) << at;
                    EXPECT_GT(L.FromPentagon(c), 5.0) << at;
                } else {  // pentagon over a spoke's end
                    EXPECT_LT(L.FromPentagon(c) + kHalfDiagonal, 5.0) << at;
                    EXPECT_LT(L.FromSpoke(c) + kHalfDiagonal, 5.0) << at;
                }
                break;
        }
    }
    for (int group = 0; group < 8; ++group)
        EXPECT_GT(counts[group], 0) << "no probe in group " << GroupName(Where(group));
    EXPECT_GE(counts[int(Where::FillOverBlack)], 3);
    EXPECT_GE(counts[int(Where::FillOverWhite)], 3);
}

// One pass too many or too few moves the fill's colour out of the probes'
// tolerance: the probes can tell five passes from four or six.
TEST(ChartProbes, TellFivePassesFromFourOrSix) {
    // n passes of source-over with alpha 50 adding `add`, as pixman rounds.
    auto passes = [](int n, int beneath, int add) {
        int v = beneath;
        for (int i = 0; i < n; ++i) {
            const int t = v * 205 + 128;
            v = add + ((t + (t >> 8)) >> 8);
        }
        return v;
    };
    EXPECT_EQ(passes(5, 0, 50), kFillOverBlack.R);
    EXPECT_GT(std::abs(passes(4, 0, 50) - kFillOverBlack.R), 2);  // 148
    EXPECT_GT(std::abs(passes(6, 0, 50) - kFillOverBlack.R), 2);  // 186
    EXPECT_EQ(passes(5, 255, 0), kFillOverWhite.B);
    EXPECT_GT(std::abs(passes(4, 255, 0) - kFillOverWhite.B), 3);  // 107
    EXPECT_GT(std::abs(passes(6, 255, 0) - kFillOverWhite.B), 3);  // 69
}

}  // namespace
