#include "client_region.h"

#include <algorithm>

namespace win32 {
namespace {

// Appends to `out` what is left of `rect` once `cut` is taken away: up to
// four rectangles, the bands above and below, then the pieces beside.
void AppendDifference(const RECT& rect, const RECT& cut, std::vector<RECT>& out) {
    RECT common;
    if (!IntersectRect(&common, &rect, &cut)) {
        out.push_back(rect);
        return;
    }
    if (rect.top < common.top) out.push_back(RECT{rect.left, rect.top, rect.right, common.top});
    if (common.bottom < rect.bottom)
        out.push_back(RECT{rect.left, common.bottom, rect.right, rect.bottom});
    if (rect.left < common.left)
        out.push_back(RECT{rect.left, common.top, common.left, common.bottom});
    if (common.right < rect.right)
        out.push_back(RECT{common.right, common.top, rect.right, common.bottom});
}

}  // namespace

RECT ClientRegion::Bounds() const {
    if (rects_.empty()) return RECT{0, 0, 0, 0};
    RECT bounds = rects_.front();
    for (const RECT& rect : rects_) {
        bounds.left = std::min(bounds.left, rect.left);
        bounds.top = std::min(bounds.top, rect.top);
        bounds.right = std::max(bounds.right, rect.right);
        bounds.bottom = std::max(bounds.bottom, rect.bottom);
    }
    return bounds;
}

void ClientRegion::Add(const RECT& rect) {
    if (IsRectEmpty(&rect)) return;
    // Only what the region does not hold yet is added, so the pieces stay disjoint.
    std::vector<RECT> added{rect};
    for (const RECT& held : rects_) {
        std::vector<RECT> left;
        for (const RECT& piece : added) AppendDifference(piece, held, left);
        added.swap(left);
        if (added.empty()) return;
    }
    rects_.insert(rects_.end(), added.begin(), added.end());
}

void ClientRegion::Subtract(const RECT& rect) {
    if (IsRectEmpty(&rect)) return;
    std::vector<RECT> left;
    for (const RECT& held : rects_) AppendDifference(held, rect, left);
    rects_.swap(left);
}

void ClientRegion::Intersect(const RECT& rect) {
    std::vector<RECT> inside;
    for (const RECT& held : rects_) {
        RECT common;
        if (IntersectRect(&common, &held, &rect)) inside.push_back(common);
    }
    rects_.swap(inside);
}

}  // namespace win32
