#include "raster.h"

#include <algorithm>
#include <cmath>

#include "blend.h"

namespace Gdiplus {
namespace raster {
namespace {

using blend::BlendOne;
using blend::Fill;
using blend::MulUn8x4;
using blend::Over;
using blend::OverRun;

// Coordinates inside the rasteriser are 24.8 fixed point.
constexpr int kShift = 8;
constexpr int32_t kOne = 1 << kShift;  // one pixel
constexpr int32_t kMask = kOne - 1;

// Rounding to the nearest integer, halves up, for either sign (std::lround
// and std::floor are library calls on baseline x86-64).
inline int64_t Round(double v) {
    const double t = v + 0.5;
    int64_t i = static_cast<int64_t>(t);
    if (static_cast<double>(i) > t) --i;
    return i;
}

// Coordinates stay within 2^23 pixels, so 24.8 fits 32 bits: the flat API
// refuses points beyond 2^22 (flat.cpp), and the outline builders decline a
// pen or miter that would reach more than 2^21 further (outline.cpp).
inline int32_t ToFixed(double v) {
    return static_cast<int32_t>(Round(v * kOne));
}

// The 8-bit premultiplied colour pixman makes of Cairo's source colour
// (Cairo keeps 16 bits per channel, rounded; pixman keeps their top 8).
uint32_t Premultiply(uint32_t argb) {
    const double alpha = (argb >> 24) / 255.0;
    auto channel = [&](int shift) {
        const double value = ((argb >> shift) & 0xFF) / 255.0 * alpha;
        return (static_cast<uint32_t>(value * 65535.0 + 0.5) >> 8) << shift;
    };
    return ((argb >> 24) << 24) | channel(16) | channel(8) | channel(0);
}

// Blends one colour through coverage values into the pixels.
class Blender {
public:
    Blender(uint32_t argb, const PixelTarget& target)
        : source_(Premultiply(argb)), target_(target) {}

    void Span(int y, int x, int length, uint32_t coverage) {
        if (coverage == 0 || length <= 0) return;
        uint32_t* pixel = target_.Row(y) + x;
        uint32_t* const end = pixel + length;
        const uint32_t s = coverage == 255 ? source_ : MulUn8x4(source_, coverage);
        const uint32_t inverse = 255 - (s >> 24);
        if (inverse == 0) {
            Fill(s, pixel, end);
            return;
        }
        pixel = OverRun(s, inverse, pixel, end);
        for (; pixel < end; ++pixel) *pixel = Over(s, inverse, *pixel);
    }

    // No tests on the coverage: 0 leaves the pixel as it was and 255 gives
    // the whole source, and a boundary pixel's coverage is too irregular for
    // a branch on it to be predicted.
    void Pixel(int y, int x, uint32_t coverage) {
        uint32_t* pixel = target_.Row(y) + x;
        *pixel = BlendOne(source_, coverage, *pixel);
    }

    void Values(int y, int x, int length, const uint8_t* coverage) {
        uint32_t* pixel = target_.Row(y) + x;
        for (int i = 0; i < length; ++i) pixel[i] = BlendOne(source_, coverage[i], pixel[i]);
    }

private:
    const uint32_t source_;
    const PixelTarget& target_;
};

// Appends runs to a mask, joining neighbouring single-coverage pixels.
class MaskWriter {
public:
    explicit MaskWriter(Mask* mask) : mask_(mask) {}

    void Pixel(int y, int x, uint32_t coverage) {
        if (coverage == 0) return;
        std::vector<Run>& runs = mask_->Runs;
        if (!runs.empty()) {
            Run& last = runs.back();
            if (last.Coverage < 0 && last.Y == y && last.X + last.Length == x) {
                mask_->Values.push_back(static_cast<uint8_t>(coverage));
                ++last.Length;
                return;
            }
        }
        Add(y, x, 1, -1, static_cast<uint32_t>(mask_->Values.size()));
        mask_->Values.push_back(static_cast<uint8_t>(coverage));
    }

    void Span(int y, int x, int length, uint32_t coverage) {
        if (coverage == 0 || length <= 0) return;
        Add(y, x, length, static_cast<int32_t>(coverage), 0);
    }

private:
    // Field by field, not a whole Run built and copied in (bench/README.md,
    // the fast path's choices).
    void Add(int y, int x, int length, int32_t coverage, uint32_t offset) {
        Run& run = mask_->Runs.emplace_back();
        run.Y = y;
        run.X = x;
        run.Length = length;
        run.Coverage = coverage;
        run.Offset = offset;
    }

    Mask* mask_;
};

// 8-bit coverage of a winding value scaled by 2 * 256 * 256 per unit, under
// the fill rule; 255 is exactly one unit.
inline uint32_t Coverage(int64_t raw, FillRule rule) {
    constexpr uint64_t kUnit = uint64_t{2} * kOne * kOne;
    uint64_t v = static_cast<uint64_t>(raw < 0 ? -raw : raw);
    if (rule == FillRule::EvenOdd) {
        v &= 2 * kUnit - 1;  // the period of even-odd is two units
        if (v > kUnit) v = 2 * kUnit - v;
    } else if (v > kUnit) {
        v = kUnit;
    }
    return static_cast<uint32_t>((v * 255 + kUnit / 2) >> (2 * kShift + 1));  // / kUnit
}

}  // namespace

namespace {

// Where an edge's cells go: a local object, whose members the compiler can
// keep in registers, not the rasteriser's own members (bench/README.md, the
// fast path's choices). Cells of one pixel are not merged here; the sweep
// adds up cells with the same x.
struct CellOut {
    Rasterizer::Cell* Next;

    void Add(int32_t x, int32_t y, int32_t cover, int32_t area) {
        Rasterizer::Cell* cell = Next++;
        cell->X = x;
        cell->Y = y;
        cell->Cover = cover;
        cell->Area = area;
    }
};

// Heights inside a row piece are never negative, where adding a half and
// truncating is rounding; large ones only stand for "past the piece's end".
inline int32_t RoundHeight(double v) {
    return v < 1e9 ? static_cast<int32_t>(v + 0.5) : 1 << 30;
}

// Cells left of the surface go to this column: they count towards the
// winding of every pixel to their right and show nowhere themselves.
constexpr int32_t kLeftOfSurface = -1;

// An edge piece inside one row, from (x1, y1) to (x2, y2), y1 < y2 measured
// from the row's top (0 .. 256): one cell per pixel it passes through, those
// left of the surface folded into one and those right of it dropped. dydx is
// the edge's height per unit of x; the height where it leaves each pixel
// comes from it by one multiply-add, not a division, and the shares still
// add up to the piece's height exactly.
inline void AddRowPiece(CellOut& out, int32_t row, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        int32_t sign, double dydx, int32_t width) {
    const int32_t height = y2 - y1;
    if (height == 0) return;
    // A piece going left is walked as its mirror image, rightwards: each
    // pixel gets the same share of height and the same x offsets, and the
    // cells come out in x order, which spares most of the sweep's sort.
    if (x2 < x1) std::swap(x1, x2);
    const int32_t ex1 = x1 >> kShift, ex2 = x2 >> kShift;  // floor, either sign
    if (ex1 >= width) return;  // wholly right of the surface: shows nowhere
    if (ex2 < 0) {             // wholly left: all of it counts, nothing shows
        out.Add(kLeftOfSurface, row, sign * height, 0);
        return;
    }
    const int32_t fx1 = x1 & kMask, fx2 = x2 & kMask;
    if (ex1 == ex2) {
        out.Add(ex1, row, sign * height, sign * (fx1 + fx2) * height);
        return;
    }
    const double across = kOne * dydx;  // height per whole pixel
    int32_t at;                         // height reached so far
    int32_t ex;                         // the pixel it enters next
    if (ex1 < 0) {
        // Straight to the surface's left side; what lies before it counts.
        at = std::min(y2, RoundHeight(y1 + (0.0 - x1) * dydx));
        out.Add(kLeftOfSurface, row, sign * (at - y1), 0);
        ex = 0;
    } else {
        at = std::min(y2, RoundHeight(y1 + (kOne - fx1) * dydx));
        out.Add(ex1, row, sign * (at - y1), sign * (fx1 + kOne) * (at - y1));
        ex = ex1 + 1;
    }
    double reach = y1 + (double(ex + 1) * kOne - x1) * dydx;  // where it leaves pixel ex
    const int32_t last = std::min(ex2, width);
    for (; ex < last; ++ex, reach += across) {
        const int32_t next = std::min(y2, RoundHeight(reach));
        out.Add(ex, row, sign * (next - at), sign * kOne * (next - at));
        at = next;
    }
    if (ex2 < width) out.Add(ex2, row, sign * (y2 - at), sign * fx2 * (y2 - at));
}

}  // namespace

// Adds an edge's cells. The edge keeps its own end points in fixed point and
// every row's share of it is worked out from them alone, whatever the surface
// cuts off: the pixels a surface shows come out the same as those of a larger
// one (the program's bitmap is the window's size, and a smaller window shows
// a crop of the same picture). Rows outside the surface are skipped, not
// walked, so an edge millions of pixels long costs only its visible part.
void Rasterizer::AddEdge(double x0, double y0, double x1, double y1) {
    int32_t fx0 = ToFixed(x0), fy0 = ToFixed(y0), fx1 = ToFixed(x1), fy1 = ToFixed(y1);
    if (fy0 == fy1) return;  // a horizontal edge covers nothing
    // Walk downwards; an upward edge counts negatively.
    int32_t sign = 1;
    if (fy0 > fy1) {
        std::swap(fx0, fx1);
        std::swap(fy0, fy1);
        sign = -1;
    }
    const int32_t firstRow = std::max(fy0 >> kShift, 0);
    const int32_t lastRow = std::min((fy1 - 1) >> kShift, height_ - 1);
    if (firstRow > lastRow) return;
    const int64_t rows = int64_t{lastRow} - firstRow + 1;
    const int64_t dx = int64_t{fx1} - fx0, dy = int64_t{fy1} - fy0;
    // At most one cell per row and per pixel crossed, plus one on each side
    // of the surface, and no row wider than the surface.
    const int64_t spanned =
        std::min<int64_t>((dx < 0 ? -dx : dx) / kOne + 2 * rows, rows * (width_ + 3));
    const size_t most = static_cast<size_t>(spanned) + 8;
    if (cells_.size() - cellCount_ < most)
        cells_.resize(std::max(cells_.size() * 2, cellCount_ + most));
    CellOut out{cells_.data() + cellCount_};

    if (dx == 0) {  // vertical: one cell per row
        const int32_t ex = fx0 >> kShift;
        if (ex < width_) {
            const int32_t column = ex < 0 ? kLeftOfSurface : ex;
            const int32_t twoFx = ex < 0 ? 0 : 2 * (fx0 & kMask);
            for (int32_t row = firstRow; row <= lastRow; ++row) {
                const int32_t top = std::max(fy0, row << kShift),
                              bottom = std::min(fy1, (row + 1) << kShift);
                out.Add(column, row, sign * (bottom - top), sign * twoFx * (bottom - top));
            }
        }
    } else {
        const double dydx = double(dy) / std::fabs(double(dx));
        const double slope = double(dx) / double(dy);
        // The edge's x at a height inside it, from its own end points. The
        // offset from fx0 has the sign of dx throughout, so it is rounded as
        // a magnitude; it cannot round past either end point.
        const double run = dx > 0 ? slope : -slope;
        const int32_t direction = dx > 0 ? 1 : -1;
        auto xInside = [&](int32_t y) {  // 64 bits: offsets can pass 2^31
            const int64_t offset = static_cast<int64_t>((double(y) - fy0) * run + 0.5);
            return static_cast<int32_t>(fx0 + direction * offset);
        };
        int32_t top = std::max(fy0, firstRow << kShift);
        int32_t xTop = top == fy0 ? fx0 : xInside(top);
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            const int32_t rowTop = row << kShift, rowBottom = rowTop + kOne;
            const int32_t bottom = rowBottom >= fy1 ? fy1 : rowBottom;
            const int32_t xBottom = rowBottom >= fy1 ? fx1 : xInside(rowBottom);
            AddRowPiece(out, row, xTop, top - rowTop, xBottom, bottom - rowTop, sign, dydx, width_);
            top = bottom;
            xTop = xBottom;
        }
    }
    cellCount_ = static_cast<size_t>(out.Next - cells_.data());
}

bool Rasterizer::Build(const Path& path, int width, int height) {
    cellCount_ = 0;
    width_ = width;
    height_ = height;
    if (width <= 0 || height <= 0) return false;

    const size_t contours = path.Starts.size();
    for (size_t c = 0; c < contours; ++c) {
        const size_t begin = path.Starts[c];
        const size_t end = c + 1 < contours ? path.Starts[c + 1] : path.Points.size();
        if (end - begin < 2) continue;
        for (size_t i = begin; i < end; ++i) {
            const Vec& a = path.Points[i];
            const Vec& b = path.Points[i + 1 < end ? i + 1 : begin];  // closed
            AddEdge(a.X, a.Y, b.X, b.Y);
        }
    }
    if (cellCount_ == 0) return false;
    const Cell* const cells = cells_.data();
    const Cell* const cellsEnd = cells + cellCount_;

    // Group the cells by row: a counting sort over the rows touched.
    int minRow = cells[0].Y, maxRow = cells[0].Y;
    for (const Cell* cell = cells; cell < cellsEnd; ++cell) {
        minRow = std::min(minRow, cell->Y);
        maxRow = std::max(maxRow, cell->Y);
    }
    const size_t rows = static_cast<size_t>(maxRow - minRow) + 1;
    rowStart_.assign(rows + 1, 0);
    for (const Cell* cell = cells; cell < cellsEnd; ++cell) ++rowStart_[cell->Y - minRow + 1];
    for (size_t r = 0; r < rows; ++r) rowStart_[r + 1] += rowStart_[r];
    if (sorted_.size() < cellCount_) sorted_.resize(cellCount_);
    // Place the cells, advancing each row's start; then shift the starts back.
    for (const Cell* cell = cells; cell < cellsEnd; ++cell)
        sorted_[rowStart_[cell->Y - minRow]++] = *cell;
    for (size_t r = rows; r > 0; --r) rowStart_[r] = rowStart_[r - 1];
    rowStart_[0] = 0;
    minRow_ = minRow;
    return true;
}

template <class Sink>
void Rasterizer::Sweep(FillRule rule, Sink& sink) {
    const size_t rows = rowStart_.size() - 1;
    for (size_t r = 0; r < rows; ++r) {
        Cell* first = sorted_.data() + rowStart_[r];
        Cell* last = sorted_.data() + rowStart_[r + 1];
        if (first == last) continue;
        const int y = minRow_ + static_cast<int>(r);
        // A row holds a few runs of cells, each already in x order.
        if (last - first <= 24) {
            for (Cell* i = first + 1; i < last; ++i) {
                const Cell moving = *i;
                Cell* j = i;
                for (; j > first && (j - 1)->X > moving.X; --j) *j = *(j - 1);
                *j = moving;
            }
        } else {
            std::sort(first, last, [](const Cell& a, const Cell& b) { return a.X < b.X; });
        }

        int64_t winding = 0;  // covers of the cells swept so far, 256 per unit
        int nextX = 0;        // first pixel not yet written
        for (Cell* cell = first; cell < last;) {
            const int x = cell->X;
            int64_t cover = 0, area = 0;
            for (; cell < last && cell->X == x; ++cell) {
                cover += cell->Cover;
                area += cell->Area;
            }
            if (x >= width_) break;
            if (x < 0) {  // left of the surface: winding only
                winding += cover;
                continue;
            }
            // The pixels between the previous cell and this one, then this one.
            if (x > nextX) sink.Span(y, nextX, x - nextX, Coverage(winding * (2 * kOne), rule));
            winding += cover;
            sink.Pixel(y, x, Coverage((winding * (2 * kOne)) - area, rule));
            nextX = x + 1;
        }
        if (nextX < width_)
            sink.Span(y, nextX, width_ - nextX, Coverage(winding * (2 * kOne), rule));
    }
}

void Rasterizer::RenderToMask(const Path& path, FillRule rule, int width, int height, Mask* mask) {
    mask->Clear();
    if (!Build(path, width, height)) return;
    MaskWriter writer(mask);
    Sweep(rule, writer);
}

void Rasterizer::RenderOnto(const Path& path, FillRule rule, const PixelTarget& target,
                            uint32_t argb) {
    if ((argb >> 24) == 0 || !Build(path, target.Width, target.Height)) return;
    Blender blender(argb, target);
    Sweep(rule, blender);
}

void Composite(const Mask& mask, uint32_t argb, const PixelTarget& target) {
    if ((argb >> 24) == 0) return;
    Blender blender(argb, target);
    for (const Run& run : mask.Runs) {
        if (run.Coverage >= 0) {
            blender.Span(run.Y, run.X, run.Length, static_cast<uint32_t>(run.Coverage));
        } else {
            blender.Values(run.Y, run.X, run.Length, mask.Values.data() + run.Offset);
        }
    }
}

}  // namespace raster
}  // namespace Gdiplus
