#include "Reference.h"

#include <windows.h>
#include <gdiplus.h>

#include <stdexcept>

#include "RadarChart.h"

namespace e2e {

namespace {

Image Render() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = DesignedWidth;
    info.bmiHeader.biHeight = -DesignedHeight;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !bitmap || !bits) throw std::runtime_error("cannot make the reference bitmap");
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, DesignedWidth, DesignedHeight};
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &all, black);
    DeleteObject(black);

    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    DrawRadarChart(dc);
    Gdiplus::GdiplusShutdown(token);
    GdiFlush();

    Image out(DesignedWidth, DesignedHeight);
    const auto* px = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < out.Pixels.size(); ++i) out.Pixels[i] = px[i] & 0xFFFFFF;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return out;
}

}  // namespace

const Image& ChartReference() {
    static const Image reference = Render();
    return reference;
}

Image ExpectedClient(int width, int height) {
    return Crop(ChartReference(), width, height, 0);
}

}  // namespace e2e
