// Chooses how each drawing call is carried out.
//
// Anti-aliased strokes and fills whose outline outline.h can build take the
// fast path: outline, our rasteriser, our compositor (raster.h). It saves
// Cairo's general stroker, its polygon and scan-converter set-up and its
// per-span pixman calls, which were most of what a chart cost. Everything
// else (aliased drawing, shapes the builders decline) is drawn by Cairo,
// opened only then (cairo_library.h).
#include "draw.h"

#include "cairo_draw.h"
#include "cairo_library.h"
#include "outline.h"

namespace Gdiplus {
namespace draw {
namespace {

// GDI+'s miter limit; Cairo's is the same ratio (miter length to width).
constexpr double kMiterLimit = 10.0;

// SmoothingModeAntiAlias (8x4), AntiAlias8x8 and HighQuality anti-alias;
// Default, HighSpeed and None do not.
bool AntiAliased(SmoothingMode mode) {
    return mode == SmoothingModeAntiAlias || mode == SmoothingModeAntiAlias8x8 ||
           mode == SmoothingModeHighQuality;
}

cairo_draw::Ink InkOf(const GpGraphics& g, ARGB color) {
    return {color, AntiAliased(g.Smoothing)};
}

// The fast path's start: an empty outline to build, or null when the call
// is not anti-aliased.
raster::Path* FastOutline(const GpGraphics& g) {
    if (!AntiAliased(g.Smoothing)) return nullptr;
    raster::Path& path = library::Scratch().Path;
    path.Clear();
    return &path;
}

// Rasterises the outline just built and blends the colour through it.
void FastStroke(GpGraphics& g, ARGB color) {
    library::FastScratch& scratch = library::Scratch();
    scratch.Raster.RenderOnto(scratch.Path, raster::FillRule::NonZero, g.Target, color);
}

bool SameFill(const FillCoverage& last, const GpPoint* points, INT count, FillMode mode,
              const PixelTarget& target) {
    if (!last.Valid || last.Mode != mode || last.Width != target.Width ||
        last.Height != target.Height || last.Points.size() != static_cast<size_t>(count))
        return false;
    for (INT i = 0; i < count; ++i)
        if (!last.Points[i].Equals(points[i])) return false;
    return true;
}

cairo_t* CairoOf(GpGraphics& g) {
    return g.Cairo();
}

// What a call that found no Cairo context returns: Cairo could not be opened
// at all, or it could not allocate a context over the pixels.
Status NoContext() {
    return cairo_library::Open() == nullptr ? GenericError : OutOfMemory;
}

}  // namespace

Status Line(GpGraphics& g, const GpPen& pen, INT x1, INT y1, INT x2, INT y2) {
    if (raster::Path* path = FastOutline(g)) {
        if (outline::Line(x1, y1, x2, y2, pen.DeviceWidth(), path)) {
            FastStroke(g, pen.Color);
            return Ok;
        }
    }
    cairo_t* cr = CairoOf(g);
    if (cr == nullptr) return NoContext();
    cairo_draw::StrokeLine(cr, InkOf(g, pen.Color), pen.DeviceWidth(), x1, y1, x2, y2);
    return Ok;
}

Status Ellipse(GpGraphics& g, const GpPen& pen, INT x, INT y, INT width, INT height) {
    if (raster::Path* path = FastOutline(g)) {
        if (outline::EllipseStroke(x, y, width, height, pen.DeviceWidth(), path)) {
            FastStroke(g, pen.Color);
            return Ok;
        }
    }
    cairo_t* cr = CairoOf(g);
    if (cr == nullptr) return NoContext();
    cairo_draw::StrokeEllipse(cr, InkOf(g, pen.Color), pen.DeviceWidth(), x, y, width, height);
    return Ok;
}

Status Polygon(GpGraphics& g, const GpPen& pen, const GpPoint* points, INT count) {
    if (raster::Path* path = FastOutline(g)) {
        if (outline::ConvexPolygonStroke(points, count, pen.DeviceWidth(), kMiterLimit, path)) {
            FastStroke(g, pen.Color);
            return Ok;
        }
    }
    cairo_t* cr = CairoOf(g);
    if (cr == nullptr) return NoContext();
    cairo_draw::StrokePolygon(cr, InkOf(g, pen.Color), pen.DeviceWidth(), points, count);
    return Ok;
}

Status Fill(GpGraphics& g, const GpSolidFill& brush, const GpPoint* points, INT count,
            FillMode mode) {
    raster::Path* path = FastOutline(g);
    FillCoverage& last = g.LastFill;
    const bool repeat = path != nullptr && SameFill(last, points, count, mode, g.Target);
    if (repeat || (path != nullptr && outline::IsSimplePolygon(points, count))) {
        if (!repeat) {
            last.Valid = false;  // until the new mask is whole
            outline::Polygon(points, count, path);
            library::Scratch().Raster.RenderToMask(
                *path,
                mode == FillModeAlternate ? raster::FillRule::EvenOdd : raster::FillRule::NonZero,
                g.Target.Width, g.Target.Height, &last.Mask);
            last.Points.assign(points, points + count);
            last.Mode = mode;
            last.Width = g.Target.Width;
            last.Height = g.Target.Height;
            last.Valid = true;
        }
        raster::Composite(last.Mask, brush.Color, g.Target);
        return Ok;
    }
    cairo_t* cr = CairoOf(g);
    if (cr == nullptr) return NoContext();
    cairo_draw::FillPolygon(cr, InkOf(g, brush.Color), points, count, mode);
    return Ok;
}

}  // namespace draw
}  // namespace Gdiplus
