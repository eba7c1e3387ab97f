/*
 * Picks a visual from those a screen offers and builds the tables that turn picture pixels into
 * its pixel values. ChooseVisual comes first, and PixelFormat::SetUp then fills one table per
 * channel: shifted bits for TrueColor, or summands of an index into map_ for a cube or ramp. Cubes
 * and ramps are tried in shrinking sizes, in the shared colormap and then in a private one. After
 * a successful SetUp, converting a pixel is three look-ups and a sum, plus one more look-up where
 * map_ is filled.
 */
#include "x11_visual.h"

#include <algorithm>
#include <type_traits>

#include "x11_connection.h"

namespace win32::x11 {
namespace {

// The fewest colours a mapped visual must give for the picture to be told
// apart: four levels a primary (64 cells) for colour, sixteen greys.
constexpr int kMinimumCubeLevels = 4;
constexpr int kMinimumGreys = 16;

// Each round clears the lowest set bit, so 0xF800 takes five rounds and gives 5.
int Bits(unsigned long mask) {
    int bits = 0;
    for (; mask != 0; mask &= mask - 1) ++bits;
    return bits;
}

// Position of the lowest set bit: 11 for 0xF800. An empty mask gives 0; without the test for it
// the loop would not end.
int Shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Bits beyond the colour masks are alpha (the ARGB visuals of a compositing
// server): a compositing manager would show our pixels, whose top byte is
// zero, as transparent.
bool HasAlpha(const XVisualInfo& v) {
    // Depth 32 with three masks of 8 bits leaves 8 bits over and counts as alpha; depth 24 with
    // the same masks does not.
    return v.depth > Bits(v.red_mask | v.green_mask | v.blue_mask);
}

// Among visuals of `visualClass` with at least `cells` colormap cells, the
// default, else the one with the most cells.
const XVisualInfo* Mappable(const std::vector<XVisualInfo>& offered, VisualID defaultVisual,
                            int visualClass, int cells) {
    // The result points into the caller's vector and is valid only as long as that is. Among
    // equally large colormaps the first offered wins.
    const XVisualInfo* best = nullptr;
    for (const XVisualInfo& v : offered) {
        if (v.c_class != visualClass || v.colormap_size < cells) continue;
        if (v.visualid == defaultVisual) return &v;
        if (best == nullptr || v.colormap_size > best->colormap_size) best = &v;
    }
    return best;
}

}  // namespace

const XVisualInfo* ChooseVisual(const std::vector<XVisualInfo>& offered, VisualID defaultVisual) {
    const XVisualInfo* best = nullptr;
    for (const XVisualInfo& v : offered) {
        if (v.c_class != TrueColor) continue;
        // Tested before HasAlpha, so a TrueColor default is taken whatever its depth. Other
        // visuals must be free of alpha, and the deepest of them wins.
        if (v.visualid == defaultVisual) return &v;
        if (HasAlpha(v)) continue;
        if (best == nullptr || v.depth > best->depth) best = &v;
    }
    if (best != nullptr) return best;
    // Reached only without a usable TrueColor visual. The smallest cube needs 4 * 4 * 4 = 64
    // cells, so smaller colormaps are passed over.
    if (const XVisualInfo* v =
            Mappable(offered, defaultVisual, PseudoColor,
                     kMinimumCubeLevels * kMinimumCubeLevels * kMinimumCubeLevels))
        return v;
    return Mappable(offered, defaultVisual, GrayScale, kMinimumGreys);
}

std::string DescribeVisual(const XVisualInfo& visual) {
    static const char* const kClasses[] = {"StaticGray",  "GrayScale", "StaticColor",
                                           "PseudoColor", "TrueColor", "DirectColor"};
    // The names stand in the order of X's class numbers, 0 to 5; the range test keeps another
    // value from indexing past them.
    const char* name =
        visual.c_class >= 0 && visual.c_class < 6 ? kClasses[visual.c_class] : "unknown class";
    return std::string(name) + ", depth " + std::to_string(visual.depth);
}

bool PixelFormat::SetUp(Display* display, ::Window root, const XVisualInfo& visual,
                        Colormap defaultColormap, int bitsPerPixel) {
    bitsPerPixel_ = bitsPerPixel;
    if (visual.c_class == TrueColor) {
        if (!SetUpTrueColor(visual)) return false;
        // TrueColor cells are fixed by the server, so there is nothing to allocate in a new
        // colormap: AllocNone.
        colormap_ = defaultColormap != None
                        ? defaultColormap
                        : XCreateColormap(display, root, visual.visual, AllocNone);
        return true;
    }
    if (visual.c_class != PseudoColor && visual.c_class != GrayScale) return false;
    auto setUp = [&](Colormap colormap, bool privateMap) {
        return visual.c_class == PseudoColor ? SetUpCube(display, colormap, privateMap, visual)
                                             : SetUpRamp(display, colormap, privateMap, visual);
    };
    // Shared cells first; a colormap of our own (which the manager installs
    // while the window has the focus) when the default one is full.
    if (defaultColormap != None && setUp(defaultColormap, false)) {
        colormap_ = defaultColormap;
        return true;
    }
    // AllocAll makes every cell ours to write from the start, which is what WritableCells assumes
    // for a private map.
    const Colormap own = XCreateColormap(display, root, visual.visual, AllocAll);
    if (setUp(own, true)) {
        colormap_ = own;
        return true;
    }
    XFreeColormap(display, own);
    return false;
}

bool PixelFormat::SetUpTrueColor(const XVisualInfo& visual) {
    // Scales 0..255 to the channel's range, rounding to nearest, and moves it into place. For mask
    // 0xF800 the top is 31, so 128 becomes (128 * 31 + 127) / 255 = 16, shifted left by 11.
    // Returns the number of levels, here 32.
    auto fill = [](uint32_t* table, unsigned long mask) {
        const int shift = Shift(mask);
        const uint32_t top = static_cast<uint32_t>(mask >> shift);
        for (uint32_t v = 0; v < 256; ++v) table[v] = ((v * top + 127) / 255) << shift;
        return static_cast<int>(top) + 1;
    };
    if (visual.red_mask == 0 || visual.green_mask == 0 || visual.blue_mask == 0) return false;
    // The coarsest channel decides: masks of 5, 6 and 5 bits give 32 levels.
    levels_ = std::min({fill(red_, visual.red_mask), fill(green_, visual.green_mask),
                        fill(blue_, visual.blue_mask)});
    return true;
}

namespace {

// `count` cells of `colormap` that we may write: all of a colormap of our
// own (allocated with AllocAll), else taken from the shared one.
bool WritableCells(Display* display, Colormap colormap, bool privateMap, int count,
                   std::vector<unsigned long>& cells) {
    cells.resize(static_cast<size_t>(count));
    if (privateMap) {
        for (int i = 0; i < count; ++i)
            cells[static_cast<size_t>(i)] = static_cast<unsigned long>(i);
        return true;
    }
    // A full colormap makes the server send an error as well as a zero status; the trap keeps it
    // from Xlib's default handler, which would end the program.
    ErrorTrap trap(display);
    const Status allocated =
        XAllocColorCells(display, colormap, False, nullptr, 0, cells.data(), count);
    return allocated != 0 && !trap.Failed();
}

// Spreads the levels over X's full 16-bit range: level 3 of 6 gives 3 * 65535 / 5 = 39321. There
// must be at least two levels, or this divides by zero.
unsigned short Intensity(int level, int levels) {
    return static_cast<unsigned short>(level * 65535 / (levels - 1));
}

}  // namespace

bool PixelFormat::SetUpCube(Display* display, Colormap colormap, bool privateMap,
                            const XVisualInfo& visual) {
    for (int n = 6; n >= kMinimumCubeLevels; --n) {
        const int count = n * n * n;
        std::vector<unsigned long> cells;
        // Tries 216, 125 and 64 cells. The size test matters for a private map, where
        // WritableCells hands out indices without asking the server.
        if (count > visual.colormap_size ||
            !WritableCells(display, colormap, privateMap, count, cells))
            continue;
        std::vector<XColor> colors(static_cast<size_t>(count));
        // The index is red * n * n + green * n + blue, taken apart again here: with n = 6, cell
        // 123 is red 3, green 2, blue 3. The tables below must use the same order.
        for (int i = 0; i < count; ++i) {
            XColor& c = colors[static_cast<size_t>(i)];
            c.pixel = cells[static_cast<size_t>(i)];
            c.red = Intensity(i / (n * n), n);
            c.green = Intensity(i / n % n, n);
            c.blue = Intensity(i % n, n);
            c.flags = DoRed | DoGreen | DoBlue;
        }
        XStoreColors(display, colormap, colors.data(), count);
        for (uint32_t v = 0; v < 256; ++v) {
            const uint32_t level = (v * (n - 1) + 127) / 255;
            red_[v] = level * n * n;
            green_[v] = level * n;
            blue_[v] = level;
        }
        // Set only on success, since a filled map_ is what marks the format as mapped.
        map_ = std::move(cells);
        shift_ = 0;
        levels_ = n;
        return true;
    }
    return false;
}

bool PixelFormat::SetUpRamp(Display* display, Colormap colormap, bool privateMap,
                            const XVisualInfo& visual) {
    // Halves from at most 256 greys down to 16, so a crowded shared colormap still has a chance to
    // give enough cells.
    for (int n = std::min(visual.colormap_size, 256); n >= kMinimumGreys; n /= 2) {
        std::vector<unsigned long> cells;
        if (!WritableCells(display, colormap, privateMap, n, cells)) continue;
        std::vector<XColor> colors(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            XColor& c = colors[static_cast<size_t>(i)];
            c.pixel = cells[static_cast<size_t>(i)];
            c.red = c.green = c.blue = Intensity(i, n);
            c.flags = DoRed | DoGreen | DoBlue;
        }
        XStoreColors(display, colormap, colors.data(), n);
        // Luma (Rec. 601 weights in 1/256) picks the grey.
        for (uint32_t v = 0; v < 256; ++v) {
            // The weights add up to 256, so white sums to 255 * 256 = 65280 and, shifted by 8,
            // gives 255: the index stays within map_'s 256 entries.
            red_[v] = 77 * v;
            green_[v] = 150 * v;
            blue_[v] = 29 * v;
        }
        map_.resize(256);
        // Rounds each luma to the nearest grey: with 16 greys, luma 128 takes cell (128 * 15 +
        // 127) / 255 = 8.
        for (int l = 0; l < 256; ++l)
            map_[static_cast<size_t>(l)] = cells[static_cast<size_t>((l * (n - 1) + 127) / 255)];
        shift_ = 8;
        levels_ = n;
        return true;
    }
    return false;
}

void PixelFormat::ConvertRow(const uint32_t* from, int count, uint8_t* to) const {
    auto convert = [&](auto* out) {
        using Out = std::remove_pointer_t<decltype(out)>;
        // Decided once per row, so the TrueColor loop has no test per pixel. Its sum is the same
        // one Pixel makes.
        if (map_.empty()) {
            for (int i = 0; i < count; ++i) {
                const uint32_t p = from[i];
                out[i] = static_cast<Out>(red_[(p >> 16) & 0xFF] + green_[(p >> 8) & 0xFF] +
                                          blue_[p & 0xFF]);
            }
        } else {
            for (int i = 0; i < count; ++i) out[i] = static_cast<Out>(Pixel(from[i]));
        }
    };
    // The row at `to` must be aligned for the type written. The default case writes four bytes a
    // pixel, so a 24-bit row would be overrun.
    switch (bitsPerPixel_) {
        case 8:
            convert(to);
            break;
        case 16:
            convert(reinterpret_cast<uint16_t*>(to));
            break;
        default:
            convert(reinterpret_cast<uint32_t*>(to));
            break;
    }
}

}  // namespace win32::x11
