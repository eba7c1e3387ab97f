/*
 * Each drawing call builds one path on the caller's context, paints it in one colour and flushes
 * it to the pixels. Prepare has to run first, because it drops any earlier path; the shape is
 * added next, and the stroke or fill consumes it. Colour, antialiasing, line width and fill rule
 * persist on the context, so each is set again before it is used.
 */
#include "cairo_draw.h"

#include "cairo_library.h"

namespace Gdiplus {
namespace cairo_draw {
namespace {

// Every call here has a context, so Cairo is open.
const cairo_library::Functions& Cairo() {
    return cairo_library::Loaded();
}

// Non-premultiplied ARGB; Cairo premultiplies and blends source-over.
void Prepare(cairo_t* cr, const Ink& ink) {
    Cairo().new_path(cr);
    // 0x80FF0000 becomes red 1.0, green and blue 0, alpha 128/255, about 0.502.
    Cairo().set_source_rgba(cr, ((ink.Color >> 16) & 0xFF) / 255.0,
                            ((ink.Color >> 8) & 0xFF) / 255.0, (ink.Color & 0xFF) / 255.0,
                            (ink.Color >> 24) / 255.0);
    Cairo().set_antialias(cr, ink.AntiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
}

void Stroke(cairo_t* cr, double width) {
    Cairo().set_line_width(cr, width);
    Cairo().stroke(cr);
    // Cairo may hold drawing back; the flush completes it before the pixels are accessed other
    // than through Cairo.
    Cairo().surface_flush(Cairo().get_target(cr));
}

// Needs count of at least 1, as points[0] is read unconditionally.
void AddPolygon(cairo_t* cr, const Point* points, int count) {
    Cairo().move_to(cr, points[0].X, points[0].Y);
    for (int i = 1; i < count; ++i) Cairo().line_to(cr, points[i].X, points[i].Y);
    Cairo().close_path(cr);
}

}  // namespace

void StrokeLine(cairo_t* cr, const Ink& ink, double width, double x1, double y1, double x2,
                double y2) {
    Prepare(cr, ink);
    Cairo().move_to(cr, x1, y1);
    Cairo().line_to(cr, x2, y2);
    Stroke(cr, width);
}

void StrokeEllipse(cairo_t* cr, const Ink& ink, double width, double x, double y, double w,
                   double h) {
    // Control points at 4/3 (sqrt 2 - 1) of each half-axis from the ends.
    const double kappa = 0.55228474983079339840;
    // x = 10, w = 20 gives rx = 10, cx = 20 and ox about 5.52.
    const double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
    const double ox = rx * kappa, oy = ry * kappa;
    Prepare(cr, ink);
    Cairo().move_to(cr, cx + rx, cy);
    Cairo().curve_to(cr, cx + rx, cy + oy, cx + ox, cy + ry, cx, cy + ry);
    Cairo().curve_to(cr, cx - ox, cy + ry, cx - rx, cy + oy, cx - rx, cy);
    Cairo().curve_to(cr, cx - rx, cy - oy, cx - ox, cy - ry, cx, cy - ry);
    Cairo().curve_to(cr, cx + ox, cy - ry, cx + rx, cy - oy, cx + rx, cy);
    // Joins the end to the start; left open, the outline would get caps there.
    Cairo().close_path(cr);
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
    Cairo().set_fill_rule(
        cr, mode == FillModeAlternate ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    Cairo().fill(cr);
    Cairo().surface_flush(Cairo().get_target(cr));
}

}  // namespace cairo_draw
}  // namespace Gdiplus
