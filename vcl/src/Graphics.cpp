/*
 * Maps colour and character-set names to numbers, and wraps a GDI brush, a memory device context
 * and a 32-bit bitmap in classes that own them. The brush is made on first use and dropped when
 * its colour changes, so a canvas asks for its handle at each fill. The bitmap keeps its pixels
 * selected into its own device context, so canvas drawing and ScanLine reach the same memory.
 * Resizing therefore swaps the selection before it deletes the old bitmap, and direct access to
 * pixels flushes GDI first.
 */
#include "vcl/Graphics.h"

#include <cstring>

#include "vcl/SysUtils.h"

namespace {

struct TIdentValue {
    const char* Ident;
    int64_t Value;
};

// Takes the table by reference, so the loop's end comes from the array's own length N. The first
// match wins, ignoring ASCII case; on a miss value stays as the caller left it.
template <size_t N>
bool Lookup(const TIdentValue (&table)[N], std::string_view ident, int64_t& value) {
    for (const TIdentValue& entry : table) {
        if (SameText(entry.Ident, ident)) {
            value = entry.Value;
            return true;
        }
    }
    return false;
}

const TIdentValue kColors[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clBtnHighlight", clBtnHighlight},
};

// The Win32 character-set codes (LOGFONT.lfCharSet).
const TIdentValue kCharsets[] = {
    {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},      {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},   {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162},  {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},  {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},     {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
};

}  // namespace

COLORREF ColorToRGB(TColor Color) {
    // System colours are negative and carry the GetSysColor index in the low byte: one ending in
    // 0F asks for 15, COLOR_BTNFACE.
    if (Color < 0) return GetSysColor(Color & 0xFF);
    return static_cast<COLORREF>(Color);
}

bool IdentToColor(std::string_view Ident, int64_t& Color) {
    return Lookup(kColors, Ident, Color);
}

bool IdentToCharset(std::string_view Ident, int64_t& Charset) {
    return Lookup(kCharsets, Ident, Charset);
}

// ---- TBrush -------------------------------------------------------------------

TBrush::~TBrush() {
    if (handle_ != nullptr) DeleteObject(handle_);
}

void TBrush::SetColor(TColor Color) {
    // An equal colour keeps the cached brush; another one drops it, and Handle() makes its
    // successor.
    if (Color == color_) return;
    color_ = Color;
    if (handle_ != nullptr) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
}

HBRUSH TBrush::Handle() {
    if (handle_ == nullptr) {
        handle_ = CreateSolidBrush(ColorToRGB(color_));
        if (handle_ == nullptr)
            throw EOutOfResources("Out of system resources: cannot create a brush");
    }
    return handle_;
}

// ---- TCanvas ------------------------------------------------------------------

void TCanvas::FillRect(const TRect& Rect) {
    // The leading :: reaches the Win32 function; without it the name would find this method.
    if (::FillRect(handle_, &Rect, brush_.Handle()) == 0)
        throw EOutOfResources("Out of system resources: cannot fill a rectangle");
}

// ---- TBitmap ------------------------------------------------------------------

TBitmap::TMemoryDC::TMemoryDC() : dc_(CreateCompatibleDC(nullptr)) {
    if (dc_ == nullptr) throw EOutOfResources("Out of system resources: cannot create a memory DC");
    // A memory DC starts with a small bitmap of its own. It is remembered so that it can be
    // selected back before a TBitmap deletes its pixels.
    initialBitmap_ = GetCurrentObject(dc_, OBJ_BITMAP);
}

TBitmap::TMemoryDC::~TMemoryDC() {
    DeleteDC(dc_);
}

// Needs dc_ declared before canvas_ in the class, as members are built in that order.
TBitmap::TBitmap() : canvas_(dc_.Handle()) {}

TBitmap::~TBitmap() {
    if (bitmap_ != nullptr) {
        SelectObject(dc_.Handle(), dc_.InitialBitmap());
        DeleteObject(bitmap_);
    }
}

void TBitmap::SetSize(int Width, int Height) {
    if (Width < 0 || Height < 0)
        throw EInvalidOperation("Invalid bitmap size " + std::to_string(Width) + " x " +
                                std::to_string(Height));
    if (Width == width_ && Height == height_) return;

    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    // A zero side makes no bitmap: 100 x 0 stores that size with null bits_, and ScanLine then
    // throws for any row.
    if (Width > 0 && Height > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = Width;
        info.bmiHeader.biHeight = -Height;  // negative: top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap = CreateDIBSection(dc_.Handle(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap == nullptr)
            throw EOutOfResources("Out of system resources: cannot create a " +
                                  std::to_string(Width) + " x " + std::to_string(Height) +
                                  " bitmap");
        // Keep what the old size and the new one share.
        if (bits_ != nullptr) {
            // From 4 x 3 to 2 x 5 this copies 3 rows of 2 * 4 = 8 bytes; old rows start 16 bytes
            // apart, new ones 8. The two added rows are not written here.
            const int rows = height_ < Height ? height_ : Height;
            const size_t rowBytes = size_t(width_ < Width ? width_ : Width) * 4;
            for (int row = 0; row < rows; ++row)
                std::memcpy(static_cast<uint8_t*>(bits) + size_t(row) * size_t(Width) * 4,
                            ScanLine(row), rowBytes);
        }
    }

    SelectObject(dc_.Handle(), bitmap != nullptr ? bitmap : dc_.InitialBitmap());
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    // The members change last: the copy above reads the old size through ScanLine, and a throw on
    // the way leaves the old bitmap in place.
    bitmap_ = bitmap;
    bits_ = bits;
    width_ = Width;
    height_ = Height;
}

void* TBitmap::ScanLine(int Row) const {
    if (bits_ == nullptr || Row < 0 || Row >= height_)
        throw EInvalidOperation("Scan line index " + std::to_string(Row) + " out of range");
    GdiFlush();  // drawing that GDI has batched must reach the pixels first
    return static_cast<uint8_t*>(bits_) + size_t(Row) * size_t(width_) * 4;
}
