/*
 * Draws the radar chart straight into the caller's pixels with Cairo, back to front: ring, spokes,
 * ticks, outline, then the translucent data polygon. Positions come from ComputeRadarGeometry,
 * while widths and colours are set here. Colour and line width stay in the context until changed,
 * so the order of the steps matters.
 */
#include "CairoRadarChart.h"

#include <cairo.h>

#include "RadarGeometry.h"

namespace {

void SetColor(cairo_t* cr, uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
}

// The stroke also clears the path, so each line stands alone.
void Line(cairo_t* cr, double x1, double y1, double x2, double y2) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

// Leaves the closed path in the context; the caller must stroke or fill it, which also clears it.
void Polygon(cairo_t* cr, const ChartPoint (&points)[kRadarAxisCount]) {
    cairo_move_to(cr, points[0].X, points[0].Y);
    for (int i = 1; i < kRadarAxisCount; ++i) cairo_line_to(cr, points[i].X, points[i].Y);
    cairo_close_path(cr);
}

}  // namespace

void CairoRadarChart(uint8_t* top, int width, int height, ptrdiff_t stride) {
    const RadarGeometry g = ComputeRadarGeometry();
    // The surface borrows the caller's memory, which must outlive it.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        top, CAIRO_FORMAT_RGB24, width, height, static_cast<int>(stride));
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 10.0);
    cairo_translate(cr, 0.5, 0.5);  // pixel centres on integers, as GDI+ has them

    SetColor(cr, 0xFF808080);
    cairo_set_line_width(cr, 15.0);
    cairo_arc(cr, g.Centre.X, g.Centre.Y, g.Radius, 0.0, 6.283185307179586);
    cairo_stroke(cr);

    SetColor(cr, 0xFFFFFFFF);
    cairo_set_line_width(cr, 10.0);
    for (const ChartPoint& end : g.AxisEnds) Line(cr, g.Centre.X, g.Centre.Y, end.X, end.Y);

    cairo_set_line_width(cr, 2.0);
    for (int s = 0; s < kRadarAxisCount; ++s) {
        const TickOffset d = g.TickOffsets[s];
        // Starts at 1 and stops short of kRadarDivisions, so rung 0 gets no tick.
        for (int j = 1; j < kRadarDivisions; ++j) {
            const ChartPoint r = g.Rungs[s][j];
            Line(cr, r.X - d.Dx, r.Y - d.Dy, r.X + d.Dx, r.Y + d.Dy);
        }
    }

    SetColor(cr, 0xFFC0C0C0);
    cairo_set_line_width(cr, 10.0);
    Polygon(cr, g.AxisEnds);
    cairo_stroke(cr);

    SetColor(cr, 0x32FFFF00);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Passes add up: alpha 0x32 is 50/255, about 0.196, so five leave 0.804^5, about 0.34, of what
    // lies beneath.
    for (int pass = 0; pass < 5; ++pass) {
        Polygon(cr, g.DataPoints);
        cairo_fill(cr);
    }

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}
