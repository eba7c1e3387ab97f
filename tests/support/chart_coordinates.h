// The chart's coordinates written out, for the tests that check them (the
// geometry) and those that name them (the recorded drawing calls): one copy,
// so the two cannot disagree. Truncation toward zero (not rounding, not single
// precision) is what makes every one of these exact.
#pragma once

#include <ostream>

#include "RadarGeometry.h"

namespace testing_support {

struct AxisCoordinates {
    int Axis;
    ChartPoint End;
    TickOffset Tick;      // the tick's half-vector across the axis
    ChartPoint Rungs[6];  // rungs 1..6, rim to centre
    ChartPoint Data;
};

inline void PrintTo(const AxisCoordinates& c, std::ostream* os) {
    *os << "axis " << c.Axis;
}

constexpr ChartPoint kChartCentre{300, 300};
constexpr int kChartRadius = 200;

inline const AxisCoordinates kChartAxes[kRadarAxisCount] = {
    {0,
     {490, 238},
     {3, 11},
     {{462, 246}, {435, 255}, {408, 264}, {381, 273}, {354, 282}, {327, 291}},
     {462, 246}},
    {1,
     {300, 100},
     {12, 0},
     {{300, 128}, {300, 157}, {300, 185}, {300, 214}, {300, 242}, {300, 271}},
     {300, 157}},
    {2,
     {109, 238},
     {3, -11},
     {{136, 246}, {163, 255}, {190, 264}, {218, 273}, {245, 282}, {272, 291}},
     {245, 282}},
    {3,
     {182, 461},
     {-9, -7},
     {{198, 438}, {215, 415}, {232, 392}, {249, 369}, {266, 346}, {283, 323}},
     {249, 369}},
    {4,
     {417, 461},
     {-9, 7},
     {{400, 438}, {383, 415}, {366, 392}, {350, 369}, {333, 346}, {316, 323}},
     {316, 323}},
};

}  // namespace testing_support
