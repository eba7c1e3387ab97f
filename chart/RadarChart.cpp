#include "RadarChart.h"

#include <gdiplus.h>

#include "RadarGeometry.h"

namespace {

constexpr Gdiplus::ARGB RingColour = 0xFF808080;      // opaque grey
constexpr Gdiplus::ARGB SpokeColour = 0xFFFFFFFF;     // opaque white, ticks too
constexpr Gdiplus::ARGB PentagonColour = 0xFFC0C0C0;  // opaque silver
constexpr Gdiplus::ARGB DataColour = 0x32FFFF00;      // yellow, alpha 50
constexpr Gdiplus::REAL RingWidth = 15.0f;
constexpr Gdiplus::REAL SpokeWidth = 10.0f;
constexpr Gdiplus::REAL TickWidth = 2.0f;
constexpr Gdiplus::REAL PentagonWidth = 10.0f;
// The translucent fill is laid this many times, each pass over the last.
constexpr int DataFillPasses = 5;

void ToGdiplus(const ChartPoint (&from)[RadarAxisCount], Gdiplus::Point (&to)[RadarAxisCount]) {
    for (int s = 0; s < RadarAxisCount; ++s) to[s] = Gdiplus::Point(from[s].X, from[s].Y);
}

}  // namespace

void DrawRadarChart(HDC dc) {
    const RadarGeometry g = ComputeRadarGeometry();
    Gdiplus::Point pentagon[RadarAxisCount];
    Gdiplus::Point data[RadarAxisCount];
    ToGdiplus(g.AxisEnds, pentagon);
    ToGdiplus(g.DataPoints, data);

    // The three holders are released in reverse order: brush, pen, surface.
    Gdiplus::Graphics surface(dc, static_cast<HANDLE>(NULL));
    surface.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);

    Gdiplus::Pen pen{Gdiplus::Color(RingColour), RingWidth};
    surface.DrawEllipse(&pen, g.Centre.X - g.Radius, g.Centre.Y - g.Radius, 2 * g.Radius, 2 * g.Radius);

    pen.SetColor(Gdiplus::Color(SpokeColour));
    pen.SetWidth(SpokeWidth);
    for (const ChartPoint& end : g.AxisEnds) surface.DrawLine(&pen, g.Centre.X, g.Centre.Y, end.X, end.Y);

    pen.SetWidth(TickWidth);
    for (int s = 0; s < RadarAxisCount; ++s) {
        const TickOffset d = g.TickOffsets[s];
        for (int j = 1; j < RadarDivisions; ++j) {
            const ChartPoint r = g.Rungs[s][j];
            surface.DrawLine(&pen, r.X - d.Dx, r.Y - d.Dy, r.X + d.Dx, r.Y + d.Dy);
        }
    }

    pen.SetColor(Gdiplus::Color(PentagonColour));
    pen.SetWidth(PentagonWidth);
    surface.DrawPolygon(&pen, pentagon, RadarAxisCount);

    Gdiplus::SolidBrush brush{Gdiplus::Color(DataColour)};
    for (int pass = 0; pass < DataFillPasses; ++pass)
        surface.FillPolygon(&brush, data, RadarAxisCount, Gdiplus::FillModeAlternate);
}
