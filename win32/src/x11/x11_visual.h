// Which X visual the layer's windows use, and how a 32-bit DIB pixel
// (0x00RRGGBB) becomes a pixel value of it.
//
// Pictures are true colour. A TrueColor visual takes them through its masks;
// where the default visual is something else (an 8-bit PseudoColor screen, a
// DirectColor default whose colormap nobody has set), the screen's best
// TrueColor visual is used with a colormap of its own. Without one, a
// PseudoColor (or GrayScale) visual gets a colour cube (or grey ramp)
// allocated in a colormap, and pictures are mapped onto it. Anything else
// (static colormaps, DirectColor alone) is refused rather than shown wrong.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

namespace win32::x11 {

// The visual to draw on among those a screen offers, or null when none fits.
const XVisualInfo* ChooseVisual(const std::vector<XVisualInfo>& offered, VisualID defaultVisual);

// "PseudoColor, depth 8", for messages.
std::string DescribeVisual(const XVisualInfo& visual);

class PixelFormat {
public:
    // Prepares pixels for `visual`, whose pixmaps have `bitsPerPixel`. A
    // visual that is the screen's default shares `defaultColormap` when its
    // colours fit there; others get a colormap of their own. False when the
    // colours cannot be had.
    bool SetUp(Display* display, ::Window root, const XVisualInfo& visual, Colormap defaultColormap,
               int bitsPerPixel);

    Colormap colormap() const { return colormap_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    // A colour cube or grey ramp stands between pictures and the screen.
    bool Mapped() const { return !map_.empty(); }
    // How many levels each primary has on screen, for telling quantisation
    // from a wrong colour.
    int Levels() const { return levels_; }

    unsigned long Pixel(unsigned r, unsigned g, unsigned b) const {
        const uint32_t sum = red_[r & 0xFF] + green_[g & 0xFF] + blue_[b & 0xFF];
        return map_.empty() ? sum : map_[sum >> shift_];
    }
    unsigned long Pixel(uint32_t rgb) const { return Pixel(rgb >> 16, rgb >> 8, rgb); }

    // Writes `count` DIB pixels at `to` in the visual's format, BitsPerPixel()
    // bits each in the host's byte order; for 8, 16 and 32 bits a pixel only
    // (others take XPutPixel).
    void ConvertRow(const uint32_t* from, int count, uint8_t* to) const;

private:
    bool SetUpTrueColor(const XVisualInfo& visual);
    bool SetUpCube(Display* display, Colormap colormap, bool privateMap, const XVisualInfo& visual);
    bool SetUpRamp(Display* display, Colormap colormap, bool privateMap, const XVisualInfo& visual);

    // Per channel: TrueColor, the channel's bits in place; mapped, a weight
    // whose sum (shifted by shift_) indexes map_.
    uint32_t red_[256] = {}, green_[256] = {}, blue_[256] = {};
    std::vector<unsigned long> map_;
    int shift_ = 0;
    int bitsPerPixel_ = 32;
    int levels_ = 256;
    Colormap colormap_ = None;
};

}  // namespace win32::x11
