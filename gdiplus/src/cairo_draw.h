// The general drawing path: every stroke and fill handed to Cairo as it is.
// Coordinates are GDI+ device coordinates; the context (GpGraphics::Cairo)
// already carries the pen style and the half-pixel shift.
#pragma once

#include <cairo.h>

#include "objects.h"

namespace Gdiplus {
namespace cairo_draw {

struct Ink {
    ARGB Color;
    bool AntiAlias;
};

void StrokeLine(cairo_t* cr, const Ink& ink, double width, double x1, double y1, double x2,
                double y2);
// The ellipse inscribed in the rectangle, as GDI+ builds it: four Béziers.
void StrokeEllipse(cairo_t* cr, const Ink& ink, double width, double x, double y, double w,
                   double h);
void StrokePolygon(cairo_t* cr, const Ink& ink, double width, const Point* points, int count);
void FillPolygon(cairo_t* cr, const Ink& ink, const Point* points, int count, FillMode mode);

}  // namespace cairo_draw
}  // namespace Gdiplus
