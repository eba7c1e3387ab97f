#include "outline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Gdiplus {
namespace outline {
namespace {

using raster::Vec;

constexpr double kPi = 3.14159265358979323846;
// GDI+ pixel centres sit on integers, the rasteriser's at half-integers.
constexpr double kPixelShift = 0.5;
// Largest distance between a curve and the chords that stand for it, in
// pixels: well under what 8-bit coverage can show.
constexpr double kTolerance = 0.02;
// Past this many chords per curve, leave the ellipse to Cairo.
constexpr int kMaxChords = 8192;
// How far an outline may reach beyond the points it follows. The flat API
// accepts coordinates of up to 2^22 pixels (flat.cpp); 2^21 more keeps every
// outline point inside the 2^23 that the rasteriser's 24.8 fixed point holds
// (raster.cpp). Pens wider than twice this, and miters reaching further, are
// left to Cairo.
constexpr double kMaxReach = 2097152.0;  // 2^21
constexpr double kMaxWidth = 2.0 * kMaxReach;

Vec Shift(double x, double y) {
    return {x + kPixelShift, y + kPixelShift};
}

double Cross(Vec a, Vec b) {
    return a.X * b.Y - a.Y * b.X;
}
double Dot(Vec a, Vec b) {
    return a.X * b.X + a.Y * b.Y;
}

}  // namespace

bool Line(double x1, double y1, double x2, double y2, double width, raster::Path* path) {
    if (width > kMaxWidth) return false;
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::sqrt(dx * dx + dy * dy);  // std::hypot is far slower
    if (length == 0.0) return true;                      // flat caps on no length: nothing to draw
    // Half the pen on each side of the segment, square to it.
    const double nx = -dy / length * width * 0.5, ny = dx / length * width * 0.5;
    path->MoveTo(Shift(x1 + nx, y1 + ny));
    path->LineTo(Shift(x2 + nx, y2 + ny));
    path->LineTo(Shift(x2 - nx, y2 - ny));
    path->LineTo(Shift(x1 - nx, y1 - ny));
    return true;
}

bool EllipseStroke(double x, double y, double w, double h, double width, raster::Path* path) {
    const double rx = std::fabs(w) * 0.5, ry = std::fabs(h) * 0.5;
    if (rx <= 0.0 || ry <= 0.0 || width > kMaxWidth) return false;
    const double half = width * 0.5;
    // The tightest curvature radius of an ellipse is (minor axis)^2 / (major axis).
    const double tightest = std::min(rx * rx / ry, ry * ry / rx);
    if (half >= tightest) return false;
    const double cx = x + w * 0.5, cy = y + h * 0.5;
    const double outer = std::max(rx, ry) + half;
    // Chords of an arc of radius r over angle a stray r (1 - cos(a/2)) from it.
    const double chordAngle = 2.0 * std::acos(1.0 - std::min(1.0, kTolerance / outer));
    int chords = static_cast<int>(std::ceil(2.0 * kPi / chordAngle));
    if (chords > kMaxChords) return false;
    chords = std::max(16, (chords + 3) / 4 * 4);

    // The angles step by rotation (a multiply-add per point, where sin and
    // cos for each cost more than the rest of the outline); the error this
    // gathers over a few thousand steps is far below a pixel's 1/256.
    const double stepCos = std::cos(2.0 * kPi / chords), stepSin = std::sin(2.0 * kPi / chords);
    // Outer curve one way round, inner curve the other (angles stepping
    // backwards), so that nonzero leaves the inside of the ring empty.
    for (const double side : {half, -half}) {
        const double turn = side > 0 ? stepSin : -stepSin;
        double c = 1.0, s = 0.0;
        for (int i = 0; i < chords; ++i) {
            // The outward normal at (rx cos, ry sin) is along (ry cos, rx sin).
            const double nx = ry * c, ny = rx * s, scale = side / std::sqrt(nx * nx + ny * ny);
            const Vec p = Shift(cx + rx * c + nx * scale, cy + ry * s + ny * scale);
            if (i == 0) {
                path->MoveTo(p);
            } else {
                path->LineTo(p);
            }
            const double next = c * stepCos - s * turn;
            s = s * stepCos + c * turn;
            c = next;
        }
    }
    return true;
}

namespace {

// The polygon's corners with repeated points dropped, a last one equal to
// the first included.
std::vector<Vec> DistinctCorners(const Point* points, int count) {
    std::vector<Vec> v;
    v.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Vec p{double(points[i].X), double(points[i].Y)};
        if (v.empty() || p.X != v.back().X || p.Y != v.back().Y) v.push_back(p);
    }
    while (v.size() > 1 && v.back().X == v.front().X && v.back().Y == v.front().Y) v.pop_back();
    return v;
}

// 1 for a simple convex polygon whose corners run with positive area, -1 for
// one that runs the other way, 0 for any other: every turn the same way, one
// turn in all.
int ConvexOrientation(const std::vector<Vec>& v) {
    const size_t n = v.size();
    double area = 0.0, turning = 0.0;
    int sign = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec a = v[i], b = v[(i + 1) % n], c = v[(i + 2) % n];
        const Vec e1{b.X - a.X, b.Y - a.Y}, e2{c.X - b.X, c.Y - b.Y};
        const double cross = Cross(e1, e2);
        if (cross == 0.0) return 0;  // a straight or reversing corner
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return 0;
        sign = s;
        turning += std::atan2(cross, Dot(e1, e2));
        area += Cross(a, b);
    }
    if (std::fabs(std::fabs(turning) - 2.0 * kPi) > 1e-6) return 0;  // a star winds more
    return area > 0 ? 1 : -1;
}

// Outward unit normal of each edge i (from v[i] to v[i+1]).
std::vector<Vec> OutwardNormals(const std::vector<Vec>& v, int orientation) {
    const size_t n = v.size();
    std::vector<Vec> normal(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec a = v[i], b = v[(i + 1) % n];
        const double dx = b.X - a.X, dy = b.Y - a.Y, len = std::sqrt(dx * dx + dy * dy);
        normal[i] = {orientation * dy / len, -orientation * dx / len};
    }
    return normal;
}

// Each corner moves along the sum of its two normals, as far as puts both
// offset edges at half the pen's width: the miter, per unit of half width.
// False where a corner is past the miter limit, or reaches further than the
// rasteriser's fixed point leaves room for.
bool Miters(const std::vector<Vec>& normal, double half, double miterLimit,
            std::vector<Vec>* miter) {
    const size_t n = normal.size();
    miter->resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec n1 = normal[(i + n - 1) % n], n2 = normal[i];
        const double d = 1.0 + Dot(n1, n2);
        if (d <= 0.0) return false;
        const Vec m{(n1.X + n2.X) / d, (n1.Y + n2.Y) / d};
        if (Dot(m, m) > miterLimit * miterLimit) return false;  // Cairo would bevel here
        if (half * half * Dot(m, m) > kMaxReach * kMaxReach) return false;
        (*miter)[i] = m;
    }
    return true;
}

// The inner polygon must keep every edge's direction, or the pen fills it.
bool InsideStaysOpen(const std::vector<Vec>& v, const std::vector<Vec>& miter, double half) {
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const Vec inner{(v[j].X - half * miter[j].X) - (v[i].X - half * miter[i].X),
                        (v[j].Y - half * miter[j].Y) - (v[i].Y - half * miter[i].Y)};
        if (Dot(inner, {v[j].X - v[i].X, v[j].Y - v[i].Y}) <= 0.0) return false;
    }
    return true;
}

// The corners moved by offset along their miters, as one closed figure, in
// the corners' order or the other way round.
void AddOffsetPolygon(const std::vector<Vec>& v, const std::vector<Vec>& miter, double offset,
                      bool reversed, raster::Path* path) {
    const size_t n = v.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = reversed ? (n - k) % n : k;
        const Vec p = Shift(v[i].X + offset * miter[i].X, v[i].Y + offset * miter[i].Y);
        if (k == 0) {
            path->MoveTo(p);
        } else {
            path->LineTo(p);
        }
    }
}

}  // namespace

bool ConvexPolygonStroke(const Point* points, int count, double width, double miterLimit,
                         raster::Path* path) {
    if (width > kMaxWidth) return false;
    const std::vector<Vec> v = DistinctCorners(points, count);
    if (v.size() < 3) return false;
    const int orientation = ConvexOrientation(v);
    if (orientation == 0) return false;
    const double half = width * 0.5;
    std::vector<Vec> miter;
    if (!Miters(OutwardNormals(v, orientation), half, miterLimit, &miter)) return false;
    if (!InsideStaysOpen(v, miter, half)) return false;
    // Outer polygon one way round, inner the other, so that nonzero leaves
    // the inside of the ring empty.
    AddOffsetPolygon(v, miter, half, false, path);
    AddOffsetPolygon(v, miter, -half, true, path);
    return true;
}

void Polygon(const Point* points, int count, raster::Path* path) {
    for (int i = 0; i < count; ++i) {
        const Vec p = Shift(points[i].X, points[i].Y);
        if (i == 0) {
            path->MoveTo(p);
        } else {
            path->LineTo(p);
        }
    }
}

namespace {

int64_t Orientation(const Point& a, const Point& b, const Point& c) {
    const int64_t v =
        (int64_t(b.X) - a.X) * (int64_t(c.Y) - a.Y) - (int64_t(b.Y) - a.Y) * (int64_t(c.X) - a.X);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

bool Within(const Point& a, const Point& b, const Point& p) {  // p on line ab: between them?
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
}

// Segments ab and cd share at least one point (exact, in integers).
bool Meet(const Point& a, const Point& b, const Point& c, const Point& d) {
    const int64_t o1 = Orientation(a, b, c), o2 = Orientation(a, b, d);
    const int64_t o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
    if (o1 != o2 && o3 != o4 && o1 != 0 && o2 != 0 && o3 != 0 && o4 != 0) return true;
    return (o1 == 0 && Within(a, b, c)) || (o2 == 0 && Within(a, b, d)) ||
           (o3 == 0 && Within(c, d, a)) || (o4 == 0 && Within(c, d, b));
}

}  // namespace

bool IsSimplePolygon(const Point* points, int count) {
    constexpr int kMaxPoints = 64;  // the check is quadratic
    if (count < 3 || count > kMaxPoints) return false;
    Point v[kMaxPoints];
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (n == 0 || !points[i].Equals(v[n - 1])) v[n++] = points[i];
    while (n > 1 && v[n - 1].Equals(v[0])) --n;
    if (n < 3) return false;
    for (int i = 0; i < n; ++i) {
        const Point& a = v[i];
        const Point& b = v[(i + 1) % n];
        // The next edge may only share its first point, not fold back.
        const Point& c = v[(i + 2) % n];
        if (Orientation(a, b, c) == 0 && (int64_t(b.X) - a.X) * (int64_t(c.X) - b.X) +
                                                 (int64_t(b.Y) - a.Y) * (int64_t(c.Y) - b.Y) <
                                             0)
            return false;
        for (int j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours across the closing edge
            if (Meet(a, b, v[j], v[(j + 1) % n])) return false;
        }
    }
    return true;
}

}  // namespace outline
}  // namespace Gdiplus
