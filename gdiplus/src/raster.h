// The fast drawing path's rasteriser and compositor.
//
// It takes outlines our layer built itself (outline.h), computes exact-area
// coverage by sparse cells (only the pixels an edge passes through are
// visited; everything between two edges is one run of constant coverage), and
// blends runs straight into the DIB with pixman's own rounding, so the result
// matches Cairo's to within its anti-aliasing differences. What it costs
// beside Cairo's general path: chart_bench (bench/README.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Gdiplus {

// The pixels a Graphics draws into, as found through the public Win32 API.
// Top is the address of the top image row; Stride is negative for a
// bottom-up DIB, whose top row is the last one in memory.
struct PixelTarget {
    uint8_t* Top = nullptr;
    ptrdiff_t Stride = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const PixelTarget& o) const {
        return Top == o.Top && Stride == o.Stride && Width == o.Width && Height == o.Height;
    }
    bool operator!=(const PixelTarget& o) const { return !(*this == o); }
    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(Top + Stride * y); }
};

namespace raster {

struct Vec {
    double X, Y;
};

// Closed contours in pixel space: pixel (i, j) covers [i, i+1] x [j, j+1].
struct Path {
    std::vector<Vec> Points;
    std::vector<int> Starts;  // first point of each contour

    void Clear() {
        Points.clear();
        Starts.clear();
    }
    void MoveTo(Vec p) {
        Starts.push_back(static_cast<int>(Points.size()));
        Points.push_back(p);
    }
    void LineTo(Vec p) { Points.push_back(p); }
};

enum class FillRule { NonZero, EvenOdd };

// A shape's coverage: runs of pixels by row. A run's Coverage is its one
// 8-bit value, or -1 when each pixel has its own, kept in Values from
// Offset on.
struct Run {
    int32_t Y, X, Length;
    int32_t Coverage;
    uint32_t Offset;
};

struct Mask {
    std::vector<Run> Runs;
    std::vector<uint8_t> Values;

    void Clear() {
        Runs.clear();
        Values.clear();
    }
};

class Rasterizer {
public:
    // Coverage of path under rule, clipped to [0, width) x [0, height),
    // kept as a mask (for a shape drawn more than once).
    void RenderToMask(const Path& path, FillRule rule, int width, int height, Mask* mask);
    // The same coverage blended straight into target: colour (non-
    // premultiplied ARGB) source-over, without storing a mask.
    void RenderOnto(const Path& path, FillRule rule, const PixelTarget& target, uint32_t argb);

    // One edge piece in one pixel, in 24.8 fixed point: Cover is its signed
    // height (256 = one pixel), Area its height times the sum of its two x
    // offsets in the pixel. Pieces in the same pixel are added up (in 64
    // bits) by the sweep.
    struct Cell {
        int32_t X, Y;
        int32_t Cover, Area;
    };

private:
    // Builds and sorts the cells of path; false when there are none.
    bool Build(const Path& path, int width, int height);
    template <class Sink>
    void Sweep(FillRule rule, Sink& sink);
    void AddEdge(double x0, double y0, double x1, double y1);

    int width_ = 0, height_ = 0;
    std::vector<Cell> cells_;  // the first cellCount_ are in use
    size_t cellCount_ = 0;
    std::vector<Cell> sorted_;
    std::vector<uint32_t> rowStart_;
    int minRow_ = 0;
};

// Blends colour (non-premultiplied ARGB) source-over through mask into the
// pixels (B, G, R, unused), rounding as pixman does for Cairo.
void Composite(const Mask& mask, uint32_t argb, const PixelTarget& target);

}  // namespace raster
}  // namespace Gdiplus
