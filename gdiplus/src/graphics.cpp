// A Graphics on a device context: finding the DIB under the DC through the
// public Win32 API, and the Cairo context that draws into it.
#include "cairo_library.h"
#include "objects.h"
#include "target.h"

namespace Gdiplus {

TargetLookup FindPixels(HDC dc, PixelTarget* target) {
    const DWORD type = GetObjectType(dc);
    if (type != OBJ_DC && type != OBJ_MEMDC) return TargetLookup::NotADc;
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    if (bitmap == nullptr) return TargetLookup::NoPixels;
    DIBSECTION ds{};
    // Only a DIB section answers with a whole DIBSECTION and a bits pointer.
    if (GetObject(bitmap, sizeof ds, &ds) != int(sizeof ds)) return TargetLookup::NoPixels;
    const BITMAP& bm = ds.dsBm;
    if (bm.bmBits == nullptr || bm.bmBitsPixel != 32 || ds.dsBmih.biBitCount != 32 ||
        ds.dsBmih.biCompression != BI_RGB || bm.bmWidth <= 0 || bm.bmHeight <= 0 ||
        bm.bmWidthBytes < bm.bmWidth * 4 || bm.bmWidthBytes % 4 != 0)
        return TargetLookup::NoPixels;
    auto* bits = static_cast<uint8_t*>(bm.bmBits);
    const ptrdiff_t stride = bm.bmWidthBytes;
    // A positive biHeight is a bottom-up DIB: its top row is the last in memory.
    const bool bottomUp = ds.dsBmih.biHeight > 0;
    target->Top = bottomUp ? bits + stride * (bm.bmHeight - 1) : bits;
    target->Stride = bottomUp ? -stride : stride;
    target->Width = bm.bmWidth;
    target->Height = bm.bmHeight;
    return TargetLookup::Found;
}

GpGraphics::~GpGraphics() {
    ReleaseCairo();
}

Status GpGraphics::Bind() {
    // The program may select another bitmap, or delete the DC, between calls:
    // look again every time rather than keep a pointer that may have died.
    PixelTarget found;
    if (FindPixels(Dc, &found) != TargetLookup::Found) return Win32Error;
    Target = found;
    return Ok;
}

void GpGraphics::ReleaseCairo() {
    // Either exists only once Cairo has been opened.
    if (cr_ != nullptr) cairo_library::Loaded().destroy(cr_);
    if (surface_ != nullptr) cairo_library::Loaded().surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
    cairoTarget_ = PixelTarget{};
}

cairo_t* GpGraphics::Cairo() {
    const cairo_library::Functions* cairo = cairo_library::Open();
    if (cairo == nullptr) return nullptr;
    if (cr_ != nullptr && cairoTarget_ == Target) {
        // The program's GDI calls may have written these pixels since.
        cairo->surface_mark_dirty(surface_);
        return cr_;
    }
    ReleaseCairo();
    // BI_RGB 32-bit pixels are B, G, R, unused in memory: Cairo's RGB24.
    // Cairo takes a negative stride, which walks a bottom-up DIB top row first.
    surface_ = cairo->image_surface_create_for_data(Target.Top, CAIRO_FORMAT_RGB24, Target.Width,
                                                    Target.Height, static_cast<int>(Target.Stride));
    cr_ = cairo->create(surface_);
    if (cairo->status(cr_) != CAIRO_STATUS_SUCCESS) {
        ReleaseCairo();
        return nullptr;
    }
    cairoTarget_ = Target;
    // GDI+'s default pen: flat caps, miter joins with limit 10.
    cairo->set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo->set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    cairo->set_miter_limit(cr_, 10.0);
    cairo->set_operator(cr_, CAIRO_OPERATOR_OVER);
    // PixelOffsetModeNone: GDI+ puts pixel centres on integer coordinates,
    // Cairo at half-integers; shift by half a pixel.
    cairo->translate(cr_, 0.5, 0.5);
    return cr_;
}

double GpPen::DeviceWidth() const {
    double perUnit = 1.0;  // UnitWorld, UnitDisplay and UnitPixel: pixels, no transform
    switch (PenUnit) {
        case UnitPoint:
            perUnit = 96.0 / 72.0;
            break;
        case UnitInch:
            perUnit = 96.0;
            break;
        case UnitDocument:
            perUnit = 96.0 / 300.0;
            break;
        case UnitMillimeter:
            perUnit = 96.0 / 25.4;
            break;
        default:
            break;
    }
    const double width = double(Width) * perUnit;
    return width < 1.0 ? 1.0 : width;
}

}  // namespace Gdiplus
