#include "gdi_objects.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace win32 {
namespace {

// All GDI handles live here. Only the program's one thread calls GDI.
std::unordered_set<const void*>& Table() {
    static std::unordered_set<const void*> table;
    return table;
}

}  // namespace

void RegisterObject(GdiObject* object) {
    Table().insert(object);
}

void UnregisterObject(GdiObject* object) {
    Table().erase(object);
}

GdiObject* LookupObject(const void* handle) {
    if (handle == nullptr) return nullptr;
    auto& table = Table();
    if (table.find(handle) == table.end()) return nullptr;
    return static_cast<GdiObject*>(const_cast<void*>(handle));
}

Bitmap::~Bitmap() {
    ReleasePixels(Block);
}

DeviceContext::DeviceContext(DWORD type) : GdiObject(type) {}

DeviceContext::~DeviceContext() {
    if (SelectedBitmap != nullptr && SelectedBitmap->SelectedInto == this)
        SelectedBitmap->SelectedInto = nullptr;
}

bool ClipBlit(int& x, int& y, int& cx, int& cy, int& sx, int& sy, int sw, int sh, int dw, int dh,
              const RECT* clip) {
    if (cx <= 0 || cy <= 0) return false;
    // Work in 64 bits: callers pass anything, and x + cx must not overflow.
    int64_t left = x, top = y, right = int64_t{x} + cx, bottom = int64_t{y} + cy;
    int64_t srcLeft = sx, srcTop = sy;
    auto clipTo = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
        if (left < l) {
            srcLeft += l - left;
            left = l;
        }
        if (top < t) {
            srcTop += t - top;
            top = t;
        }
        right = std::min(right, r);
        bottom = std::min(bottom, b);
    };
    clipTo(0, 0, dw, dh);
    if (clip != nullptr) clipTo(clip->left, clip->top, clip->right, clip->bottom);
    // The source rectangle, mapped back onto the destination.
    const int64_t dxs = left - srcLeft, dys = top - srcTop;
    clipTo(dxs, dys, dxs + sw, dys + sh);
    if (left >= right || top >= bottom) return false;
    x = static_cast<int>(left);
    y = static_cast<int>(top);
    cx = static_cast<int>(right - left);
    cy = static_cast<int>(bottom - top);
    sx = static_cast<int>(srcLeft);
    sy = static_cast<int>(srcTop);
    return true;
}

}  // namespace win32
