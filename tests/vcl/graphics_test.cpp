// The off-screen bitmap and its canvas, on GDI memory DCs only (no window).
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "vcl/SysUtils.h"

namespace {

// The pixel a COLORREF becomes in a 32-bit DIB: 0x00RRGGBB.
uint32_t Pixel(COLORREF color) {
    // A COLORREF holds red in its lowest byte and the DIB holds blue there, so the outer two
    // channels trade places: RGB(255, 0, 0) is 0x0000FF as a COLORREF and comes out as 0xFF0000.
    return (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) |
           GetBValue(color);
}

uint32_t PixelAt(const TBitmap& bitmap, int x, int y) {
    // The mask drops the fourth byte, which carries no colour, so that the tests compare red,
    // green and blue alone. x is not checked against the width, so callers must stay inside the
    // row.
    return static_cast<const uint32_t*>(bitmap.ScanLine(y))[x] & 0xFFFFFF;
}

void Fill(TBitmap& bitmap, TColor color, const TRect& rect) {
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect(rect);
}

TEST(Bitmap, StartsEmptyOnAMemoryDC) {
    TBitmap bitmap;
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_EQ(bitmap.Handle(), nullptr);
    ASSERT_NE(bitmap.Canvas()->Handle(), nullptr);
    EXPECT_EQ(GetObjectType(bitmap.Canvas()->Handle()), DWORD(OBJ_MEMDC));
}

TEST(Bitmap, GetsPixelsOnceBothSidesAreSet) {
    TBitmap bitmap;
    bitmap.SetWidth(615);
    EXPECT_EQ(bitmap.Handle(), nullptr) << "615 x 0 has no pixels";
    bitmap.SetHeight(582);
    ASSERT_NE(bitmap.Handle(), nullptr);
    EXPECT_EQ(bitmap.Width(), 615);
    EXPECT_EQ(bitmap.Height(), 582);
    EXPECT_EQ(GetCurrentObject(bitmap.Canvas()->Handle(), OBJ_BITMAP), bitmap.Handle())
        << "the canvas draws on the bitmap";

    DIBSECTION dib{};
    // GetObject fills a whole DIBSECTION, and returns its size, only for a bitmap made as a DIB
    // section; for another kind it returns the smaller size of BITMAP.
    ASSERT_EQ(GetObject(bitmap.Handle(), sizeof dib, &dib), int(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmWidth, 615);
    EXPECT_EQ(dib.dsBm.bmHeight, 582);
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
}

struct FillCase {
    const char* Label;
    TRect Rect;
};

void PrintTo(const FillCase& fill, std::ostream* os) {
    *os << fill.Label;
}

// Right and bottom edges are exclusive: (2, 3, 7, 9) covers columns 2 to 6 and rows 3 to 8, 30
// pixels, and (4, 4, 4, 9) has no column at all.
const FillCase kFills[] = {
    {"Inside", TRect(2, 3, 7, 9)},
    {"TopRow", TRect(0, 0, 10, 1)},  // row 0 of the pixels is the top of the picture
    {"BeyondTheEdges", TRect(-5, 8, 100, 100)},
    {"Empty", TRect(4, 4, 4, 9)},
};

class FillsTheRectangleOnly : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillsTheRectangleOnly, ClippedToTheBitmap) {
    TBitmap bitmap;
    bitmap.SetSize(10, 12);
    Fill(bitmap, clWhite, TRect(0, 0, 10, 12));
    const TRect& r = GetParam().Rect;
    Fill(bitmap, clBlack, r);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 10; ++x) {
            // x and y run over the bitmap only, so the plain half-open test also covers clipping:
            // (-5, 8, 100, 100) holds for all ten columns of rows 8 to 11, 40 black pixels.
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            ASSERT_EQ(PixelAt(bitmap, x, y), inside ? 0x000000u : 0xFFFFFFu)
                << "at (" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Canvas, FillsTheRectangleOnly, ::testing::ValuesIn(kFills),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(Bitmap, ResizingKeepsTheSharedPixels) {
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    Fill(bitmap, clWhite, TRect(0, 0, 4, 4));
    Fill(bitmap, clLime, TRect(1, 1, 2, 2));
    // Going from 4 to 6 columns changes the row length from 16 to 24 bytes, so copying the pixels
    // as one block would misplace the rows after the first. Columns 0 to 3 of rows 0 to 2 are
    // shared, and (3, 2) is their far corner.
    bitmap.SetSize(6, 3);
    EXPECT_EQ(PixelAt(bitmap, 1, 1), 0x00FF00u);
    EXPECT_EQ(PixelAt(bitmap, 3, 2), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFFFFFFu);
}

// A size whose pixels cannot be had. 32767 x 32767 is 4 GiB: more than a
// 32-bit process can address, and past our Linux layer's 2 GiB bitmap limit;
// but a 64-bit Windows process can have it, so there the size is 65535 x 65535
// (16 GiB), past the 4 GiB that a DIB section's size can count.
#ifdef _WIN64
constexpr int kImpossibleSide = 65535;
#else
constexpr int kImpossibleSide = 32767;
#endif

TEST(Bitmap, SizeThatCannotBeHadRaisesAndKeepsTheBitmap) {
    TBitmap bitmap;
    bitmap.SetSize(5, 5);
    Fill(bitmap, clRed, TRect(0, 0, 5, 5));
    const HBITMAP before = bitmap.Handle();
    // The refusal has to come before the old bitmap is given up: the same handle and a red far
    // corner show that it is still there with its pixels.
    EXPECT_THROW(bitmap.SetSize(kImpossibleSide, kImpossibleSide), EOutOfResources);
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 5);
    EXPECT_EQ(bitmap.Handle(), before);
    EXPECT_EQ(PixelAt(bitmap, 4, 4), 0xFF0000u);
}

TEST(Bitmap, SizeRefusalSaysWhatWasAskedFor) {
    TBitmap bitmap;
    // The width alone succeeds, as 0 rows need no pixels. The failure comes from SetHeight, whose
    // message must therefore include the width set earlier.
    bitmap.SetWidth(kImpossibleSide);
    try {
        bitmap.SetHeight(kImpossibleSide);
        FAIL() << "no exception";
    } catch (const EOutOfResources& error) {
        const std::string asked =
            std::to_string(kImpossibleSide) + " x " + std::to_string(kImpossibleSide);
        EXPECT_NE(error.Message().find(asked), std::string::npos) << error.Message();
    }
}

TEST(Bitmap, NegativeSizeIsRefused) {
    TBitmap bitmap;
    EXPECT_THROW(bitmap.SetWidth(-1), EInvalidOperation);
    // The width 3 is valid by itself, so a width of 0 afterwards shows that a bad height keeps the
    // good width from being stored.
    EXPECT_THROW(bitmap.SetSize(3, -3), EInvalidOperation);
    EXPECT_EQ(bitmap.Width(), 0);
}

TEST(Bitmap, ShrinkingToNothingReleasesThePixels) {
    TBitmap bitmap;
    bitmap.SetSize(8, 8);
    bitmap.SetHeight(0);
    EXPECT_EQ(bitmap.Handle(), nullptr);
    EXPECT_THROW(bitmap.ScanLine(0), EInvalidOperation);
}

TEST(Canvas, BrushFollowsColourChanges) {
    TBitmap bitmap;
    bitmap.SetSize(2, 1);
    TBrush* brush = bitmap.Canvas()->Brush();
    brush->SetColor(clRed);
    bitmap.Canvas()->FillRect(TRect(0, 0, 1, 1));
    // The same TBrush is recoloured after it has been used: a GDI brush kept from the red fill
    // would paint pixel (1, 0) red too.
    brush->SetColor(clBlue);
    bitmap.Canvas()->FillRect(TRect(1, 0, 2, 1));
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFF0000u);
    EXPECT_EQ(PixelAt(bitmap, 1, 0), 0x0000FFu);
}

TEST(Canvas, SystemColoursFillWithTheSystemSetting) {
    TBitmap bitmap;
    bitmap.SetSize(1, 1);
    Fill(bitmap, clBtnFace, TRect(0, 0, 1, 1));
    EXPECT_EQ(PixelAt(bitmap, 0, 0), Pixel(GetSysColor(COLOR_BTNFACE)));
}

struct ColourCase {
    const char* Name;
    TColor Color;
    int SystemIndex;  // -1: a plain RGB value
    COLORREF Rgb;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.Name;
}

const ColourCase kColours[] = {
    {"clBlack", clBlack, -1, RGB(0, 0, 0)},
    {"clWhite", clWhite, -1, RGB(255, 255, 255)},
    {"clRed", clRed, -1, RGB(255, 0, 0)},
    {"clBlue", clBlue, -1, RGB(0, 0, 255)},
    {"clSilver", clSilver, -1, RGB(192, 192, 192)},
    {"clBtnFace", clBtnFace, COLOR_BTNFACE, 0},
    {"clWindowText", clWindowText, COLOR_WINDOWTEXT, 0},
    {"clWindow", clWindow, COLOR_WINDOW, 0},
};

class ColourToRgb : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourToRgb, ResolvesSystemColoursThroughGetSysColor) {
    const ColourCase& c = GetParam();
    // -1 marks a plain colour because 0 is a valid system index. In rows with an index, Rgb is not
    // read.
    const COLORREF expected = c.SystemIndex >= 0 ? GetSysColor(c.SystemIndex) : c.Rgb;
    EXPECT_EQ(ColorToRGB(c.Color), expected);
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourToRgb, ::testing::ValuesIn(kColours),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Colours, StreamIdentifiersNameTheirColours) {
    int64_t value = 0;
    ASSERT_TRUE(IdentToColor("clBtnFace", value));
    EXPECT_EQ(value, clBtnFace);
    // The lookup ignores case, yet one wrong letter, as in clBtnFase below, makes it fail.
    ASSERT_TRUE(IdentToColor("CLWINDOWTEXT", value));
    EXPECT_EQ(value, clWindowText);
    EXPECT_FALSE(IdentToColor("clBtnFase", value));
    ASSERT_TRUE(IdentToCharset("DEFAULT_CHARSET", value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(IdentToCharset("clBtnFace", value));
}

}  // namespace
