// Chooses how each drawing call is carried out.
//
// Anti-aliased strokes and fills whose outline outline.h can build take the
// fast path: outline, our rasteriser, our compositor (raster.h), with no
// Cairo call at all. Everything else (aliased drawing, shapes the builders
// decline) is drawn by Cairo, opened only then (cairo_library.h). What the
// fast path saves is measured by chart_bench (bench/README.md).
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

// What a call that found no Cairo context returns: Cairo could not be opened
// at all, or it could not allocate a context over the pixels.
Status NoContext() {
    return cairo_library::Open() == nullptr ? GenericError : OutOfMemory;
}

// The general path: draw(cr) on a Cairo context over the bound pixels.
template <class Draw>
Status ByCairo(GpGraphics& g, Draw draw) {
    cairo_t* cr = g.Cairo();
    if (cr == nullptr) return NoContext();
    draw(cr);
    return Ok;
}

// A stroke: on the fast path when build(width, path) makes its outline,
// else by cairoStroke(cr, ink, width).
template <class Build, class CairoStroke>
Status Stroke(GpGraphics& g, const GpPen& pen, Build build, CairoStroke cairoStroke) {
    const double width = pen.DeviceWidth();
    if (raster::Path* path = FastOutline(g)) {
        if (build(width, path)) {
            FastStroke(g, pen.Color);
            return Ok;
        }
    }
    return ByCairo(g, [&](cairo_t* cr) { cairoStroke(cr, InkOf(g, pen.Color), width); });
}

}  // namespace

Status Line(GpGraphics& g, const GpPen& pen, INT x1, INT y1, INT x2, INT y2) {
    return Stroke(
        g, pen,
        [&](double width, raster::Path* path) {
            return outline::Line(x1, y1, x2, y2, width, path);
        },
        [&](cairo_t* cr, const cairo_draw::Ink& ink, double width) {
            cairo_draw::StrokeLine(cr, ink, width, x1, y1, x2, y2);
        });
}

Status Ellipse(GpGraphics& g, const GpPen& pen, INT x, INT y, INT width, INT height) {
    return Stroke(
        g, pen,
        [&](double penWidth, raster::Path* path) {
            return outline::EllipseStroke(x, y, width, height, penWidth, path);
        },
        [&](cairo_t* cr, const cairo_draw::Ink& ink, double penWidth) {
            cairo_draw::StrokeEllipse(cr, ink, penWidth, x, y, width, height);
        });
}

Status Polygon(GpGraphics& g, const GpPen& pen, const GpPoint* points, INT count) {
    return Stroke(
        g, pen,
        [&](double width, raster::Path* path) {
            return outline::ConvexPolygonStroke(points, count, width, kMiterLimit, path);
        },
        [&](cairo_t* cr, const cairo_draw::Ink& ink, double width) {
            cairo_draw::StrokePolygon(cr, ink, width, points, count);
        });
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
    return ByCairo(g, [&](cairo_t* cr) {
        cairo_draw::FillPolygon(cr, InkOf(g, brush.Color), points, count, mode);
    });
}

}  // namespace draw
}  // namespace Gdiplus
