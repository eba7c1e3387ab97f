// Every coordinate of the radar chart, in pixels of the off-screen buffer
// (origin top-left, y downwards). Pure computation: no platform calls.
#pragma once

#include <cstdint>

struct ChartPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

inline bool operator==(ChartPoint a, ChartPoint b) {
    return a.X == b.X && a.Y == b.Y;
}
inline bool operator!=(ChartPoint a, ChartPoint b) {
    return !(a == b);
}

struct TickOffset {
    int32_t Dx = 0;
    int32_t Dy = 0;
};

constexpr int kRadarAxisCount = 5;
constexpr int kRadarDivisions = 7;  // rungs 1..6 lie between the rim (0) and the centre (7)

struct RadarGeometry {
    ChartPoint Centre;
    int32_t Radius = 0;
    ChartPoint AxisEnds[kRadarAxisCount];
    // [axis][rung]; rung 0 is never computed and stays (0, 0).
    ChartPoint Rungs[kRadarAxisCount][kRadarDivisions];
    // Half-vector of the ticks across each axis.
    TickOffset TickOffsets[kRadarAxisCount];
    ChartPoint DataPoints[kRadarAxisCount];
};

// The chart is fixed: every call returns the same values.
RadarGeometry ComputeRadarGeometry();
