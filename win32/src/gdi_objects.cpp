#include "gdi_objects.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace win32 {
namespace {

// A handle holds a slot's index in its low half and the slot's generation in
// its high half. A slot's generation goes up each time its object dies, so an
// old handle to it no longer matches; a slot whose generation has run out is
// never used again. Generations start at 1, so no handle is null or as small
// as the (HBRUSH)(COLOR_x + 1) values FillRect takes.
constexpr unsigned kIndexBits = sizeof(uintptr_t) * 4;
constexpr uintptr_t kIndexMask = (uintptr_t{1} << kIndexBits) - 1;
constexpr uintptr_t kLastGeneration = ~uintptr_t{0} >> kIndexBits;

struct Slot {
    GdiObject* Object = nullptr;
    uintptr_t Generation = 1;
};

// Only the program's one thread calls GDI.
struct HandleTable {
    std::vector<Slot> Slots;
    std::vector<uintptr_t> FreeSlots;  // indices of empty slots that may be used again
};

// Never destroyed: objects may die in static destructors after it would be.
HandleTable& Table() {
    static HandleTable* table = new HandleTable;
    return *table;
}

}  // namespace

GdiObject::~GdiObject() {
    if (Handle != 0) UnregisterObject(this);
}

bool RegisterObject(GdiObject* object) {
    HandleTable& table = Table();
    uintptr_t index;
    if (!table.FreeSlots.empty()) {
        index = table.FreeSlots.back();
        table.FreeSlots.pop_back();
    } else if (table.Slots.size() <= kIndexMask) {
        index = table.Slots.size();
        // Room for every slot to be freed, had now: unregistering (in a
        // destructor) must not allocate.
        table.FreeSlots.reserve(index + 1);
        table.Slots.emplace_back();
    } else {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    Slot& slot = table.Slots[index];
    slot.Object = object;
    object->Handle = (slot.Generation << kIndexBits) | index;
    return true;
}

void UnregisterObject(GdiObject* object) {
    if (LookupObject(reinterpret_cast<const void*>(object->Handle)) != object) return;
    HandleTable& table = Table();
    const uintptr_t index = object->Handle & kIndexMask;
    Slot& slot = table.Slots[index];
    slot.Object = nullptr;
    if (slot.Generation < kLastGeneration) {
        ++slot.Generation;
        table.FreeSlots.push_back(index);
    }
    object->Handle = 0;
}

GdiObject* LookupObject(const void* handle) {
    const auto value = reinterpret_cast<uintptr_t>(handle);
    const HandleTable& table = Table();
    const uintptr_t index = value & kIndexMask;
    if (index >= table.Slots.size()) return nullptr;
    const Slot& slot = table.Slots[index];
    return slot.Generation == value >> kIndexBits ? slot.Object : nullptr;
}

Bitmap::~Bitmap() {
    ReleasePixels(Block);
}

DeviceContext::DeviceContext(DWORD type) : GdiObject(type) {
    Select(StockBrush(WHITE_BRUSH));
}

DeviceContext::~DeviceContext() {
    if (SelectedBitmap != nullptr) --SelectedBitmap->Selections;
    --SelectedBrush->Selections;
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
