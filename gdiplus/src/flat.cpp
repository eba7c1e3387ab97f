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
// - No exception leaves a flat call (its caller may be C): memory that
//   cannot be had is OutOfMemory, with the call's output handle null and
//   nothing drawn or left half made; any other failure inside is GenericError.
// - Threads: start-up, shut-down, GdipAlloc and GdipFree, pens and brushes
//   may be used from any thread (every call holds the library's lock). A
//   Graphics reaches its pixels through GDI, which only the program's one
//   thread calls: make it, draw on it and delete it on that thread.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// A new native object, registered. When memory for either cannot be had it
// throws std::bad_alloc, which Enter answers with OutOfMemory, and leaves
// nothing behind.
template <class T, class... Args>
T* Create(ObjectKind kind, Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    library::Register(object.get(), kind);
    return object.release();
}

template <class T>
void Destroy(T* object) {
    library::Unregister(object);
    delete object;
}

// No exception may reach a C caller: memory that cannot be had is
// OutOfMemory, anything else (a lock that cannot be taken) GenericError.
template <class Body>
Status Guarded(Body body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    } catch (...) {
        return GenericError;
    }
}

// Every flat call after start-up runs its body through here: guarded, with
// the lock held for its whole duration, after the start-up check.
template <class Body>
Status Enter(Body body) noexcept {
    return Guarded([&] {
        const auto lock = library::Lock();
        if (!library::Started()) return GdiplusNotInitialized;
        return body();
    });
}

}  // namespace

extern "C" {

Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                             GdiplusStartupOutput* output) {
    return Guarded([&] {
        const auto lock = library::Lock();
        return library::Startup(token, input, output);
    });
}

VOID WINAPI GdiplusShutdown(ULONG_PTR token) {
    Guarded([&] {
        const auto lock = library::Lock();
        library::Shutdown(token);
        return Ok;
    });
}

}  // extern "C"

namespace DllExports {
extern "C" {

void* WINAPI GdipAlloc(size_t size) {
    void* block = nullptr;
    // Enter's status says only whether the library was started.
    Enter([&] {
        block = std::malloc(size == 0 ? 1 : size);
        return Ok;
    });
    return block;
}

// Memory from GdipAlloc stays freeable after shut-down (a wrapper object may
// outlive the library).
void WINAPI GdipFree(void* ptr) {
    std::free(ptr);
}

// ---- Graphics ------------------------------------------------------------------

GpStatus WINAPI GdipCreateFromHDC2(HDC hdc, HANDLE hDevice, GpGraphics** graphics) {
    return Enter([&] {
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
        created->Target = target;
        *graphics = created;
        return Ok;
    });
}

GpStatus WINAPI GdipCreateFromHDC(HDC hdc, GpGraphics** graphics) {
    return GdipCreateFromHDC2(hdc, nullptr, graphics);
}

GpStatus WINAPI GdipDeleteGraphics(GpGraphics* graphics) {
    return Enter([&] {
        if (!IsGraphics(graphics)) return InvalidParameter;
        Destroy(graphics);
        return Ok;
    });
}

GpStatus WINAPI GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode smoothingMode) {
    return Enter([&] {
        if (!IsGraphics(graphics)) return InvalidParameter;
        if (Raw(smoothingMode) < SmoothingModeDefault ||
            Raw(smoothingMode) > SmoothingModeAntiAlias8x8)
            return InvalidParameter;
        graphics->Smoothing = smoothingMode;
        return Ok;
    });
}

GpStatus WINAPI GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* smoothingMode) {
    return Enter([&] {
        if (!IsGraphics(graphics) || smoothingMode == nullptr) return InvalidParameter;
        *smoothingMode = graphics->Smoothing;
        return Ok;
    });
}

// ---- Pens -----------------------------------------------------------------------

GpStatus WINAPI GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen) {
    return Enter([&] {
        if (pen == nullptr) return InvalidParameter;
        *pen = nullptr;
        if (!ValidWidth(width) || !ValidUnit(Raw(unit))) return InvalidParameter;
        *pen = Create<GpPen>(ObjectKind::Pen, color, width, unit);
        return Ok;
    });
}

GpStatus WINAPI GdipDeletePen(GpPen* pen) {
    return Enter([&] {
        if (!IsPen(pen)) return InvalidParameter;
        Destroy(pen);
        return Ok;
    });
}

GpStatus WINAPI GdipSetPenColor(GpPen* pen, ARGB argb) {
    return Enter([&] {
        if (!IsPen(pen)) return InvalidParameter;
        pen->Color = argb;
        return Ok;
    });
}

GpStatus WINAPI GdipGetPenColor(GpPen* pen, ARGB* argb) {
    return Enter([&] {
        if (!IsPen(pen) || argb == nullptr) return InvalidParameter;
        *argb = pen->Color;
        return Ok;
    });
}

GpStatus WINAPI GdipSetPenWidth(GpPen* pen, REAL width) {
    return Enter([&] {
        if (!IsPen(pen) || !ValidWidth(width)) return InvalidParameter;
        pen->Width = width;
        return Ok;
    });
}

GpStatus WINAPI GdipGetPenWidth(GpPen* pen, REAL* width) {
    return Enter([&] {
        if (!IsPen(pen) || width == nullptr) return InvalidParameter;
        *width = pen->Width;
        return Ok;
    });
}

// ---- Brushes --------------------------------------------------------------------

GpStatus WINAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
    return Enter([&] {
        if (brush == nullptr) return InvalidParameter;
        *brush = nullptr;
        *brush = Create<GpSolidFill>(ObjectKind::SolidFill, color);
        return Ok;
    });
}

GpStatus WINAPI GdipSetSolidFillColor(GpSolidFill* brush, ARGB color) {
    return Enter([&] {
        if (!IsSolidFill(brush)) return InvalidParameter;
        brush->Color = color;
        return Ok;
    });
}

GpStatus WINAPI GdipGetSolidFillColor(GpSolidFill* brush, ARGB* color) {
    return Enter([&] {
        if (!IsSolidFill(brush) || color == nullptr) return InvalidParameter;
        *color = brush->Color;
        return Ok;
    });
}

GpStatus WINAPI GdipDeleteBrush(GpBrush* brush) {
    return Enter([&] {
        if (!IsSolidFill(brush)) return InvalidParameter;  // the only kind of brush here
        Destroy(static_cast<GpSolidFill*>(brush));
        return Ok;
    });
}

// ---- Drawing --------------------------------------------------------------------

GpStatus WINAPI GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2) {
    return Enter([&] {
        if (!IsGraphics(graphics) || !IsPen(pen)) return InvalidParameter;
        if (!InRange(x1) || !InRange(y1) || !InRange(x2) || !InRange(y2)) return ValueOverflow;
        const Status bound = graphics->Bind();
        if (bound != Ok) return bound;
        return draw::Line(*graphics, *pen, x1, y1, x2, y2);
    });
}

GpStatus WINAPI GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width,
                                 INT height) {
    return Enter([&] {
        if (!IsGraphics(graphics) || !IsPen(pen)) return InvalidParameter;
        // In doubles: x + width may not fit an INT.
        const double right = double(x) + width, bottom = double(y) + height;
        if (!InRange(x) || !InRange(y) || !InRange(right) || !InRange(bottom)) return ValueOverflow;
        const Status bound = graphics->Bind();
        if (bound != Ok) return bound;
        return draw::Ellipse(*graphics, *pen, x, y, width, height);
    });
}

// Fewer than two points is InvalidParameter, as GDI+ answers for its line
// calls.
GpStatus WINAPI GdipDrawPolygonI(GpGraphics* graphics, GpPen* pen, const GpPoint* points,
                                 INT count) {
    return Enter([&] {
        if (!IsGraphics(graphics) || !IsPen(pen) || points == nullptr || count < 2)
            return InvalidParameter;
        if (!InRange(points, count)) return ValueOverflow;
        const Status bound = graphics->Bind();
        if (bound != Ok) return bound;
        return draw::Polygon(*graphics, *pen, points, count);
    });
}

// GDI+ accepts one or two points (Ok, nothing to fill); zero or fewer is
// InvalidParameter.
GpStatus WINAPI GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points,
                                 INT count, GpFillMode fillMode) {
    return Enter([&] {
        if (!IsGraphics(graphics) || !IsSolidFill(brush) || points == nullptr || count <= 0)
            return InvalidParameter;
        if (Raw(fillMode) != FillModeAlternate && Raw(fillMode) != FillModeWinding)
            return InvalidParameter;
        if (!InRange(points, count)) return ValueOverflow;
        const Status bound = graphics->Bind();
        if (bound != Ok) return bound;
        if (count < 3) return Ok;
        return draw::Fill(*graphics, *static_cast<GpSolidFill*>(brush), points, count, fillMode);
    });
}

}  // extern "C"
}  // namespace DllExports
}  // namespace Gdiplus
