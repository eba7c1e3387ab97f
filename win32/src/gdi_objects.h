// The layer's GDI object model: every HDC, HBITMAP and HBRUSH handed out is a
// pointer to one of these, registered in a table so a stale or made-up handle
// is refused (as Win32 refuses it) instead of being dereferenced.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "pixel_memory.h"

namespace win32 {

struct GdiObject {
    explicit GdiObject(DWORD type) : Type(type) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    const DWORD Type;    // OBJ_* value
    bool Stock = false;  // stock objects are never freed
};

// Handle table: Register on creation, Unregister before deletion.
void RegisterObject(GdiObject* object);
void UnregisterObject(GdiObject* object);
GdiObject* LookupObject(const void* handle);

template <class T>
T* Lookup(const void* handle) {
    return dynamic_cast<T*>(LookupObject(handle));
}

template <class Handle>
Handle ToHandle(GdiObject* object) {
    return reinterpret_cast<Handle>(object);
}

struct Brush : GdiObject {
    Brush(COLORREF color, bool hollow) : GdiObject(OBJ_BRUSH), Color(color), Hollow(hollow) {}
    COLORREF Color;
    bool Hollow;
};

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
    DeviceContext* SelectedInto = nullptr;

    // Address of image row y (0 = top), honouring the row order.
    uint32_t* Row(LONG y) const {
        const LONG memoryRow = TopDown ? y : Height - 1 - y;
        return reinterpret_cast<uint32_t*>(Bits + static_cast<size_t>(memoryRow) * Stride);
    }
};

// A device context: a memory DC draws into its selected bitmap; a window DC
// (provided by the window side of the layer) draws into a window.
struct DeviceContext : GdiObject {
    explicit DeviceContext(DWORD type);
    ~DeviceContext() override;

    Bitmap* SelectedBitmap = nullptr;
    Brush* SelectedBrush = nullptr;

    // Fills rect (already normalised, in logical = device coordinates).
    virtual int Fill(const RECT& rect, COLORREF color) = 0;
    // Copies cx x cy pixels of source, from (sx, sy), to (x, y) of this DC.
    virtual BOOL CopyFrom(int x, int y, int cx, int cy, const Bitmap& source, int sx, int sy) = 0;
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
