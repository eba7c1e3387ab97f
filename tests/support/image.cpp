/*
 * Moves pictures between Image and PNG files through cairo, compares them pixel by pixel and cuts
 * pieces out of them. Compare fills an ImageDiff, which the stream operator words as a message,
 * while SaveForInspection writes both pictures and a map of their differences. Image packs its
 * rows without gaps but cairo's rows lie stride bytes apart, so pixels cross between the two row
 * by row.
 */
#include "image.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <iomanip>

namespace testing_support {

namespace {

// The largest difference among blue, green and red, at shifts 0, 8 and 16; the top byte is left
// out. For 0x102030 and 0x112A30 they are 0, 10 and 1, so the result is 10.
int ChannelDelta(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d =
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = std::max(worst, d);
    }
    return worst;
}

}  // namespace

bool WritePng(const Image& image, const std::string& path) {
    // An empty picture, such as LoadPng returns on failure, is refused here.
    if (image.Width <= 0 || image.Height <= 0) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.Width, image.Height);
    // cairo wants a flush before its pixels are touched directly, and mark_dirty afterwards so
    // that it notices the change.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.Height; ++y) {
        // The stride counts bytes, so the row is found on the byte pointer before the cast.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.Width; ++x) row[x] = image.At(x, y);
    }
    cairo_surface_mark_dirty(s);
    const bool written = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return written;
}

std::ostream& operator<<(std::ostream& out, const ImageDiff& d) {
    if (!d.SameSize) return out << "pictures differ in size";
    if (d.Mismatches == 0) return out << "pictures identical";
    // setw holds for one value only and is repeated; hex and the fill character persist, so they
    // are reset for the caller's stream.
    return out << d.Mismatches << " pixels differ; first at (" << d.FirstX << ", " << d.FirstY
               << "): on screen #" << std::hex << std::setw(6) << std::setfill('0') << d.Actual
               << ", expected #" << std::setw(6) << d.Expected << std::dec << std::setfill(' ')
               << "; largest channel difference " << d.MaxChannelDelta;
}

ImageDiff Compare(const Image& actual, const Image& expected) {
    ImageDiff d;
    d.SameSize = actual.Width == expected.Width && actual.Height == expected.Height;
    // Mismatches is still 0 here, so SameSize must be checked before that count means anything.
    if (!d.SameSize) return d;
    for (int y = 0; y < actual.Height; ++y) {
        for (int x = 0; x < actual.Width; ++x) {
            const uint32_t a = actual.At(x, y), e = expected.At(x, y);
            if (a == e) continue;
            // The count is 0 only at the first mismatch, which in this scan is the leftmost one of
            // the topmost differing row.
            if (d.Mismatches++ == 0) {
                d.FirstX = x;
                d.FirstY = y;
                d.Actual = a;
                d.Expected = e;
            }
            d.MaxChannelDelta = std::max(d.MaxChannelDelta, ChannelDelta(a, e));
        }
    }
    return d;
}

Image Crop(const Image& picture, int width, int height, uint32_t fill) {
    Image out(width, height, fill);
    // Cropping a 100x50 picture to 80x60 copies 80 pixels from each of 50 rows; the last 10 rows
    // keep the fill.
    const int w = std::min(width, picture.Width), h = std::min(height, picture.Height);
    for (int y = 0; y < h; ++y)
        std::copy_n(&picture.Pixels[static_cast<size_t>(y) * picture.Width], w,
                    &out.Pixels[static_cast<size_t>(y) * width]);
    return out;
}

std::string SaveForInspection(const std::string& name, const Image& actual, const Image& expected) {
    const std::string prefix = std::string(TEST_ARTIFACT_DIR) + "/" + name;
    WritePng(actual, prefix + "-actual.png");
    WritePng(expected, prefix + "-expected.png");
    if (actual.Width == expected.Width && actual.Height == expected.Height) {
        Image diff = actual;
        // Matching pixels drop to a quarter of their brightness, the mask removing bits shifted in
        // from the neighbouring channel: 0xFF8040 becomes 0x3F2010. No channel then exceeds 0x3F,
        // so full red marks mismatches alone.
        for (size_t i = 0; i < diff.Pixels.size(); ++i)
            diff.Pixels[i] = actual.Pixels[i] == expected.Pixels[i]
                                 ? (actual.Pixels[i] >> 2) & 0x3F3F3F  // dimmed context
                                 : 0xFF0000;
        WritePng(diff, prefix + "-diff.png");
    }
    return prefix;
}

Image LoadPng(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    Image image;
    // On failure cairo returns a surface in an error state, not null, so it is destroyed on both
    // paths.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        image = Image(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        // The mask clears the top byte, which is alpha or undefined in cairo's 32-bit formats and
        // would make Compare see equal colours as different.
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x)
                image.At(x, y) =
                    reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] &
                    0xFFFFFF;
    }
    cairo_surface_destroy(s);
    return image;
}

Image Part(const Image& picture, int x, int y, int width, int height, uint32_t fill) {
    Image part(width, height, fill);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const int px = x + column, py = y + row;
            // The corner may lie outside the picture: with x = -2, columns 0 and 1 keep the fill
            // and column 2 takes the picture's column 0.
            if (px >= 0 && py >= 0 && px < picture.Width && py < picture.Height)
                part.At(column, row) = picture.At(px, py);
        }
    return part;
}

}  // namespace testing_support
