// For tests and benchmarks: 32-bit DIB sections; a memory DC holding one of a chosen size and
// row order, read back pixel by pixel; and GDI+ started for a scope.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <cstring>
#include <ostream>

namespace testing_support {

struct Rgb {
    int R = 0, G = 0, B = 0;
    bool operator==(const Rgb& o) const { return R == o.R && G == o.G && B == o.B; }
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.R << ", " << c.G << ", " << c.B << ")";
}

// A 32-bit BI_RGB DIB section, top-down or bottom-up, as the framework makes them; *bits
// receives where its pixels lie.
inline HBITMAP CreateDib32(int width, int height, bool topDown, void** bits, HDC dc = nullptr) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

class Canvas {
public:
    Canvas(int width, int height, bool bottomUp = false)
        : width_(width), height_(height), bottomUp_(bottomUp) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDib32(width, height, !bottomUp, &bits_, dc_);
        old_ = SelectObject(dc_, bitmap_);
        Clear(0);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The DIB was made and is selected: Dc() draws into it.
    bool Ready() const { return bits_ != nullptr && old_ != nullptr; }
    HDC Dc() const { return dc_; }
    HBITMAP Bitmap() const { return bitmap_; }
    HGDIOBJ DefaultBitmap() const { return old_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Every pixel set to 0x00RRGGBB.
    void Clear(uint32_t rgb) {
        if (bits_ == nullptr) return;  // the DIB could not be made; Dc() draws nowhere
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) MemoryRow(y)[x] = rgb;
    }

    // Image row y (0 = top) as it lies in memory: a bottom-up DIB keeps the
    // bottom row first.
    uint32_t* ImageRow(int y) const { return MemoryRow(bottomUp_ ? height_ - 1 - y : y); }
    uint32_t* MemoryRow(int memoryRow) const {
        return static_cast<uint32_t*>(bits_) + static_cast<size_t>(memoryRow) * width_;
    }

    Rgb At(int x, int y) const {
        const uint32_t p = ImageRow(y)[x];
        return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }
    int Green(int x, int y) const { return At(x, y).G; }

    // True when no pixel differs from rgb (the unused byte is ignored).
    bool AllEqual(uint32_t rgb) const {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if ((MemoryRow(y)[x] & 0x00FFFFFF) != rgb) return false;
        return true;
    }

    // Pixels whose green channel lies strictly between 0 and 255.
    int IntermediatePixels() const {
        int count = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const int g = Green(x, y);
                if (g > 0 && g < 255) ++count;
            }
        return count;
    }

private:
    int width_, height_;
    bool bottomUp_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
};

// GDI+ started for the lifetime of the object.
class Started {
public:
    Started() {
        Gdiplus::GdiplusStartupInput input;
        status_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    ~Started() {
        if (status_ == Gdiplus::Ok) Gdiplus::GdiplusShutdown(token_);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    Gdiplus::Status StartupStatus() const { return status_; }

private:
    ULONG_PTR token_ = 0;
    Gdiplus::Status status_;
};

}  // namespace testing_support
