// The layer's native objects (what GpGraphics*, GpPen* and GpBrush* point to)
// and the library state they live under: start-up count, tokens, the lock
// every flat call holds, and the handle registry that lets a flat call refuse
// a null, stale or made-up handle without ever dereferencing it.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cairo.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "raster.h"

namespace Gdiplus {

enum class ObjectKind : uint8_t { Graphics, Pen, SolidFill };

// The coverage of the last polygon filled on a Graphics. Filling the same
// points again (the chart lays its translucent polygon five times) reuses it:
// each repeat costs its compositing only, not building and rasterising the
// outline again. Keyed by everything the coverage depends on: the points, the
// fill mode and the size of the surface it is clipped to (only the
// anti-aliased path makes and uses it).
struct FillCoverage {
    bool Valid = false;
    std::vector<Point> Points;
    FillMode Mode = FillModeAlternate;
    int Width = 0, Height = 0;
    raster::Mask Mask;
};

class GpGraphics {
public:
    explicit GpGraphics(HDC dc) : Dc(dc) {}
    ~GpGraphics();
    GpGraphics(const GpGraphics&) = delete;
    GpGraphics& operator=(const GpGraphics&) = delete;

    // Finds the DIB selected into the DC now (it may have changed since the
    // last call) and returns Win32Error when there is none to draw on.
    Status Bind();
    // A Cairo context over the bound pixels, with GDI+'s pen and pixel-centre
    // conventions set; recreated only when the pixels moved.
    cairo_t* Cairo();

    const HDC Dc;
    SmoothingMode Smoothing = SmoothingModeNone;
    PixelTarget Target;
    FillCoverage LastFill;

private:
    void ReleaseCairo();
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    PixelTarget cairoTarget_;
};

class GpPen {
public:
    GpPen(ARGB color, REAL width, Unit unit) : Color(color), Width(width), PenUnit(unit) {}
    ARGB Color;
    REAL Width;
    Unit PenUnit;
    // Width in device pixels: no world transform exists in this subset, and
    // GDI+ draws any pen narrower than one pixel one pixel wide.
    double DeviceWidth() const;
};

class GpBrush {
public:
    explicit GpBrush(ObjectKind kind) : Kind(kind) {}
    const ObjectKind Kind;
};

class GpSolidFill : public GpBrush {
public:
    explicit GpSolidFill(ARGB color) : GpBrush(ObjectKind::SolidFill), Color(color) {}
    ARGB Color;
};

namespace library {

// Every flat call holds this for its whole duration: pens, brushes and the
// library's state may be used from any thread, and a handle checked at the
// top of a call stays valid to its end. (A Graphics draws through GDI and so
// stays on GDI's one thread: flat.cpp.)
std::unique_lock<std::mutex> Lock();

bool Started();
Status Startup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void Shutdown(ULONG_PTR token);

void Register(const void* object, ObjectKind kind);
void Unregister(const void* object);
// True when handle is a live object of that kind; never dereferences it.
bool IsLive(const void* handle, ObjectKind kind);

// Working memory of the fast path, shared by every Graphics (a call holds the
// lock while it uses it). Kept for the process so that a paint, which makes a
// Graphics of its own, does not allocate and fault in its buffers again.
struct FastScratch {
    raster::Rasterizer Raster;
    raster::Path Path;
};
FastScratch& Scratch();

}  // namespace library
}  // namespace Gdiplus
