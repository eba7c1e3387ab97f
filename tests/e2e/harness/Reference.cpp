/*
 * Draws the chart in this process, keeps the pixels, and hands them out as the picture a screen is
 * compared with. Render does the drawing on the first call of ChartReference; ExpectedClient cuts
 * the kept picture to a client area, and ReferenceFaults samples it at fixed points, collecting a
 * line of text for each colour out of tolerance.
 */
#include "Reference.h"

#include <windows.h>
#include <gdiplus.h>

#include <cstdio>
#include <stdexcept>

#include "RadarChart.h"
#include "dib_canvas.h"

namespace e2e {

namespace {

Image Render() {
    // Declared before the canvas, so it is destroyed after it, once the drawing is done.
    const testing_support::Started gdiplus;
    const testing_support::Canvas dib(DesignedWidth, DesignedHeight);  // black
    if (dib.MemoryRow(0) == nullptr) throw std::runtime_error("cannot make the reference bitmap");
    DrawRadarChart(dib.Dc());
    // GDI may hold calls back in a batch; the flush completes them before the bitmap's memory is
    // read directly.
    GdiFlush();

    Image out(DesignedWidth, DesignedHeight);
    for (int y = 0; y < DesignedHeight; ++y)
        for (int x = 0; x < DesignedWidth; ++x)
            out.Pixels[size_t(y) * DesignedWidth + x] = dib.ImageRow(y)[x] & 0xFFFFFF;
    return out;
}

}  // namespace

const Image& ChartReference() {
    // Initialised on the first call, even when threads race for it; if Render throws, the next
    // call tries again.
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
            // Testing d and -d bounds the difference both ways: 0xA9 is 169, so a tolerance of 3
            // accepts 166 to 172.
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
