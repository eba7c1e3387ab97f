// The subset of GDI+ (version 1) that radarchart uses, for platforms without
// GDI+. The flat API keeps GDI+'s names, handles and Status codes; the wrapper
// classes keep its shape (each owns its native handle and records the status
// of its last failed call), so the same code builds against the real header.
// Include <windows.h> first, as with the real one.
//
// No flat function throws: memory that cannot be had is OutOfMemory. Pens,
// brushes, start-up and shut-down may be used from any thread; a Graphics, which
// draws through GDI, from the GUI thread only (src/flat.cpp).
#pragma once

#include <windows.h>

namespace Gdiplus {

// Single precision: pen widths pass through the flat API as float, while the drawing calls
// declared here take whole INT coordinates.
typedef float REAL;
typedef DWORD ARGB;

// Ok is zero and every failure is non-zero; the wrappers' SetStatus relies on comparing with Ok to
// decide what to remember.
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
    ProfileNotFound = 21
};
typedef Status GpStatus;

enum QualityMode {
    QualityModeInvalid = -1,
    QualityModeDefault = 0,
    QualityModeLow = 1,
    QualityModeHigh = 2
};

// The first four names borrow their values from QualityMode. SmoothingModeAntiAlias8x4 equals
// SmoothingModeAntiAlias, so a getter cannot tell them apart and a switch cannot have a case for
// both.
enum SmoothingMode {
    SmoothingModeInvalid = QualityModeInvalid,
    SmoothingModeDefault = QualityModeDefault,
    SmoothingModeHighSpeed = QualityModeLow,
    SmoothingModeHighQuality = QualityModeHigh,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
    SmoothingModeAntiAlias8x4 = SmoothingModeAntiAlias,
    SmoothingModeAntiAlias8x8 = 5
};

// The modes differ where an outline crosses itself: the middle of a five-pointed star drawn in one
// stroke stays empty with Alternate and is filled with Winding.
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };

enum Unit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6
};

typedef SmoothingMode GpSmoothingMode;
typedef FillMode GpFillMode;
typedef Unit GpUnit;

enum DebugEventLevel { DebugEventLevelFatal = 0, DebugEventLevelWarning = 1 };
typedef VOID(WINAPI* DebugEventProc)(DebugEventLevel level, CHAR* message);
typedef Status(WINAPI* NotificationHookProc)(ULONG_PTR* token);
typedef VOID(WINAPI* NotificationUnhookProc)(ULONG_PTR token);

// The constructor sets the version and gives every other member a default, so a plain
// "GdiplusStartupInput input;" is ready to hand to GdiplusStartup.
struct GdiplusStartupInput {
    UINT32 GdiplusVersion;
    DebugEventProc DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;

    GdiplusStartupInput(DebugEventProc debugEventCallback = NULL,
                        BOOL suppressBackgroundThread = FALSE, BOOL suppressExternalCodecs = FALSE)
        : GdiplusVersion(1),
          DebugEventCallback(debugEventCallback),
          SuppressBackgroundThread(suppressBackgroundThread),
          SuppressExternalCodecs(suppressExternalCodecs) {}
};

// Both hooks start as NULL, so a caller can tell whether start-up supplied them.
struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook;
    NotificationUnhookProc NotificationUnhook;

    GdiplusStartupOutput() : NotificationHook(NULL), NotificationUnhook(NULL) {}
};

// GpPoint is this same type, so an array of Points goes to the flat polygon calls as it is,
// without conversion or copying in the wrapper.
class Point {
public:
    Point() : X(0), Y(0) {}
    Point(INT x, INT y) : X(x), Y(y) {}
    bool Equals(const Point& point) const { return X == point.X && Y == point.Y; }

    INT X;
    INT Y;
};
typedef Point GpPoint;

// One 32-bit value holds all four channels, alpha in the top byte, then red, green and blue.
class Color {
public:
    // The fixed ARGB base keeps these values unsigned; 0xFF000000 does not fit a 32-bit int.
    // Transparent is white with alpha 0, so its GetR still gives 255.
    enum : ARGB {
        Black = 0xFF000000,
        White = 0xFFFFFFFF,
        Gray = 0xFF808080,
        Silver = 0xFFC0C0C0,
        Yellow = 0xFFFFFF00,
        Transparent = 0x00FFFFFF
    };
    enum { AlphaShift = 24, RedShift = 16, GreenShift = 8, BlueShift = 0 };

    // A default colour is opaque black, not transparent.
    Color() : Value(Black) {}
    // Not explicit, so a bare ARGB number can be passed wherever a Color is expected, as in
    // pen.SetColor(0xFF808080).
    Color(ARGB argb) : Value(argb) {}
    Color(BYTE r, BYTE g, BYTE b) : Value(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : Value(MakeARGB(a, r, g, b)) {}

    ARGB GetValue() const { return Value; }
    VOID SetValue(ARGB argb) { Value = argb; }
    // The cast to BYTE drops the higher channels left after the shift: 0x32FFFF00 gives alpha
    // 0x32, which is 50.
    BYTE GetA() const { return BYTE(Value >> AlphaShift); }
    BYTE GetR() const { return BYTE(Value >> RedShift); }
    BYTE GetG() const { return BYTE(Value >> GreenShift); }
    BYTE GetB() const { return BYTE(Value >> BlueShift); }

    // Each channel is widened to ARGB before shifting; a BYTE would otherwise be promoted to int,
    // and an alpha of 128 or more would reach the sign bit. MakeARGB(50, 255, 255, 0) gives
    // 0x32FFFF00.
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
        return (ARGB(a) << AlphaShift) | (ARGB(r) << RedShift) | (ARGB(g) << GreenShift) |
               (ARGB(b) << BlueShift);
    }

protected:
    ARGB Value;
};

// Native objects: opaque to callers.
class GpGraphics;
// These stay incomplete here, so callers can hold pointers to them but cannot create, copy or
// delete one except through the flat functions.
class GpPen;
class GpBrush;
class GpSolidFill;

extern "C" {
// The token received here is what GdiplusShutdown takes, so the caller keeps it for as long as
// GDI+ is in use.
Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                             GdiplusStartupOutput* output);
VOID WINAPI GdiplusShutdown(ULONG_PTR token);
}

namespace DllExports {
extern "C" {

void* WINAPI GdipAlloc(size_t size);
void WINAPI GdipFree(void* ptr);

GpStatus WINAPI GdipCreateFromHDC(HDC hdc, GpGraphics** graphics);
GpStatus WINAPI GdipCreateFromHDC2(HDC hdc, HANDLE hDevice, GpGraphics** graphics);
GpStatus WINAPI GdipDeleteGraphics(GpGraphics* graphics);
GpStatus WINAPI GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode smoothingMode);
GpStatus WINAPI GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* smoothingMode);

// A created handle comes back through the last parameter, since the return value is the Status;
// the other create functions follow the same pattern.
GpStatus WINAPI GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
GpStatus WINAPI GdipDeletePen(GpPen* pen);
GpStatus WINAPI GdipSetPenColor(GpPen* pen, ARGB argb);
GpStatus WINAPI GdipGetPenColor(GpPen* pen, ARGB* argb);
GpStatus WINAPI GdipSetPenWidth(GpPen* pen, REAL width);
GpStatus WINAPI GdipGetPenWidth(GpPen* pen, REAL* width);

// Creation yields a GpSolidFill but deletion takes a GpBrush, which is why SolidBrush casts
// between the two.
GpStatus WINAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
GpStatus WINAPI GdipSetSolidFillColor(GpSolidFill* brush, ARGB color);
GpStatus WINAPI GdipGetSolidFillColor(GpSolidFill* brush, ARGB* color);
GpStatus WINAPI GdipDeleteBrush(GpBrush* brush);

GpStatus WINAPI GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width,
                                 INT height);
GpStatus WINAPI GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2);
GpStatus WINAPI GdipDrawPolygonI(GpGraphics* graphics, GpPen* pen, const GpPoint* points,
                                 INT count);
GpStatus WINAPI GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points,
                                 INT count, GpFillMode fillMode);

}  // extern "C"
}  // namespace DllExports

// Objects of the wrapper classes are allocated from GDI+'s own heap.
class GdiplusBase {
public:
    // Allocation and release are replaced as a pair, so a wrapper made with new must be released
    // with delete, not free. Wrappers on the stack do not use these operators.
    static void* operator new(size_t size) { return DllExports::GdipAlloc(size); }
    static void* operator new[](size_t size) { return DllExports::GdipAlloc(size); }
    static void operator delete(void* ptr) { DllExports::GdipFree(ptr); }
    static void operator delete[](void* ptr) { DllExports::GdipFree(ptr); }
};

class Graphics;

// Owns one native pen from construction to destruction. Failures are remembered rather than
// thrown, so a constructor's failure is found by asking GetLastStatus.
class Pen : public GdiplusBase {
public:
    // Lets Graphics read the native handle, which has no public accessor.
    friend class Graphics;

    Pen(const Color& color, REAL width = 1.0f) : nativePen(NULL), lastResult(Ok) {
        SetStatus(DllExports::GdipCreatePen1(color.GetValue(), width, UnitWorld, &nativePen));
    }
    ~Pen() { DllExports::GdipDeletePen(nativePen); }
    // A copy would hold the same handle, and both destructors would then delete it.
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    Status SetColor(const Color& color) {
        return SetStatus(DllExports::GdipSetPenColor(nativePen, color.GetValue()));
    }
    // The caller's colour is written only on success. A NULL argument is refused before the flat
    // call and recorded like any other failure.
    Status GetColor(Color* color) const {
        if (color == NULL) return SetStatus(InvalidParameter);
        ARGB argb = 0;
        const Status status = SetStatus(DllExports::GdipGetPenColor(nativePen, &argb));
        if (status == Ok) color->SetValue(argb);
        return status;
    }
    Status SetWidth(REAL width) { return SetStatus(DllExports::GdipSetPenWidth(nativePen, width)); }
    // The return value is the width, so a failure shows only through GetLastStatus.
    REAL GetWidth() const {
        REAL width = 0.0f;
        SetStatus(DllExports::GdipGetPenWidth(nativePen, &width));
        return width;
    }
    // Reading clears the record: after one failure the first call returns it and the second
    // returns Ok.
    Status GetLastStatus() const {
        const Status status = lastResult;
        lastResult = Ok;
        return status;
    }

private:
    // A success does not erase an earlier failure. If SetColor fails and SetWidth then succeeds,
    // GetLastStatus still reports the SetColor failure; a later failure replaces it.
    Status SetStatus(Status status) const {
        if (status != Ok) lastResult = status;
        return status;
    }

    GpPen* nativePen;
    // Mutable because const getters record failures too, and GetLastStatus resets it.
    mutable Status lastResult;
};

// Holds the handle and status shared by brushes. The protected constructor means a brush is made
// through a derived class, which must fill nativeBrush itself.
class Brush : public GdiplusBase {
public:
    friend class Graphics;

    // Virtual, so deleting a derived brush through a Brush pointer runs the whole destructor
    // chain; the handle is released here, and derived classes must not release it again.
    virtual ~Brush() { DllExports::GdipDeleteBrush(nativeBrush); }
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    Status GetLastStatus() const {
        const Status status = lastResult;
        lastResult = Ok;
        return status;
    }

protected:
    Brush() : nativeBrush(NULL), lastResult(Ok) {}
    Status SetStatus(Status status) const {
        if (status != Ok) lastResult = status;
        return status;
    }

    GpBrush* nativeBrush;
    mutable Status lastResult;
};

class SolidBrush : public Brush {
public:
    // The flat call writes a GpSolidFill pointer, so it gets a local of that type; the result is
    // then stored in the base's GpBrush pointer.
    SolidBrush(const Color& color) {
        GpSolidFill* brush = NULL;
        SetStatus(DllExports::GdipCreateSolidFill(color.GetValue(), &brush));
        nativeBrush = reinterpret_cast<GpBrush*>(brush);
    }

    Status GetColor(Color* color) const {
        if (color == NULL) return SetStatus(InvalidParameter);
        ARGB argb = 0;
        const Status status = SetStatus(DllExports::GdipGetSolidFillColor(Native(), &argb));
        if (status == Ok) color->SetValue(argb);
        return status;
    }
    Status SetColor(const Color& color) {
        return SetStatus(DllExports::GdipSetSolidFillColor(Native(), color.GetValue()));
    }

private:
    // Reverses the constructor's cast. This holds because a SolidBrush's handle comes from
    // GdipCreateSolidFill alone.
    GpSolidFill* Native() const { return reinterpret_cast<GpSolidFill*>(nativeBrush); }
};

// Owns the drawing surface made on a device context. It borrows pens and brushes for the length of
// a call, and failures of drawing calls are recorded here, not in the pen or brush used.
class Graphics : public GdiplusBase {
public:
    Graphics(HDC hdc) : nativeGraphics(NULL), lastResult(Ok) {
        SetStatus(DllExports::GdipCreateFromHDC(hdc, &nativeGraphics));
    }
    Graphics(HDC hdc, HANDLE hdevice) : nativeGraphics(NULL), lastResult(Ok) {
        SetStatus(DllExports::GdipCreateFromHDC2(hdc, hdevice, &nativeGraphics));
    }
    ~Graphics() { DllExports::GdipDeleteGraphics(nativeGraphics); }
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // The caller owns the returned object and must delete it. A failed native creation is recorded
    // inside that object, so check GetLastStatus as well as the pointer.
    static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
    static Graphics* FromHDC(HDC hdc, HANDLE hdevice) { return new Graphics(hdc, hdevice); }

    Status SetSmoothingMode(SmoothingMode smoothingMode) {
        return SetStatus(DllExports::GdipSetSmoothingMode(nativeGraphics, smoothingMode));
    }
    SmoothingMode GetSmoothingMode() const {
        // Starts as Invalid so that a mode the flat call did not fill in is not mistaken for a
        // real one.
        SmoothingMode mode = SmoothingModeInvalid;
        SetStatus(DllExports::GdipGetSmoothingMode(nativeGraphics, &mode));
        return mode;
    }

    // The ellipse is given by its bounding box, as top-left corner and size, not by centre and
    // radii.
    Status DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height) {
        return SetStatus(
            DllExports::GdipDrawEllipseI(nativeGraphics, NativeOf(pen), x, y, width, height));
    }
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
        return SetStatus(DllExports::GdipDrawLineI(nativeGraphics, NativeOf(pen), x1, y1, x2, y2));
    }
    // Forwards to the INT overload, which records the status.
    Status DrawLine(const Pen* pen, const Point& pt1, const Point& pt2) {
        return DrawLine(pen, pt1.X, pt1.Y, pt2.X, pt2.Y);
    }
    // The last point is joined back to the first, so callers do not repeat the starting point.
    Status DrawPolygon(const Pen* pen, const Point* points, INT count) {
        return SetStatus(
            DllExports::GdipDrawPolygonI(nativeGraphics, NativeOf(pen), points, count));
    }
    // Without a mode the fill is Alternate, matching what DrawRadarChart asks for explicitly.
    Status FillPolygon(const Brush* brush, const Point* points, INT count) {
        return FillPolygon(brush, points, count, FillModeAlternate);
    }
    Status FillPolygon(const Brush* brush, const Point* points, INT count, FillMode fillMode) {
        return SetStatus(
            DllExports::GdipFillPolygonI(nativeGraphics, NativeOf(brush), points, count, fillMode));
    }

    Status GetLastStatus() const {
        const Status status = lastResult;
        lastResult = Ok;
        return status;
    }

private:
    // A NULL wrapper becomes a NULL handle instead of being dereferenced, leaving the flat
    // function to judge it and its Status to be recorded.
    static GpPen* NativeOf(const Pen* pen) { return pen ? pen->nativePen : NULL; }
    static GpBrush* NativeOf(const Brush* brush) { return brush ? brush->nativeBrush : NULL; }
    Status SetStatus(Status status) const {
        if (status != Ok) lastResult = status;
        return status;
    }

    GpGraphics* nativeGraphics;
    mutable Status lastResult;
};

}  // namespace Gdiplus
