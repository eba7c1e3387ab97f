// Colours, fonts, brushes, canvases and bitmaps over GDI.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "vcl/Classes.h"

// A rectangle that is a RECT, with its size at hand.
struct TRect : RECT {
    TRect() : RECT{0, 0, 0, 0} {}
    TRect(LONG Left, LONG Top, LONG Right, LONG Bottom) : RECT{Left, Top, Right, Bottom} {}
    explicit TRect(const RECT& Rect) : RECT(Rect) {}

    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
};

// A colour: an RGB value (0x00BBGGRR), or, with the high byte set, the index
// of a system colour, which follows the system's settings (see ColorToRGB).
enum TColor : int32_t {
    clSystemColor = -0x01000000,  // 0xFF000000

    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,

    clScrollBar = clSystemColor | COLOR_SCROLLBAR,
    clBackground = clSystemColor | COLOR_BACKGROUND,
    clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION,
    clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION,
    clMenu = clSystemColor | COLOR_MENU,
    clWindow = clSystemColor | COLOR_WINDOW,
    clWindowFrame = clSystemColor | COLOR_WINDOWFRAME,
    clMenuText = clSystemColor | COLOR_MENUTEXT,
    clWindowText = clSystemColor | COLOR_WINDOWTEXT,
    clCaptionText = clSystemColor | COLOR_CAPTIONTEXT,
    clBtnFace = clSystemColor | COLOR_BTNFACE,
    clBtnShadow = clSystemColor | COLOR_BTNSHADOW,
    clGrayText = clSystemColor | COLOR_GRAYTEXT,
    clBtnText = clSystemColor | COLOR_BTNTEXT,
    clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT,
};

// The RGB value of a colour, resolving system colours through GetSysColor.
COLORREF ColorToRGB(TColor Color);
// The colour a form stream names (clBtnFace), without regard to case.
bool IdentToColor(std::string_view Ident, int64_t& Color);
// The character set a form stream names (DEFAULT_CHARSET).
bool IdentToCharset(std::string_view Ident, int64_t& Charset);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

class TFontStyles {
public:
    TFontStyles() = default;
    static TFontStyles FromBits(uint32_t Bits) { return TFontStyles(Bits & 0xF); }

    TFontStyles& operator<<(TFontStyle Style) {
        bits_ |= 1u << Style;
        return *this;
    }
    bool Empty() const { return bits_ == 0; }
    bool operator==(const TFontStyles& Other) const { return bits_ == Other.bits_; }

private:
    explicit TFontStyles(uint32_t bits) : bits_(bits) {}
    uint32_t bits_ = 0;
};

// The description of a font. Nothing here draws text, so it creates no GDI font.
class TFont : public TObject {
public:
    BYTE Charset() const { return charset_; }
    void SetCharset(BYTE Charset) { charset_ = Charset; }
    TColor Color() const { return color_; }
    void SetColor(TColor Color) { color_ = Color; }
    // In pixels; negative for the height of the characters without the
    // internal leading, as for LOGFONT.
    int Height() const { return height_; }
    void SetHeight(int Height) { height_ = Height; }
    const std::string& Name() const { return name_; }
    void SetName(std::string Name) { name_ = std::move(Name); }
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles Style) { style_ = Style; }

private:
    BYTE charset_ = 1;  // DEFAULT_CHARSET
    TColor color_ = clWindowText;
    int height_ = -11;
    std::string name_ = "MS Sans Serif";
    TFontStyles style_;
};

// A solid brush. The GDI brush is made when first needed and remade after the
// colour changes.
class TBrush : public TObject {
public:
    TBrush() = default;
    ~TBrush() override;
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;

    TColor Color() const { return color_; }
    void SetColor(TColor Color);
    // Raises EOutOfResources if GDI has no brush to give.
    HBRUSH Handle();

private:
    TColor color_ = clWhite;
    HBRUSH handle_ = nullptr;
};

// Drawing on a device context that someone else owns (here: a bitmap's).
class TCanvas : public TObject {
public:
    explicit TCanvas(HDC Handle) : handle_(Handle) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    HDC Handle() const { return handle_; }
    TBrush* Brush() { return &brush_; }
    // Fills Rect with the brush; raises EOutOfResources if GDI refuses.
    void FillRect(const TRect& Rect);

private:
    HDC handle_;
    TBrush brush_;
};

// An off-screen picture: a 32-bit top-down DIB section selected into a memory
// device context, which its Canvas draws on. A new bitmap is empty (0 x 0);
// changing its size keeps the overlapping pixels. Failing to get the memory
// DC or the pixels raises EOutOfResources and leaves the bitmap as it was.
class TBitmap : public TObject {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width_; }
    void SetWidth(int Width) { SetSize(Width, height_); }
    int Height() const { return height_; }
    void SetHeight(int Height) { SetSize(width_, Height); }
    void SetSize(int Width, int Height);

    TCanvas* Canvas() { return &canvas_; }
    // The DIB section, or null while the bitmap is empty.
    HBITMAP Handle() const { return bitmap_; }
    // The pixels of one row, top row 0, as 32-bit 0x00RRGGBB values.
    void* ScanLine(int Row) const;

private:
    // Declared first: the canvas draws on this DC.
    class TMemoryDC {
    public:
        TMemoryDC();
        ~TMemoryDC();
        TMemoryDC(const TMemoryDC&) = delete;
        TMemoryDC& operator=(const TMemoryDC&) = delete;
        HDC Handle() const { return dc_; }
        // The 1 x 1 bitmap a new DC holds, selected back before ours goes.
        HGDIOBJ InitialBitmap() const { return initialBitmap_; }

    private:
        HDC dc_;
        HGDIOBJ initialBitmap_;
    };

    TMemoryDC dc_;
    TCanvas canvas_;
    HBITMAP bitmap_ = nullptr;
    void* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};
