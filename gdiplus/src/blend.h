// The compositor's pixel arithmetic: source-over of premultiplied 32-bit
// pixels, rounded as pixman rounds. Where SSE2 is there (every x86-64) the
// blends have a vector form as well, which the rasteriser then uses; the
// scalar forms are compiled everywhere, so that the two can be held to the
// same results.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Gdiplus {
namespace raster {
namespace blend {

// x * a / 255 for each of the four bytes of x, rounded as pixman rounds.
inline uint32_t MulUn8x4(uint32_t x, uint32_t a) {
    uint32_t rb = (x & 0x00FF00FFu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((x >> 8) & 0x00FF00FFu) * a + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Source-over of a premultiplied source: s + d * (255 - alpha(s)) / 255. The
// sum cannot pass 255 in any byte, since no premultiplied byte exceeds alpha.
inline uint32_t Over(uint32_t source, uint32_t inverseAlpha, uint32_t dest) {
    return source + MulUn8x4(dest, inverseAlpha);
}

// x * a / 255 for one byte, rounded as MulUn8x4 rounds each of its four.
inline uint32_t MulUn8(uint32_t x, uint32_t a) {
    const uint32_t t = x * a + 0x80u;
    return (t + (t >> 8)) >> 8;
}

// Source-over of a premultiplied source through coverage onto one pixel:
// MulUn8x4(source, coverage), then Over.
inline uint32_t BlendOneScalar(uint32_t source, uint32_t coverage, uint32_t dest) {
    const uint32_t s = MulUn8x4(source, coverage);
    return Over(s, 255 - (s >> 24), dest);
}

// Source-over of one colour onto every pixel of a run; returns end.
inline uint32_t* OverRunScalar(uint32_t source, uint32_t inverseAlpha, uint32_t* pixel,
                               uint32_t* end) {
    for (; pixel < end; ++pixel) *pixel = Over(source, inverseAlpha, *pixel);
    return pixel;
}

#if defined(__SSE2__)
// BlendOneScalar with pixel and source scaled in one register ([d | s] by
// [255 - a' | coverage]) and the halves added: half the instructions of two
// four-byte multiplies, and a boundary pixel of every stroke goes through
// here.
inline uint32_t BlendOneSse2(uint32_t source, uint32_t coverage, uint32_t dest) {
    const uint32_t inverse = 255 - MulUn8(source >> 24, coverage);
    const __m128i zero = _mm_setzero_si128();
    const __m128i pair = _mm_unpacklo_epi8(
        _mm_cvtsi64_si128(static_cast<long long>(dest | (uint64_t{source} << 32))), zero);
    __m128i k = _mm_cvtsi32_si128(static_cast<int>(inverse | (coverage << 16)));
    k = _mm_unpacklo_epi16(k, k);  // inverse, inverse, coverage, coverage
    k = _mm_unpacklo_epi32(k, k);  // inverse x 4, coverage x 4
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(pair, k), _mm_set1_epi16(0x80));
    const __m128i scaled = _mm_mulhi_epu16(t, _mm_set1_epi16(257));  // as in OverRunSse2
    const __m128i sum = _mm_add_epi16(scaled, _mm_srli_si128(scaled, 8));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, zero)));
}

// OverRunScalar four pixels at a time, in 16-bit lanes: the inside of a
// translucent fill is one long run per row, and this loop is most of what
// such a fill costs. Returns where it stopped, fewer than four pixels before
// end; Over does the rest.
inline uint32_t* OverRunSse2(uint32_t source, uint32_t inverseAlpha, uint32_t* pixel,
                             uint32_t* end) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i src = _mm_set1_epi32(static_cast<int>(source));
    const __m128i inv = _mm_set1_epi16(static_cast<short>(inverseAlpha));
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i by257 = _mm_set1_epi16(257);
    // (t + (t >> 8)) >> 8 is (t * 257) >> 16 for every t below 65536: one
    // high-half multiply instead of two shifts and an add.
    auto scale = [&](__m128i x) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, inv), half);
        return _mm_mulhi_epu16(t, by257);
    };
    for (; end - pixel >= 4; pixel += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
        const __m128i lo = scale(_mm_unpacklo_epi8(d, zero));
        const __m128i hi = scale(_mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel),
                         _mm_add_epi8(_mm_packus_epi16(lo, hi), src));
    }
    return pixel;
}
#endif

// The forms the rasteriser uses: the vector ones where SSE2 is there.
inline uint32_t BlendOne(uint32_t source, uint32_t coverage, uint32_t dest) {
#if defined(__SSE2__)
    return BlendOneSse2(source, coverage, dest);
#else
    return BlendOneScalar(source, coverage, dest);
#endif
}

// Returns where it stopped; Over does the rest.
inline uint32_t* OverRun(uint32_t source, uint32_t inverseAlpha, uint32_t* pixel, uint32_t* end) {
#if defined(__SSE2__)
    return OverRunSse2(source, inverseAlpha, pixel, end);
#else
    (void)source;
    (void)inverseAlpha;
    (void)end;
    return pixel;
#endif
}

// An opaque run: four pixels a store where SSE2 is there (std::fill stays a
// pixel at a time here), most of a wide opaque stroke's cost otherwise.
inline void Fill(uint32_t value, uint32_t* pixel, uint32_t* end) {
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    for (; end - pixel >= 4; pixel += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), v);
#endif
    for (; pixel < end; ++pixel) *pixel = value;
}

}  // namespace blend
}  // namespace raster
}  // namespace Gdiplus
