/*
 * Paints the radar chart back to front, so each layer covers the one before: ring, spokes, ticks,
 * pentagon outline, then the translucent data polygon. The coordinates come from
 * ComputeRadarGeometry, and one pen is recoloured and resized between layers, so the order of its
 * setters matters as much as the order of the drawing calls.
 */
#include "RadarChart.h"

#include <gdiplus.h>

#include "RadarGeometry.h"

namespace {

constexpr Gdiplus::ARGB kRingColor = 0xFF808080;      // opaque grey
constexpr Gdiplus::ARGB kSpokeColor = 0xFFFFFFFF;     // opaque white, ticks too
constexpr Gdiplus::ARGB kPentagonColor = 0xFFC0C0C0;  // opaque silver
constexpr Gdiplus::ARGB kDataColor = 0x32FFFF00;      // yellow, alpha 50
constexpr Gdiplus::REAL kRingWidth = 15.0f;
constexpr Gdiplus::REAL kSpokeWidth = 10.0f;
constexpr Gdiplus::REAL kTickWidth = 2.0f;
constexpr Gdiplus::REAL kPentagonWidth = 10.0f;
// The translucent fill is laid this many times, each pass over the last.
constexpr int kDataFillPasses = 5;

// Both parameters are references to arrays of exactly kRadarAxisCount points, so an array of
// another length does not compile.
void ToGdiplus(const ChartPoint (&from)[kRadarAxisCount], Gdiplus::Point (&to)[kRadarAxisCount]) {
    for (int s = 0; s < kRadarAxisCount; ++s) to[s] = Gdiplus::Point(from[s].X, from[s].Y);
}

}  // namespace

void DrawRadarChart(HDC dc) {
    const RadarGeometry g = ComputeRadarGeometry();
    Gdiplus::Point pentagon[kRadarAxisCount];
    Gdiplus::Point data[kRadarAxisCount];
    ToGdiplus(g.AxisEnds, pentagon);
    ToGdiplus(g.DataPoints, data);

    // The three holders are released in reverse order: brush, pen, surface.
    Gdiplus::Graphics surface(dc, static_cast<HANDLE>(NULL));
    surface.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);

    // With centre (300, 300) and radius 200 the bounding box is (100, 100), 400 by 400.
    Gdiplus::Pen pen{Gdiplus::Color(kRingColor), kRingWidth};
    surface.DrawEllipse(&pen, g.Centre.X - g.Radius, g.Centre.Y - g.Radius, 2 * g.Radius,
                        2 * g.Radius);

    pen.SetColor(Gdiplus::Color(kSpokeColor));
    pen.SetWidth(kSpokeWidth);
    for (const ChartPoint& end : g.AxisEnds)
        surface.DrawLine(&pen, g.Centre.X, g.Centre.Y, end.X, end.Y);

    // Only the width changes, so the ticks keep the spokes' white. On axis 0 the offset is (3,
    // 11), and each tick runs from (r.X - 3, r.Y - 11) to (r.X + 3, r.Y + 11).
    pen.SetWidth(kTickWidth);
    for (int s = 0; s < kRadarAxisCount; ++s) {
        const TickOffset d = g.TickOffsets[s];
        for (int j = 1; j < kRadarDivisions; ++j) {
            const ChartPoint r = g.Rungs[s][j];
            surface.DrawLine(&pen, r.X - d.Dx, r.Y - d.Dy, r.X + d.Dx, r.Y + d.Dy);
        }
    }

    pen.SetColor(Gdiplus::Color(kPentagonColor));
    pen.SetWidth(kPentagonWidth);
    surface.DrawPolygon(&pen, pentagon, kRadarAxisCount);

    // Each pass lets 205/255 of what lies beneath through, so five leave about 34% of it showing.
    Gdiplus::SolidBrush brush{Gdiplus::Color(kDataColor)};
    for (int pass = 0; pass < kDataFillPasses; ++pass)
        surface.FillPolygon(&brush, data, kRadarAxisCount, Gdiplus::FillModeAlternate);
}
