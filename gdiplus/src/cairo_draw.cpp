#include "cairo_draw.h"

namespace Gdiplus {
namespace cairo_draw {
namespace {

// Non-premultiplied ARGB; Cairo premultiplies and blends source-over.
void Prepare(cairo_t* cr, const Ink& ink) {
    cairo_new_path(cr);
    cairo_set_source_rgba(cr, ((ink.Color >> 16) & 0xFF) / 255.0, ((ink.Color >> 8) & 0xFF) / 255.0,
                          (ink.Color & 0xFF) / 255.0, (ink.Color >> 24) / 255.0);
    cairo_set_antialias(cr, ink.AntiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
}

void Stroke(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_surface_flush(cairo_get_target(cr));
}

void AddPolygon(cairo_t* cr, const Point* points, int count) {
    cairo_move_to(cr, points[0].X, points[0].Y);
    for (int i = 1; i < count; ++i) cairo_line_to(cr, points[i].X, points[i].Y);
    cairo_close_path(cr);
}

}  // namespace

void StrokeLine(cairo_t* cr, const Ink& ink, double width, double x1, double y1, double x2,
                double y2) {
    Prepare(cr, ink);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    Stroke(cr, width);
}

void StrokeEllipse(cairo_t* cr, const Ink& ink, double width, double x, double y, double w,
                   double h) {
    // Control points at 4/3 (sqrt 2 - 1) of each half-axis from the ends.
    const double kappa = 0.55228474983079339840;
    const double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
    const double ox = rx * kappa, oy = ry * kappa;
    Prepare(cr, ink);
    cairo_move_to(cr, cx + rx, cy);
    cairo_curve_to(cr, cx + rx, cy + oy, cx + ox, cy + ry, cx, cy + ry);
    cairo_curve_to(cr, cx - ox, cy + ry, cx - rx, cy + oy, cx - rx, cy);
    cairo_curve_to(cr, cx - rx, cy - oy, cx - ox, cy - ry, cx, cy - ry);
    cairo_curve_to(cr, cx + ox, cy - ry, cx + rx, cy - oy, cx + rx, cy);
    cairo_close_path(cr);
    Stroke(cr, width);
}

void StrokePolygon(cairo_t* cr, const Ink& ink, double width, const Point* points, int count) {
    Prepare(cr, ink);
    AddPolygon(cr, points, count);  // closed: the last edge and its joins are stroked too
    Stroke(cr, width);
}

void FillPolygon(cairo_t* cr, const Ink& ink, const Point* points, int count, FillMode mode) {
    Prepare(cr, ink);
    AddPolygon(cr, points, count);
    cairo_set_fill_rule(
        cr, mode == FillModeAlternate ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_surface_flush(cairo_get_target(cr));
}

}  // namespace cairo_draw
}  // namespace Gdiplus
