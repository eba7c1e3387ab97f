#include "RadarGeometry.h"

#include <cmath>

namespace {

constexpr int32_t kCentreX = 300;
constexpr int32_t kCentreY = 300;
constexpr int32_t kRadius = 200;
constexpr double kTickHalfLength = 12.0;
// Which rung of each axis the data polygon passes through.
constexpr int kDataRungs[kRadarAxisCount] = {1, 2, 5, 4, 6};

double Radians(double degrees) {
    const double pi = 4.0 * std::atan(1.0);
    return degrees * pi * (1.0 / 180.0);
}

// Conversions truncate toward zero, never round: the chart's pixels depend on it.
int32_t Truncate(double value) {
    return static_cast<int32_t>(value);
}

}  // namespace

RadarGeometry ComputeRadarGeometry() {
    RadarGeometry g;
    g.Centre = {kCentreX, kCentreY};
    g.Radius = kRadius;
    for (int s = 0; s < kRadarAxisCount; ++s) {
        // Axis directions are anticlockwise on screen, hence the minus on y.
        const double axis = Radians(18.0 + 72.0 * s);
        ChartPoint& end = g.AxisEnds[s];
        end.X = Truncate(std::cos(axis) * kRadius + kCentreX);
        end.Y = Truncate(kCentreY - std::sin(axis) * kRadius);

        for (int j = 1; j < kRadarDivisions; ++j) {
            // Multiply before dividing, in integers, as the chart was designed.
            g.Rungs[s][j].X = ((kRadarDivisions - j) * end.X + j * kCentreX) / kRadarDivisions;
            g.Rungs[s][j].Y = ((kRadarDivisions - j) * end.Y + j * kCentreY) / kRadarDivisions;
        }

        const double tick = Radians(72.0 * (1 - s));
        g.TickOffsets[s] = {Truncate(std::cos(tick) * kTickHalfLength),
                            Truncate(std::sin(tick) * kTickHalfLength)};
        g.DataPoints[s] = g.Rungs[s][kDataRungs[s]];
    }
    return g;
}
