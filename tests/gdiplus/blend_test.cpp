// The compositor's pixel arithmetic (blend.h): the rounding of its scalar
// forms, over every byte value, and its SSE2 forms against the scalar ones
// on random pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "blend.h"

namespace {

using namespace Gdiplus::raster::blend;

// A premultiplied pixel: no colour byte above its alpha.
uint32_t Premultiplied(std::mt19937& random) {
    const uint32_t alpha = random() % 256;
    uint32_t pixel = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8)
        pixel |= (alpha == 0 ? 0 : random() % (alpha + 1)) << shift;
    return pixel;
}

uint32_t Byte(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// x * a / 255 to the nearest integer, for every byte and factor, in each
// byte of four alike.
TEST(PixelArithmetic, ScalingRoundsToTheNearest) {
    for (uint32_t x = 0; x < 256; ++x)
        for (uint32_t a = 0; a < 256; ++a) {
            const uint32_t nearest = static_cast<uint32_t>(std::floor(x * a / 255.0 + 0.5));
            ASSERT_EQ(MulUn8(x, a), nearest) << x << " * " << a;
            const uint32_t four = MulUn8x4(x | (x << 8) | (x << 16) | (x << 24), a);
            ASSERT_EQ(four, nearest | (nearest << 8) | (nearest << 16) | (nearest << 24))
                << x << " * " << a;
        }
}

// Source-over through coverage: each byte is the covered source plus what
// it leaves of the pixel beneath, within three roundings of half a level
// (the covered source, its alpha, and the pixel scaled by what is left).
TEST(PixelArithmetic, ScalarPixelIsSourceOverThroughCoverage) {
    std::mt19937 random(20261218);
    for (int trial = 0; trial < 100000; ++trial) {
        const uint32_t source = Premultiplied(random), dest = random(), coverage = random() % 256;
        const uint32_t blended = BlendOneScalar(source, coverage, dest);
        const double kept = 1.0 - Byte(source, 24) * coverage / (255.0 * 255.0);
        for (int shift = 0; shift < 32; shift += 8) {
            const double exact = Byte(source, shift) * coverage / 255.0 + Byte(dest, shift) * kept;
            ASSERT_NEAR(Byte(blended, shift), exact, 1.5)
                << std::hex << "source " << source << " coverage " << coverage << " dest " << dest;
        }
    }
}

#if defined(__SSE2__)

TEST(PixelArithmetic, VectorPixelEqualsTheScalarForm) {
    std::mt19937 random(42);
    for (int trial = 0; trial < 1000000; ++trial) {
        const uint32_t source = Premultiplied(random), dest = random(), coverage = random() % 256;
        ASSERT_EQ(BlendOneSse2(source, coverage, dest), BlendOneScalar(source, coverage, dest))
            << std::hex << "source " << source << " coverage " << coverage << " dest " << dest;
    }
    // And the ends: no coverage, full coverage, clear and opaque sources.
    for (const uint32_t source : {0x00000000u, 0xFFFFFFFFu, 0xFF000000u, 0x32323200u, 0x80804020u})
        for (uint32_t coverage = 0; coverage < 256; ++coverage)
            for (const uint32_t dest : {0x00000000u, 0xFFFFFFFFu, 0x00FF00FFu, 0x12345678u})
                ASSERT_EQ(BlendOneSse2(source, coverage, dest),
                          BlendOneScalar(source, coverage, dest))
                    << std::hex << "source " << source << " coverage " << coverage << " dest "
                    << dest;
}

// Runs of every length up to a few blocks, at every alignment: the vector
// form stops short of the end by fewer than four pixels, and it and Over on
// the rest leave what the scalar form leaves.
TEST(PixelArithmetic, VectorRunEqualsTheScalarForm) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 20000; ++trial) {
        const uint32_t source = Premultiplied(random);
        const uint32_t inverse = 255 - (source >> 24);
        const size_t offset = random() % 4, length = random() % 40;
        std::vector<uint32_t> vector(offset + length), scalar;
        for (uint32_t& pixel : vector) pixel = random();
        scalar = vector;

        uint32_t* const begin = vector.data() + offset;
        uint32_t* const end = begin + length;
        uint32_t* stopped = OverRunSse2(source, inverse, begin, end);
        ASSERT_GE(stopped, begin);
        ASSERT_LE(stopped, end);
        ASSERT_LT(end - stopped, 4) << "length " << length;
        for (; stopped < end; ++stopped) *stopped = Over(source, inverse, *stopped);
        ASSERT_EQ(
            OverRunScalar(source, inverse, scalar.data() + offset, scalar.data() + offset + length),
            scalar.data() + offset + length);
        ASSERT_EQ(vector, scalar) << std::hex << "source " << source << ", length " << std::dec
                                  << length;
    }
}

#else

TEST(PixelArithmetic, VectorFormsNeedSse2) {
    GTEST_SKIP() << "built without SSE2: the rasteriser uses the scalar forms alone";
}

#endif

}  // namespace
