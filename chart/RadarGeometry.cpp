#include "RadarGeometry.h"

#include <cmath>

namespace {

constexpr int32_t CentreX = 300;
constexpr int32_t CentreY = 300;
constexpr int32_t Radius = 200;
constexpr double TickHalfLength = 12.0;
// Which rung of each axis the data polygon passes through.
constexpr int DataRungs[RadarAxisCount] = {1, 2, 5, 4, 6};

double Radians(double degrees) {
    const double pi = 4.0 * std::atan(1.0);
    return degrees * pi * (1.0 / 180.0);
}

// Conversions truncate toward zero, never round: the chart's pixels depend on it.
int32_t Truncate(double value) { return static_cast<int32_t>(value); }

}  // namespace

RadarGeometry ComputeRadarGeometry() {
    RadarGeometry g;
    g.Centre = {CentreX, CentreY};
    g.Radius = Radius;
    for (int s = 0; s < RadarAxisCount; ++s) {
        // Axis directions are anticlockwise on screen, hence the minus on y.
        const double axis = Radians(18.0 + 72.0 * s);
        ChartPoint& end = g.AxisEnds[s];
        end.X = Truncate(std::cos(axis) * Radius + CentreX);
        end.Y = Truncate(CentreY - std::sin(axis) * Radius);

        for (int j = 1; j < RadarDivisions; ++j) {
            // Multiply before dividing, in integers, as the chart was designed.
            g.Rungs[s][j].X = ((RadarDivisions - j) * end.X + j * CentreX) / RadarDivisions;
            g.Rungs[s][j].Y = ((RadarDivisions - j) * end.Y + j * CentreY) / RadarDivisions;
        }

        const double tick = Radians(72.0 * (1 - s));
        g.TickOffsets[s] = {Truncate(std::cos(tick) * TickHalfLength),
                            Truncate(std::sin(tick) * TickHalfLength)};
        g.DataPoints[s] = g.Rungs[s][DataRungs[s]];
    }
    return g;
}
