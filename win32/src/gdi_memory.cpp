// GDI in process memory: memory DCs, 32-bit bitmaps and DIB sections, solid
// brushes, stock objects, FillRect and BitBlt between DCs.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "api_edge.h"
#include "gdi_objects.h"

using namespace win32;

namespace {

// A 32-bit process cannot address more than 2 GiB of its own; refusing larger
// bitmaps keeps the failure where Win32 has it instead of in the allocator.
constexpr size_t kMaxBitmapBytes = std::numeric_limits<int32_t>::max();

// The 1 x 1 bitmap every new memory DC starts with.
Bitmap* DefaultBitmap() {
    static uint32_t pixel = 0;
    // Kept only once registered: without memory for its handle it goes, and
    // the next memory DC tries again.
    static Bitmap* bitmap = [] {
        auto b = std::make_unique<Bitmap>();
        b->Width = b->Height = 1;
        b->Stride = 4;
        b->Bits = reinterpret_cast<uint8_t*>(&pixel);
        b->Bytes = 4;
        b->Stock = true;
        RegisterObject(b.get());
        return b.release();
    }();
    return bitmap;
}

// Allocates a 32-bit bitmap, or returns null with the last error set. Its
// pixels are zero unless they come from the pool (see pixel_memory.h).
Bitmap* NewBitmap(LONG width, LONG height, bool topDown, bool isDib) {
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t rows = static_cast<size_t>(height);
    if (stride > kMaxBitmapBytes / rows) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bitmap = std::make_unique<Bitmap>();  // gives the pixels back if not kept
    bitmap->Block = AcquirePixels(stride * rows);
    if (bitmap->Block == nullptr) return nullptr;  // last error set
    bitmap->Width = width;
    bitmap->Height = height;
    bitmap->Stride = static_cast<LONG>(stride);
    bitmap->TopDown = topDown;
    bitmap->IsDib = isDib;
    bitmap->Bits = bitmap->Block->Data;
    bitmap->Bytes = stride * rows;
    if (!RegisterObject(bitmap.get())) return nullptr;
    return bitmap.release();
}

}  // namespace

namespace win32 {

Brush* StockBrush(int index) {
    constexpr int kStockBrushes = NULL_BRUSH + 1;
    // Made all together, whole or not at all: without memory they are tried
    // again next time.
    static Brush** brushes = [] {
        std::unique_ptr<Brush> made[kStockBrushes] = {
            std::make_unique<Brush>(RGB(255, 255, 255), false),
            std::make_unique<Brush>(RGB(192, 192, 192), false),
            std::make_unique<Brush>(RGB(128, 128, 128), false),
            std::make_unique<Brush>(RGB(64, 64, 64), false),
            std::make_unique<Brush>(RGB(0, 0, 0), false),
            std::make_unique<Brush>(RGB(0, 0, 0), true),
        };
        for (const auto& brush : made) {
            brush->Stock = true;
            RegisterObject(brush.get());
        }
        static Brush* kept[kStockBrushes];
        for (int i = 0; i < kStockBrushes; ++i) kept[i] = made[i].release();
        return kept;
    }();
    if (index < 0 || index >= kStockBrushes) return nullptr;
    return brushes[index];
}

MemoryDc::MemoryDc() : DeviceContext(OBJ_MEMDC) {
    Select(DefaultBitmap());
}

int MemoryDc::Fill(const RECT& rect, COLORREF color) {
    Bitmap& target = *SelectedBitmap;
    if (target.Block != nullptr) BeforePixelWrite(*target.Block);
    const LONG left = std::max<LONG>(rect.left, 0), right = std::min(rect.right, target.Width);
    const LONG top = std::max<LONG>(rect.top, 0), bottom = std::min(rect.bottom, target.Height);
    if (left >= right || top >= bottom) return 1;
    // One row filled pixel by pixel, then copied: memcpy moves whole vector
    // registers, where a 32-bit fill loop stores one pixel at a time.
    const uint32_t pixel = PixelFromColorRef(color);
    // Whole rows of a colour whose four bytes are alike (black) lie
    // in one run of memory that memset fills faster still: the string stores
    // it uses write whole cache lines without reading them first.
    const size_t rowPixels = static_cast<size_t>(right - left);
    const bool wholeRows = left == 0 && right == target.Width &&
                           static_cast<size_t>(target.Stride) == rowPixels * sizeof(uint32_t);
    if (wholeRows && pixel == (pixel & 0xFF) * 0x01010101u) {
        uint32_t* const start = target.TopDown ? target.Row(top) : target.Row(bottom - 1);
        std::memset(start, int(pixel & 0xFF), rowPixels * sizeof(uint32_t) * (bottom - top));
        return 1;
    }
    uint32_t* const first = target.Row(top) + left;
    std::fill(first, first + (right - left), pixel);
    const size_t rowBytes = static_cast<size_t>(right - left) * sizeof(uint32_t);
    for (LONG y = top + 1; y < bottom; ++y) std::memcpy(target.Row(y) + left, first, rowBytes);
    return 1;
}

BOOL MemoryDc::CopyFrom(int x, int y, int cx, int cy, const Bitmap& source, int sx, int sy) {
    Bitmap& target = *SelectedBitmap;
    if (target.Block != nullptr) BeforePixelWrite(*target.Block);
    if (!ClipBlit(x, y, cx, cy, sx, sy, source.Width, source.Height, target.Width, target.Height,
                  nullptr))
        return TRUE;
    // Source and target may be the same bitmap: copy rows in the safe order.
    const bool upward = &source == &target && y > sy;
    for (int i = 0; i < cy; ++i) {
        const int row = upward ? cy - 1 - i : i;
        std::memmove(target.Row(y + row) + x, source.Row(sy + row) + sx, size_t(cx) * 4);
    }
    return TRUE;
}

}  // namespace win32

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    if (hdc != nullptr && Lookup<DeviceContext>(hdc) == nullptr)
        return Fail<HDC>(ERROR_INVALID_HANDLE, nullptr);
    return Guarded<HDC>(nullptr, [] { return ToHandle<HDC>(NewObject<MemoryDc>()); });
}

BOOL WINAPI DeleteDC(HDC hdc) {
    auto* dc = Lookup<MemoryDc>(hdc);
    if (dc == nullptr) return Fail(ERROR_INVALID_HANDLE);
    delete dc;  // lets go of its bitmap and brush
    return TRUE;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    if (Lookup<DeviceContext>(hdc) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Guarded<HBITMAP>(nullptr, [&] {
        // As on Win32, an empty size yields the 1 x 1 stock bitmap.
        if (cx == 0 || cy == 0) return ToHandle<HBITMAP>(DefaultBitmap());
        return ToHandle<HBITMAP>(NewBitmap(cx, cy, true, false));
    });
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits,
                                HANDLE hSection, DWORD offset) {
    (void)offset;
    if (ppvBits != nullptr) *ppvBits = nullptr;
    if (hdc != nullptr && Lookup<DeviceContext>(hdc) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Only the format the program uses: 32 bits per pixel, uncompressed, in
    // process memory (no file-mapping sections).
    if (pbmi == nullptr || pbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
        usage != DIB_RGB_COLORS || hSection != nullptr || pbmi->bmiHeader.biPlanes != 1 ||
        pbmi->bmiHeader.biBitCount != 32 || pbmi->bmiHeader.biCompression != BI_RGB ||
        pbmi->bmiHeader.biWidth <= 0 || pbmi->bmiHeader.biHeight == 0 ||
        pbmi->bmiHeader.biHeight == std::numeric_limits<LONG>::min()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const LONG height = pbmi->bmiHeader.biHeight;
    Bitmap* bitmap = Guarded<Bitmap*>(nullptr, [&] {
        return NewBitmap(pbmi->bmiHeader.biWidth, height < 0 ? -height : height, height < 0, true);
    });
    if (bitmap == nullptr) return nullptr;
    if (ppvBits != nullptr) *ppvBits = bitmap->Bits;
    return ToHandle<HBITMAP>(bitmap);
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    auto* dc = Lookup<DeviceContext>(hdc);
    if (dc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // As on Win32, a dead or made-up object, or one no DC can hold, fails
    // and leaves the last error alone.
    GdiObject* object = LookupObject(h);
    if (auto* bitmap = dynamic_cast<Bitmap*>(object)) {
        // Bitmaps go into memory DCs only, and (but for the stock one) into
        // one DC at a time.
        if (dc->Type != OBJ_MEMDC) return nullptr;
        if (!bitmap->Stock && bitmap->Selections > 0 && dc->SelectedBitmap != bitmap)
            return nullptr;
        return ToHandle<HGDIOBJ>(dc->Select(bitmap));
    }
    if (auto* brush = dynamic_cast<Brush*>(object)) return ToHandle<HGDIOBJ>(dc->Select(brush));
    return nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    GdiObject* object = LookupObject(ho);
    if (object == nullptr || dynamic_cast<DeviceContext*>(object) != nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (object->Stock) return TRUE;
    // An object still selected into a DC stays alive: the DC draws with it.
    if (object->Selections > 0) return FALSE;
    delete object;
    return TRUE;
}

HGDIOBJ WINAPI GetStockObject(int i) {
    return Guarded<HGDIOBJ>(nullptr, [&] { return ToHandle<HGDIOBJ>(StockBrush(i)); });
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
    auto* dc = Lookup<DeviceContext>(hdc);
    if (dc == nullptr) return nullptr;
    switch (type) {
        case OBJ_BITMAP:
            return ToHandle<HGDIOBJ>(dc->SelectedBitmap);
        case OBJ_BRUSH:
            return ToHandle<HGDIOBJ>(dc->SelectedBrush);
        default:
            return nullptr;
    }
}

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
    auto* bitmap = Lookup<Bitmap>(h);
    if (bitmap == nullptr) return 0;
    const int needed = bitmap->IsDib ? int(sizeof(DIBSECTION)) : int(sizeof(BITMAP));
    if (pv == nullptr) return needed;
    if (c < int(sizeof(BITMAP))) return 0;
    BITMAP bm{};
    bm.bmWidth = bitmap->Width;
    bm.bmHeight = bitmap->Height;
    bm.bmWidthBytes = bitmap->Stride;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = 32;
    // Only a DIB section exposes its bits, as on Win32; whoever asks for them
    // is about to write, so the server must have finished reading them.
    bm.bmBits = bitmap->IsDib ? bitmap->Bits : nullptr;
    if (bitmap->IsDib && bitmap->Block != nullptr) BeforePixelWrite(*bitmap->Block);
    if (!bitmap->IsDib || c < int(sizeof(DIBSECTION))) {
        std::memcpy(pv, &bm, sizeof bm);
        return sizeof bm;
    }
    DIBSECTION ds{};
    ds.dsBm = bm;
    ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
    ds.dsBmih.biWidth = bitmap->Width;
    ds.dsBmih.biHeight = bitmap->TopDown ? -bitmap->Height : bitmap->Height;
    ds.dsBmih.biPlanes = 1;
    ds.dsBmih.biBitCount = 32;
    ds.dsBmih.biCompression = BI_RGB;
    ds.dsBmih.biSizeImage = static_cast<DWORD>(bitmap->Bytes);
    std::memcpy(pv, &ds, sizeof ds);
    return sizeof ds;
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
    GdiObject* object = LookupObject(h);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return object->Type;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    return Guarded<HBRUSH>(
        nullptr, [&] { return ToHandle<HBRUSH>(NewObject<Brush>(color & 0x00FFFFFF, false)); });
}

// Win32 programs call GdiFlush before touching a DIB section's bits directly;
// here it also waits until the X server has read every buffer lent to it.
BOOL WINAPI GdiFlush(void) {
    return Guarded<BOOL>(FALSE, [] {
        WaitForAllPixelReads();
        return TRUE;
    });
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    auto* dc = Lookup<DeviceContext>(hDC);
    if (dc == nullptr || lprc == nullptr) return 0;
    COLORREF color;
    const auto value = reinterpret_cast<ULONG_PTR>(hbr);
    if (value >= 1 && value <= COLOR_BTNHIGHLIGHT + 1) {
        color = GetSysColor(static_cast<int>(value - 1));  // (HBRUSH)(COLOR_x + 1)
    } else if (auto* brush = Lookup<Brush>(hbr)) {
        if (brush->Hollow) return 1;
        color = brush->Color;
    } else {
        return 0;
    }
    if (IsRectEmpty(lprc)) return 1;
    return Guarded(0, [&] { return dc->Fill(*lprc, color); });
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    auto* target = Lookup<DeviceContext>(hdc);
    auto* source = Lookup<DeviceContext>(hdcSrc);
    if (target == nullptr || source == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (rop != SRCCOPY) return Fail(ERROR_INVALID_PARAMETER);
    if (source->SelectedBitmap == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    return Guarded<BOOL>(
        FALSE, [&] { return target->CopyFrom(x, y, cx, cy, *source->SelectedBitmap, x1, y1); });
}

DWORD WINAPI GetSysColor(int nIndex) {
    switch (nIndex) {
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT:
        case COLOR_MENUTEXT:
        case COLOR_BTNTEXT:
        case COLOR_CAPTIONTEXT:
            return RGB(0, 0, 0);
        case COLOR_BTNFACE:
        case COLOR_MENU:
            return RGB(240, 240, 240);
        case COLOR_BTNSHADOW:
            return RGB(160, 160, 160);
        case COLOR_GRAYTEXT:
            return RGB(109, 109, 109);
        case COLOR_BTNHIGHLIGHT:
            return RGB(255, 255, 255);
        case COLOR_ACTIVECAPTION:
            return RGB(153, 180, 209);
        case COLOR_INACTIVECAPTION:
            return RGB(191, 205, 219);
        case COLOR_SCROLLBAR:
            return RGB(200, 200, 200);
        case COLOR_BACKGROUND:
            return RGB(0, 0, 0);
        case COLOR_WINDOWFRAME:
            return RGB(100, 100, 100);
        default:
            return 0;
    }
}

}  // extern "C"
