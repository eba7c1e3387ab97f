// The chart's drawing sequence as the record reads it: every GDI+ call, in
// order, with its arguments, at the chart's coordinates as written out in
// tests/support/chart_coordinates.h.
#pragma once

#include <string>
#include <vector>

#include "chart_coordinates.h"

namespace call_record {

using testing_support::AxisCoordinates;

// The calls of one DrawRadarChart on the DC that `surfaceDc` names (as the
// record reads it: "dc holding bitmap").
inline std::vector<std::string> ChartCalls(const std::string& surfaceDc) {
    const auto line = [](int x1, int y1, int x2, int y2) {
        return "GdipDrawLineI(graphics1, pen1, " + std::to_string(x1) + ", " + std::to_string(y1) +
               ", " + std::to_string(x2) + ", " + std::to_string(y2) + ")";
    };
    const auto points = [](ChartPoint AxisCoordinates::*point) {
        std::string text;
        for (const AxisCoordinates& axis : testing_support::kChartAxes)
            text += (text.empty() ? "{(" : ", (") + std::to_string((axis.*point).X) + ", " +
                    std::to_string((axis.*point).Y) + ")";
        return text + "}";
    };
    const std::string pentagon = points(&AxisCoordinates::End);
    const std::string data = points(&AxisCoordinates::Data);
    const ChartPoint c = testing_support::kChartCentre;
    const int r = testing_support::kChartRadius;

    std::vector<std::string> calls = {
        "GdipCreateFromHDC2(" + surfaceDc + ", null) -> graphics1",
        "GdipSetSmoothingMode(graphics1, 4)",         // anti-alias
        "GdipCreatePen1(0xFF808080, 15, 0) -> pen1",  // grey, unit world
        "GdipDrawEllipseI(graphics1, pen1, " + std::to_string(c.X - r) + ", " +
            std::to_string(c.Y - r) + ", " + std::to_string(2 * r) + ", " + std::to_string(2 * r) +
            ")",
        "GdipSetPenColor(pen1, 0xFFFFFFFF)",
        "GdipSetPenWidth(pen1, 10)",
    };
    for (const AxisCoordinates& axis : testing_support::kChartAxes)
        calls.push_back(line(c.X, c.Y, axis.End.X, axis.End.Y));
    calls.push_back("GdipSetPenWidth(pen1, 2)");
    for (const AxisCoordinates& axis : testing_support::kChartAxes)
        for (const ChartPoint& rung : axis.Rungs)
            calls.push_back(line(rung.X - axis.Tick.Dx, rung.Y - axis.Tick.Dy,
                                 rung.X + axis.Tick.Dx, rung.Y + axis.Tick.Dy));
    calls.push_back("GdipSetPenColor(pen1, 0xFFC0C0C0)");
    calls.push_back("GdipSetPenWidth(pen1, 10)");
    calls.push_back("GdipDrawPolygonI(graphics1, pen1, " + pentagon + ", 5)");
    calls.push_back("GdipCreateSolidFill(0x32FFFF00) -> fill1");
    for (int pass = 0; pass < 5; ++pass)
        calls.push_back("GdipFillPolygonI(graphics1, fill1, " + data + ", 5, 0)");  // alternate
    calls.push_back("GdipDeleteBrush(fill1)");
    calls.push_back("GdipDeletePen(pen1)");
    calls.push_back("GdipDeleteGraphics(graphics1)");
    return calls;
}

}  // namespace call_record
