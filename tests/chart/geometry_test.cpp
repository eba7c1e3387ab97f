#include "RadarGeometry.h"

#include <gtest/gtest.h>

#include <cstring>

void PrintTo(ChartPoint p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }

namespace {

struct AxisCase {
    int Axis;
    ChartPoint End;
    TickOffset Tick;
    ChartPoint Rungs[6];  // rungs 1..6
    ChartPoint Data;
};

void PrintTo(const AxisCase& c, std::ostream* os) {
    *os << "axis " << c.Axis;
}

// Every coordinate of each axis, written out. Truncation toward zero (not
// rounding, not single precision) is what makes every one of these exact.
const AxisCase kAxes[] = {
    {0, {490, 238}, {3, 11},
     {{462, 246}, {435, 255}, {408, 264}, {381, 273}, {354, 282}, {327, 291}}, {462, 246}},
    {1, {300, 100}, {12, 0},
     {{300, 128}, {300, 157}, {300, 185}, {300, 214}, {300, 242}, {300, 271}}, {300, 157}},
    {2, {109, 238}, {3, -11},
     {{136, 246}, {163, 255}, {190, 264}, {218, 273}, {245, 282}, {272, 291}}, {245, 282}},
    {3, {182, 461}, {-9, -7},
     {{198, 438}, {215, 415}, {232, 392}, {249, 369}, {266, 346}, {283, 323}}, {249, 369}},
    {4, {417, 461}, {-9, 7},
     {{400, 438}, {383, 415}, {366, 392}, {350, 369}, {333, 346}, {316, 323}}, {316, 323}},
};

class AxisGeometry : public ::testing::TestWithParam<AxisCase> {};

TEST_P(AxisGeometry, EndTickRungsAndDataPointAreTheTruncatedValues) {
    const AxisCase& c = GetParam();
    const RadarGeometry g = ComputeRadarGeometry();
    EXPECT_EQ(g.AxisEnds[c.Axis], c.End);
    EXPECT_EQ(g.TickOffsets[c.Axis].Dx, c.Tick.Dx);
    EXPECT_EQ(g.TickOffsets[c.Axis].Dy, c.Tick.Dy);
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(g.Rungs[c.Axis][j], c.Rungs[j - 1]) << "rung " << j;
    EXPECT_EQ(g.Rungs[c.Axis][0], ChartPoint{}) << "rung 0 is never computed";
    EXPECT_EQ(g.DataPoints[c.Axis], c.Data);
}

INSTANTIATE_TEST_SUITE_P(EveryAxis, AxisGeometry, ::testing::ValuesIn(kAxes),
                         [](const auto& info) { return "Axis" + std::to_string(info.param.Axis); });

TEST(RadarGeometry, FixedCentreAndRadius) {
    const RadarGeometry g = ComputeRadarGeometry();
    EXPECT_EQ(g.Centre, (ChartPoint{300, 300}));
    EXPECT_EQ(g.Radius, 200);
}

TEST(RadarGeometry, SameResultOnEveryCall) {
    const RadarGeometry first = ComputeRadarGeometry();
    const RadarGeometry second = ComputeRadarGeometry();
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
}

}  // namespace
