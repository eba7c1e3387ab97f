/*
 * Compares what ComputeRadarGeometry returns, axis by axis, with the coordinates tabulated in
 * chart_coordinates.h, then checks the shared centre and radius and that repeated calls agree.
 */
#include "RadarGeometry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "chart_coordinates.h"

// Stays outside the unnamed namespace: GoogleTest finds it by argument-dependent lookup, in
// ChartPoint's own namespace.
void PrintTo(ChartPoint p, std::ostream* os) {
    *os << "(" << p.X << ", " << p.Y << ")";
}

namespace {

using AxisCase = testing_support::AxisCoordinates;

class AxisGeometry : public ::testing::TestWithParam<AxisCase> {};

TEST_P(AxisGeometry, EndTickRungsAndDataPointAreTheTruncatedValues) {
    const AxisCase& c = GetParam();
    const RadarGeometry g = ComputeRadarGeometry();
    EXPECT_EQ(g.AxisEnds[c.Axis], c.End);
    EXPECT_EQ(g.TickOffsets[c.Axis].Dx, c.Tick.Dx);
    EXPECT_EQ(g.TickOffsets[c.Axis].Dy, c.Tick.Dy);
    // The table has no entry for rung 0, so its index runs one behind: rung 6 is checked against
    // c.Rungs[5].
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(g.Rungs[c.Axis][j], c.Rungs[j - 1]) << "rung " << j;
    EXPECT_EQ(g.Rungs[c.Axis][0], ChartPoint{}) << "rung 0 is never computed";
    EXPECT_EQ(g.DataPoints[c.Axis], c.Data);
}

INSTANTIATE_TEST_SUITE_P(EveryAxis, AxisGeometry, ::testing::ValuesIn(testing_support::kChartAxes),
                         [](const auto& info) { return "Axis" + std::to_string(info.param.Axis); });

TEST(RadarGeometry, FixedCentreAndRadius) {
    const RadarGeometry g = ComputeRadarGeometry();
    EXPECT_EQ(g.Centre, testing_support::kChartCentre);
    EXPECT_EQ(g.Radius, testing_support::kChartRadius);
}

TEST(RadarGeometry, SameResultOnEveryCall) {
    const RadarGeometry first = ComputeRadarGeometry();
    const RadarGeometry second = ComputeRadarGeometry();
    // Compares raw bytes, so any padding in the struct would have to match too.
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
}

}  // namespace
