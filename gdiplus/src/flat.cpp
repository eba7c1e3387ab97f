// The GDI+ flat API: argument checks, status codes and object lifetimes.
// Drawing itself is in draw.cpp.
//
// Status choices where GDI+ leaves room (each also noted at its function):
// - Before GdiplusStartup and after the last GdiplusShutdown every call
//   returns GdiplusNotInitialized (GdipAlloc returns NULL) and draws nothing.
// - A handle that is null, already deleted, of another kind or made up is
//   InvalidParameter: handles are looked up in a registry, never dereferenced
//   first. The same holds for the Delete functions.
// - GdipCreateFromHDC on a DC whose bitmap is not a 32-bit BI_RGB DIB section
//   (so its pixels cannot be reached through GetObject) is NotImplemented:
//   this subset draws into DIB sections only. A handle that is no DC at all
//   is InvalidParameter. If at drawing time the DC has no such DIB any more
//   (deleted, or another bitmap selected), the call returns Win32Error.
// - Coordinates whose magnitude exceeds 2^22 are ValueOverflow. Cairo's
//   fixed point and our rasteriser's (24.8 in 32 bits) both hold 2^23; the
//   other half is left for the pen's reach beyond the points (outline.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "draw.h"
#include "objects.h"
#include "target.h"

namespace Gdiplus {
namespace {

constexpr double kMaxCoordinate = 4194304.0;  // 2^22

bool IsGraphics(const GpGraphics* g) {
    return library::IsLive(g, ObjectKind::Graphics);
}
bool IsPen(const GpPen* p) {
    return library::IsLive(p, ObjectKind::Pen);
}
bool IsSolidFill(const void* b) {
    return library::IsLive(b, ObjectKind::SolidFill);
}

bool ValidWidth(REAL width) {
    return std::isfinite(width) && width >= 0.0f;
}

// An enum argument as the integer the caller passed. A C caller may pass any
// value, and loading one outside an enum's range as that enum is undefined:
// the bits are copied out instead.
template <class Enum>
int Raw(const Enum& value) {
    static_assert(sizeof(Enum) == sizeof(int), "GDI+ enums are int-sized");
    int raw;
    std::memcpy(&raw, &value, sizeof raw);
    return raw;
}

bool ValidUnit(int unit) {
    return unit >= UnitWorld && unit <= UnitMillimeter;
}

bool InRange(double v) {
    return std::fabs(v) <= kMaxCoordinate;
}

bool InRange(const GpPoint* points, INT count) {
    for (INT i = 0; i < count; ++i)
        if (!InRange(points[i].X) || !InRange(points[i].Y)) return false;
    return true;
}

template <class T, class... Args>
T* Create(ObjectKind kind, Args&&... args) {
    T* object = new (std::nothrow) T(std::forward<Args>(args)...);
    if (object == nullptr) return nullptr;
    try {
        library::Register(object, kind);
    } catch (const std::bad_alloc&) {
        delete object;
        return nullptr;
    }
    return object;
}

// Runs a drawing call; memory that cannot be had is OutOfMemory, never an
// exception through the C interface.
template <class Draw>
Status Guarded(Draw draw) {
    try {
        return draw();
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}

template <class T>
void Destroy(T* object) {
    library::Unregister(object);
    delete object;
}

}  // namespace

// Every call below starts here: the lock for its whole duration, then the
// start-up check.
#define GDIPLUS_ENTER()                 \
    const auto lock_ = library::Lock(); \
    if (!library::Started()) return GdiplusNotInitialized

extern "C" {

Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                             GdiplusStartupOutput* output) {
    const auto lock = library::Lock();
    return Guarded([&] { return library::Startup(token, input, output); });
}

VOID WINAPI GdiplusShutdown(ULONG_PTR token) {
    const auto lock = library::Lock();
    library::Shutdown(token);
}

}  // extern "C"

namespace DllExports {
extern "C" {

void* WINAPI GdipAlloc(size_t size) {
    const auto lock = library::Lock();
    if (!library::Started()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

// Memory from GdipAlloc stays freeable after shut-down (a wrapper object may
// outlive the library).
void WINAPI GdipFree(void* ptr) {
    std::free(ptr);
}

// ---- Graphics ------------------------------------------------------------------

GpStatus WINAPI GdipCreateFromHDC2(HDC hdc, HANDLE hDevice, GpGraphics** graphics) {
    GDIPLUS_ENTER();
    if (graphics == nullptr) return InvalidParameter;
    *graphics = nullptr;
    if (hdc == nullptr) return InvalidParameter;
    // Device handles (printers) are not part of this subset.
    if (hDevice != nullptr) return NotImplemented;
    PixelTarget target;
    switch (FindPixels(hdc, &target)) {
        case TargetLookup::NotADc:
            return InvalidParameter;
        case TargetLookup::NoPixels:
            return NotImplemented;
        case TargetLookup::Found:
            break;
    }
    GpGraphics* created = Create<GpGraphics>(ObjectKind::Graphics, hdc);
    if (created == nullptr) return OutOfMemory;
    created->Target = target;
    *graphics = created;
    return Ok;
}

GpStatus WINAPI GdipCreateFromHDC(HDC hdc, GpGraphics** graphics) {
    return GdipCreateFromHDC2(hdc, nullptr, graphics);
}

GpStatus WINAPI GdipDeleteGraphics(GpGraphics* graphics) {
    GDIPLUS_ENTER();
    if (!IsGraphics(graphics)) return InvalidParameter;
    Destroy(graphics);
    return Ok;
}

GpStatus WINAPI GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode smoothingMode) {
    GDIPLUS_ENTER();
    if (!IsGraphics(graphics)) return InvalidParameter;
    if (Raw(smoothingMode) < SmoothingModeDefault || Raw(smoothingMode) > SmoothingModeAntiAlias8x8)
        return InvalidParameter;
    graphics->Smoothing = smoothingMode;
    return Ok;
}

GpStatus WINAPI GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* smoothingMode) {
    GDIPLUS_ENTER();
    if (!IsGraphics(graphics) || smoothingMode == nullptr) return InvalidParameter;
    *smoothingMode = graphics->Smoothing;
    return Ok;
}

// ---- Pens -----------------------------------------------------------------------

GpStatus WINAPI GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen) {
    GDIPLUS_ENTER();
    if (pen == nullptr) return InvalidParameter;
    *pen = nullptr;
    if (!ValidWidth(width) || !ValidUnit(Raw(unit))) return InvalidParameter;
    *pen = Create<GpPen>(ObjectKind::Pen, color, width, unit);
    return *pen == nullptr ? OutOfMemory : Ok;
}

GpStatus WINAPI GdipDeletePen(GpPen* pen) {
    GDIPLUS_ENTER();
    if (!IsPen(pen)) return InvalidParameter;
    Destroy(pen);
    return Ok;
}

GpStatus WINAPI GdipSetPenColor(GpPen* pen, ARGB argb) {
    GDIPLUS_ENTER();
    if (!IsPen(pen)) return InvalidParameter;
    pen->Color = argb;
    return Ok;
}

GpStatus WINAPI GdipGetPenColor(GpPen* pen, ARGB* argb) {
    GDIPLUS_ENTER();
    if (!IsPen(pen) || argb == nullptr) return InvalidParameter;
    *argb = pen->Color;
    return Ok;
}

GpStatus WINAPI GdipSetPenWidth(GpPen* pen, REAL width) {
    GDIPLUS_ENTER();
    if (!IsPen(pen) || !ValidWidth(width)) return InvalidParameter;
    pen->Width = width;
    return Ok;
}

GpStatus WINAPI GdipGetPenWidth(GpPen* pen, REAL* width) {
    GDIPLUS_ENTER();
    if (!IsPen(pen) || width == nullptr) return InvalidParameter;
    *width = pen->Width;
    return Ok;
}

// ---- Brushes --------------------------------------------------------------------

GpStatus WINAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
    GDIPLUS_ENTER();
    if (brush == nullptr) return InvalidParameter;
    *brush = Create<GpSolidFill>(ObjectKind::SolidFill, color);
    return *brush == nullptr ? OutOfMemory : Ok;
}

GpStatus WINAPI GdipSetSolidFillColor(GpSolidFill* brush, ARGB color) {
    GDIPLUS_ENTER();
    if (!IsSolidFill(brush)) return InvalidParameter;
    brush->Color = color;
    return Ok;
}

GpStatus WINAPI GdipGetSolidFillColor(GpSolidFill* brush, ARGB* color) {
    GDIPLUS_ENTER();
    if (!IsSolidFill(brush) || color == nullptr) return InvalidParameter;
    *color = brush->Color;
    return Ok;
}

GpStatus WINAPI GdipDeleteBrush(GpBrush* brush) {
    GDIPLUS_ENTER();
    if (!IsSolidFill(brush)) return InvalidParameter;  // the only kind of brush here
    Destroy(static_cast<GpSolidFill*>(brush));
    return Ok;
}

// ---- Drawing --------------------------------------------------------------------

GpStatus WINAPI GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2) {
    GDIPLUS_ENTER();
    if (!IsGraphics(graphics) || !IsPen(pen)) return InvalidParameter;
    if (!InRange(x1) || !InRange(y1) || !InRange(x2) || !InRange(y2)) return ValueOverflow;
    const Status bound = graphics->Bind();
    if (bound != Ok) return bound;
    return Guarded([&] { return draw::Line(*graphics, *pen, x1, y1, x2, y2); });
}

GpStatus WINAPI GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width,
                                 INT height) {
    GDIPLUS_ENTER();
    if (!IsGraphics(graphics) || !IsPen(pen)) return InvalidParameter;
    // In doubles: x + width may not fit an INT.
    const double right = double(x) + width, bottom = double(y) + height;
    if (!InRange(x) || !InRange(y) || !InRange(right) || !InRange(bottom)) return ValueOverflow;
    const Status bound = graphics->Bind();
    if (bound != Ok) return bound;
    return Guarded([&] { return draw::Ellipse(*graphics, *pen, x, y, width, height); });
}

// Fewer than two points is InvalidParameter, as GDI+ answers for its line
// calls.
GpStatus WINAPI GdipDrawPolygonI(GpGraphics* graphics, GpPen* pen, const GpPoint* points,
                                 INT count) {
    GDIPLUS_ENTER();
    if (!IsGraphics(graphics) || !IsPen(pen) || points == nullptr || count < 2)
        return InvalidParameter;
    if (!InRange(points, count)) return ValueOverflow;
    const Status bound = graphics->Bind();
    if (bound != Ok) return bound;
    return Guarded([&] { return draw::Polygon(*graphics, *pen, points, count); });
}

// GDI+ accepts one or two points (Ok, nothing to fill); zero or fewer is
// InvalidParameter.
GpStatus WINAPI GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points,
                                 INT count, GpFillMode fillMode) {
    GDIPLUS_ENTER();
    if (!IsGraphics(graphics) || !IsSolidFill(brush) || points == nullptr || count <= 0)
        return InvalidParameter;
    if (Raw(fillMode) != FillModeAlternate && Raw(fillMode) != FillModeWinding)
        return InvalidParameter;
    if (!InRange(points, count)) return ValueOverflow;
    const Status bound = graphics->Bind();
    if (bound != Ok) return bound;
    if (count < 3) return Ok;
    return Guarded([&] {
        return draw::Fill(*graphics, *static_cast<GpSolidFill*>(brush), points, count, fillMode);
    });
}

}  // extern "C"
}  // namespace DllExports
}  // namespace Gdiplus
