// The chart's drawing sequence as the record reads it: every GDI+ call, in
// order, with its arguments. The coordinates are the chart's, written out.
#pragma once

#include <string>
#include <vector>

namespace call_record {

// The calls of one DrawRadarChart on the DC that `surfaceDc` names (as the
// record reads it: "dc holding bitmap").
inline std::vector<std::string> ChartCalls(const std::string& surfaceDc) {
    struct Point {
        int X, Y;
    };
    struct Axis {
        Point End;
        Point Rungs[6];  // rim to centre
        int Dx, Dy;      // the tick's half-vector
    };
    static const Axis axes[5] = {
        {{490, 238},
         {{462, 246}, {435, 255}, {408, 264}, {381, 273}, {354, 282}, {327, 291}},
         3,
         11},
        {{300, 100},
         {{300, 128}, {300, 157}, {300, 185}, {300, 214}, {300, 242}, {300, 271}},
         12,
         0},
        {{109, 238},
         {{136, 246}, {163, 255}, {190, 264}, {218, 273}, {245, 282}, {272, 291}},
         3,
         -11},
        {{182, 461},
         {{198, 438}, {215, 415}, {232, 392}, {249, 369}, {266, 346}, {283, 323}},
         -9,
         -7},
        {{417, 461},
         {{400, 438}, {383, 415}, {366, 392}, {350, 369}, {333, 346}, {316, 323}},
         -9,
         7},
    };
    const auto line = [](int x1, int y1, int x2, int y2) {
        return "GdipDrawLineI(graphics1, pen1, " + std::to_string(x1) + ", " + std::to_string(y1) +
               ", " + std::to_string(x2) + ", " + std::to_string(y2) + ")";
    };
    const std::string pentagon = "{(490, 238), (300, 100), (109, 238), (182, 461), (417, 461)}";
    const std::string data = "{(462, 246), (300, 157), (245, 282), (249, 369), (316, 323)}";

    std::vector<std::string> calls = {
        "GdipCreateFromHDC2(" + surfaceDc + ", null) -> graphics1",
        "GdipSetSmoothingMode(graphics1, 4)",         // anti-alias
        "GdipCreatePen1(0xFF808080, 15, 0) -> pen1",  // grey, unit world
        "GdipDrawEllipseI(graphics1, pen1, 100, 100, 400, 400)",
        "GdipSetPenColor(pen1, 0xFFFFFFFF)",
        "GdipSetPenWidth(pen1, 10)",
    };
    for (const Axis& axis : axes) calls.push_back(line(300, 300, axis.End.X, axis.End.Y));
    calls.push_back("GdipSetPenWidth(pen1, 2)");
    for (const Axis& axis : axes)
        for (const Point& r : axis.Rungs)
            calls.push_back(line(r.X - axis.Dx, r.Y - axis.Dy, r.X + axis.Dx, r.Y + axis.Dy));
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
