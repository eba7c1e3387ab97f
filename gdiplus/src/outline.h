// Outlines of the fast path: what Cairo's general stroker would compute for a
// flat-capped line, a pen on an ellipse and a mitred convex polygon, built
// directly as closed contours (filled with the nonzero rule). Each builder
// answers false for a shape it does not cover exactly; the caller then draws
// that shape with Cairo.
//
// Input is in GDI+ device coordinates (pixel centres on integers); the
// contours come out in the rasteriser's pixel space, half a pixel across.
#pragma once

#include <gdiplus.h>

#include "raster.h"

namespace Gdiplus {
namespace outline {

// A pen of the given width along the segment, flat caps: a rectangle (nothing
// for a segment of no length). Each builder also declines a pen too wide for
// the rasteriser's fixed point (over 2^22 pixels, see outline.cpp).
bool Line(double x1, double y1, double x2, double y2, double width, raster::Path* path);

// A pen on the ellipse inscribed in (x, y, w, h): the outer and the inner
// offset curves. Declines a degenerate ellipse and a pen wider than the
// ellipse's tightest curvature (where the inner curve would fold over).
bool EllipseStroke(double x, double y, double w, double h, double width, raster::Path* path);

// A pen on a closed convex polygon with miter joins: the outer polygon of
// mitred corners and the inner one. Declines a polygon that is not simple
// and convex, a corner past the miter limit or reaching over 2^21 pixels out,
// and a pen that closes the inside.
bool ConvexPolygonStroke(const Point* points, int count, double width, double miterLimit,
                         raster::Path* path);

// The polygon itself, for a fill.
void Polygon(const Point* points, int count, raster::Path* path);

// True for a polygon of at most 64 points none of whose edges cross or touch
// another (so that both fill rules fill it the same). The rasteriser is exact
// for those; where edges cross inside one pixel it can only approximate, so
// other polygons are left to Cairo.
bool IsSimplePolygon(const Point* points, int count);

}  // namespace outline
}  // namespace Gdiplus
