// The layer's GDI object model. Every HDC, HBITMAP and HBRUSH handed out names
// a slot of one table and the slot's generation, so a made-up handle, or one
// whose object has died, is refused (as Win32 refuses it) even when a new
// object now lives where the old one did.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "pixel_memory.h"

namespace win32 {

struct GdiObject {
    explicit GdiObject(DWORD type) : Type(type) {}
    virtual ~GdiObject();  // unregisters the object if it still is
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    const DWORD Type;    // OBJ_* value
    bool Stock = false;  // stock objects are never freed
    // DCs the object is selected into: DeleteObject refuses it meanwhile.
    int Selections = 0;
    uintptr_t Handle = 0;  // 0 until registered
};

// Handle table: Register on creation (false when the table is full, with the
// last error set), Unregister before deletion. A handle is never given to
// another object while the process lives.
bool RegisterObject(GdiObject* object);
void UnregisterObject(GdiObject* object);
GdiObject* LookupObject(const void* handle);

// A new object of type T, registered; null when the table is full (last
// error set). Throws std::bad_alloc, leaving nothing behind, when memory for
// either cannot be had.
template <class T, class... Args>
T* NewObject(Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    if (!RegisterObject(object.get())) return nullptr;
    return object.release();
}

template <class T>
T* Lookup(const void* handle) {
    return dynamic_cast<T*>(LookupObject(handle));
}

template <class Handle>
Handle ToHandle(const GdiObject* object) {
    return object == nullptr ? nullptr : reinterpret_cast<Handle>(object->Handle);
}

struct Brush : GdiObject {
    Brush(COLORREF color, bool hollow) : GdiObject(OBJ_BRUSH), Color(color), Hollow(hollow) {}
    COLORREF Color;
    bool Hollow;
};

// WHITE_BRUSH and the other stock brushes, or null for an unknown index.
Brush* StockBrush(int index);

struct DeviceContext;

// A 32-bit bitmap (B, G, R, unused per pixel). Rows are Stride bytes apart in
// memory; a bottom-up DIB keeps its last row first, as on Win32.
struct Bitmap : GdiObject {
    Bitmap() : GdiObject(OBJ_BITMAP) {}
    ~Bitmap() override;

    LONG Width = 0;
    LONG Height = 0;
    LONG Stride = 0;
    bool TopDown = true;
    bool IsDib = false;
    uint8_t* Bits = nullptr;  // first row in memory
    size_t Bytes = 0;
    PixelBlock* Block = nullptr;  // where Bits live (null for stock bitmaps)

    // Address of image row y (0 = top), honouring the row order.
    uint32_t* Row(LONG y) const {
        const LONG memoryRow = TopDown ? y : Height - 1 - y;
        return reinterpret_cast<uint32_t*>(Bits + static_cast<size_t>(memoryRow) * Stride);
    }
};

// A device context: a memory DC draws into its selected bitmap; a window DC
// (provided by the window side of the layer) draws into a window. Every DC
// starts with the white stock brush; it lets go of what it holds when it dies.
struct DeviceContext : GdiObject {
    explicit DeviceContext(DWORD type);
    ~DeviceContext() override;

    // Puts object (not null) into the DC in place of the one of its kind, and
    // returns that one.
    Bitmap* Select(Bitmap* bitmap) { return Exchange(SelectedBitmap, bitmap); }
    Brush* Select(Brush* brush) { return Exchange(SelectedBrush, brush); }

    Bitmap* SelectedBitmap = nullptr;
    Brush* SelectedBrush = nullptr;

    // Fills rect (already normalised, in logical = device coordinates).
    virtual int Fill(const RECT& rect, COLORREF color) = 0;
    // Copies cx x cy pixels of source, from (sx, sy), to (x, y) of this DC.
    virtual BOOL CopyFrom(int x, int y, int cx, int cy, const Bitmap& source, int sx, int sy) = 0;

private:
    template <class T>
    static T* Exchange(T*& slot, T* object) {
        ++object->Selections;
        T* previous = slot;
        if (previous != nullptr) --previous->Selections;
        slot = object;
        return previous;
    }
};

struct MemoryDc : DeviceContext {
    MemoryDc();
    int Fill(const RECT& rect, COLORREF color) override;
    BOOL CopyFrom(int x, int y, int cx, int cy, const Bitmap& source, int sx, int sy) override;
};

// 0x00RRGGBB as stored in a 32-bit BI_RGB pixel.
inline uint32_t PixelFromColorRef(COLORREF color) {
    return (static_cast<uint32_t>(GetRValue(color)) << 16) |
           (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

// Clips the copy of a cx x cy block from (sx, sy) of a source of size
// (sw, sh) to (x, y) of a destination of size (dw, dh), and to clip when given.
// Returns false when nothing is left.
bool ClipBlit(int& x, int& y, int& cx, int& cy, int& sx, int& sy, int sw, int sh, int dw, int dh,
              const RECT* clip);

}  // namespace win32
