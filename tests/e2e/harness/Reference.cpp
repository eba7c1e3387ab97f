#include "Reference.h"

#include <windows.h>
#include <gdiplus.h>

#include <cstdio>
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

std::string ReferenceFaults() {
    struct Probe {
        const char* What;
        int X, Y;
        uint32_t Rgb;
        int Tolerance;
    };
    // Inside solid parts, clear of anti-aliased edges. The fill is yellow at
    // alpha 50 laid five times: 255 * (1 - (205/255)^5) = 169 over black.
    static const Probe probes[] = {
        {"ring, bottom", 300, 500, 0x808080, 0},
        {"ring, left", 100, 300, 0x808080, 0},
        {"spoke", 241, 380, 0xFFFFFF, 0},
        {"tick on the first spoke", 308, 128, 0xFFFFFF, 0},
        {"pentagon, bottom edge", 300, 461, 0xC0C0C0, 0},
        {"pentagon over the ring", 300, 103, 0xC0C0C0, 0},
        {"fill over black", 350, 260, 0xA9A900, 3},
        {"fill over a spoke", 300, 200, 0xFFFF56, 3},
        {"black between pentagon and ring", 196, 157, 0x000000, 0},
        {"black background", 20, 20, 0x000000, 0},
        {"black beyond the ring", 610, 577, 0x000000, 0},
    };
    const Image& r = ChartReference();
    std::string faults;
    for (const Probe& p : probes) {
        const uint32_t got = r.At(p.X, p.Y);
        bool ok = true;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d =
                static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((p.Rgb >> shift) & 0xFF);
            ok = ok && d <= p.Tolerance && -d <= p.Tolerance;
        }
        if (ok) continue;
        char line[160];
        std::snprintf(line, sizeof line, "%s at (%d, %d) is #%06x, not #%06x; ", p.What, p.X, p.Y,
                      static_cast<unsigned>(got), static_cast<unsigned>(p.Rgb));
        faults += line;
    }
    return faults;
}

Image ExpectedClient(int width, int height) {
    return Crop(ChartReference(), width, height, 0);
}

}  // namespace e2e
