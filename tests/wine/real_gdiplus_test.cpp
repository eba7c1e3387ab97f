// The chart drawn by the system's own GDI+ (gdiplus.dll; Wine's under Wine)
// into a 32-bit DIB section, read back pixel by pixel.
//
// Probes sit in solid interiors, at least three pixels from any edge, so they
// hold whether or not the library anti-aliases (Wine 8's GDI+ does not).
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "RadarChart.h"
#include "dib_canvas.h"

namespace {

using testing_support::Canvas;
using testing_support::Rgb;

// GDI may batch its drawing; a DIB's bits are only current after a flush.
Rgb Flushed(const Canvas& canvas, int x, int y) {
    GdiFlush();
    return canvas.At(x, y);
}

class RealGdiplus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Gdiplus::GdiplusStartupInput input;
        started_ = Gdiplus::GdiplusStartup(&token_, &input, NULL) == Gdiplus::Ok;
    }
    static void TearDownTestSuite() {
        if (started_) Gdiplus::GdiplusShutdown(token_);
    }
    void SetUp() override { ASSERT_TRUE(started_) << "GdiplusStartup failed"; }

    static ULONG_PTR token_;
    static bool started_;
};
ULONG_PTR RealGdiplus::token_ = 0;
bool RealGdiplus::started_ = false;

// ---- The chart ------------------------------------------------------------------

struct Probe {
    const char* What;
    int X, Y;
    Rgb Expected;
    // Opaque strokes are exact in any interior; the five translucent passes
    // are rounded to 8 bits after each pass, and truncating instead of rounding
    // there drifts the result by at most one per pass (169 vs 168 over black).
    int Tolerance;
};

void PrintTo(const Probe& p, std::ostream* os) {
    *os << p.What << " at (" << p.X << ", " << p.Y << ")";
}

constexpr Rgb Black{0, 0, 0};
constexpr Rgb Grey{128, 128, 128};
constexpr Rgb White{255, 255, 255};
constexpr Rgb Silver{192, 192, 192};
// 255 * (1 - (205/255)^5): five passes of alpha 50 over black, then over white.
constexpr Rgb FillOverBlack{169, 169, 0};
constexpr Rgb FillOverWhite{255, 255, 86};

const Probe kChartProbes[] = {
    {"ring, bottom", 300, 500, Grey, 0},
    {"ring, left", 100, 300, Grey, 0},
    {"ring, right", 500, 300, Grey, 0},
    {"spoke 3 beyond the fill", 241, 380, White, 0},
    {"spoke 4 beyond the fill", 374, 403, White, 0},
    {"tick across spoke 1, rung 1", 308, 128, White, 0},
    {"beyond the end of that tick", 315, 128, Black, 0},
    {"pentagon, bottom edge", 300, 461, Silver, 0},
    {"pentagon over ring and spoke at the top", 300, 103, Silver, 0},
    {"pentagon, upper right edge", 395, 169, Silver, 0},
    {"fill interior over black", 350, 260, FillOverBlack, 3},
    {"fill interior over black, lower left", 265, 320, FillOverBlack, 3},
    {"fill over spoke 1", 300, 200, FillOverWhite, 3},
    {"between pentagon and ring", 196, 157, Black, 0},
    {"inside pentagon, outside fill", 300, 420, Black, 0},
    {"outside the ring", 20, 20, Black, 0},
    {"far corner of the buffer", 600, 570, Black, 0},
};

class ChartProbe : public RealGdiplus, public ::testing::WithParamInterface<Probe> {};

TEST_P(ChartProbe, ShowsExpectedColour) {
    const Probe& p = GetParam();
    Canvas buffer(615, 582);  // the main form's outer size
    ASSERT_TRUE(buffer.Ready());
    buffer.Clear(0x000000);
    DrawRadarChart(buffer.Dc());

    const Rgb got = Flushed(buffer, p.X, p.Y);
    EXPECT_NEAR(got.R, p.Expected.R, p.Tolerance) << "got " << ::testing::PrintToString(got);
    EXPECT_NEAR(got.G, p.Expected.G, p.Tolerance) << "got " << ::testing::PrintToString(got);
    EXPECT_NEAR(got.B, p.Expected.B, p.Tolerance) << "got " << ::testing::PrintToString(got);
}

INSTANTIATE_TEST_SUITE_P(RealGdiplus, ChartProbe, ::testing::ValuesIn(kChartProbes),
                         [](const ::testing::TestParamInfo<Probe>& info) {
                             std::string name;
                             for (const char* c = info.param.What; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// Drawing leaves what lies outside the chart as it was: the fill is laid on
// the buffer, never a background of the library's own.
TEST_F(RealGdiplus, ChartKeepsTheBackgroundOutsideIt) {
    Canvas buffer(615, 582);
    ASSERT_TRUE(buffer.Ready());
    buffer.Clear(0x123456);
    DrawRadarChart(buffer.Dc());
    EXPECT_EQ(Flushed(buffer, 20, 20), (Rgb{0x12, 0x34, 0x56}));
    EXPECT_EQ(Flushed(buffer, 300, 420), (Rgb{0x12, 0x34, 0x56}));
    EXPECT_EQ(Flushed(buffer, 300, 500), Grey);
}

// ---- The library's own conventions, for the stand-in layer to match -------------

// Pixel centres lie on integer coordinates (the default pixel offset mode): a
// one-pixel horizontal line at integer y covers [y - 0.5, y + 0.5], exactly
// row y, anti-aliased or not.
TEST_F(RealGdiplus, OnePixelLineAtIntegerYCoversExactlyThatRow) {
    Canvas buffer(20, 20);
    ASSERT_TRUE(buffer.Ready());
    buffer.Clear(0x000000);
    {
        Gdiplus::Graphics surface(buffer.Dc());
        surface.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::Pen pen(Gdiplus::Color(0xFFFFFFFF), 1.0f);
        surface.DrawLine(&pen, 2, 10, 17, 10);
    }
    for (int x = 4; x <= 15; ++x) {
        EXPECT_EQ(Flushed(buffer, x, 9), Black) << "x " << x;
        EXPECT_EQ(Flushed(buffer, x, 10), White) << "x " << x;
        EXPECT_EQ(Flushed(buffer, x, 11), Black) << "x " << x;
    }
}

}  // namespace
