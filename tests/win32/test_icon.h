// What data/test.ico holds, as the layer must read it: each image's size and
// its pixels as 0xAARRGGBB with straight alpha, rows top to bottom. The file
// has, in this order: 4x4 at 32 bits with alpha, 2x2 at 24 bits with a mask,
// a damaged PNG image (a signature and no header: left out), 3x3 at 4 bits with a palette
// and a mask, and 1x1 at 32 bits whose alpha is all zero (so the mask counts).
#pragma once

#include <cstdint>
#include <vector>

namespace testicon {

struct Picture {
    int Width, Height;
    std::vector<uint32_t> Pixels;
};

inline uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// The images the layer reads, largest first.
inline std::vector<Picture> Decoded() {
    Picture four{4, 4, {}};
    const unsigned alpha[4] = {0x00, 0x55, 0xAA, 0xFF};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            four.Pixels.push_back(Argb(alpha[x], 0x10 * y + 1, 0x20 + x, 0x30 + y));
    Picture three{3, 3, {}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const bool odd = (x + y) % 2 != 0;
            const bool transparent = x == 0 && y == 0;
            three.Pixels.push_back(odd ? Argb(0xFF, 0xAA, 0xBB, 0xCC)
                                       : Argb(transparent ? 0 : 0xFF, 0x11, 0x22, 0x33));
        }
    Picture two{2, 2, {}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            two.Pixels.push_back(Argb(x == 1 && y == 0 ? 0 : 0xFF, 0x40 + x, 0x50 + y, 0x60));
    Picture one{1, 1, {Argb(0xFF, 0x56, 0x34, 0x12)}};
    return {four, three, two, one};
}

// _NET_WM_ICON of those images: width, height, then the pixels, per image.
inline std::vector<unsigned long> NetWmIcon() {
    std::vector<unsigned long> property;
    for (const Picture& picture : Decoded()) {
        property.push_back(picture.Width);
        property.push_back(picture.Height);
        property.insert(property.end(), picture.Pixels.begin(), picture.Pixels.end());
    }
    return property;
}

}  // namespace testicon
