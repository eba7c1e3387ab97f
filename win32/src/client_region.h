// A set of pixels in client coordinates, kept as disjoint rectangles: the
// update regions of windows and the clips of their DCs. Windows have few
// pieces of region at a time (an exposure, an invalidation), so a plain list
// serves.
#pragma once

#include <windows.h>

#include <vector>

namespace win32 {

class ClientRegion {
public:
    ClientRegion() = default;
    explicit ClientRegion(const RECT& rect) { Add(rect); }

    bool Empty() const { return rects_.empty(); }
    // The smallest rectangle holding the region; all zero when it is empty.
    RECT Bounds() const;
    // Disjoint, in no particular order.
    const std::vector<RECT>& Rects() const { return rects_; }

    void Add(const RECT& rect);
    void Subtract(const RECT& rect);
    void Intersect(const RECT& rect);
    void Clear() { rects_.clear(); }

private:
    std::vector<RECT> rects_;
};

}  // namespace win32
