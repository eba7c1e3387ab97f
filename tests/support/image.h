// Pictures as the tests compare them: 0xRRGGBB pixels, row by row.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;

    Image() = default;
    Image(int width, int height, uint32_t fill = 0)
        : Width(width), Height(height), Pixels(static_cast<size_t>(width) * height, fill) {}
    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
    uint32_t& At(int x, int y) { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// How two pictures of the same size differ.
struct ImageDiff {
    bool SameSize = false;
    long Mismatches = 0;
    int FirstX = -1, FirstY = -1;
    uint32_t Actual = 0, Expected = 0;  // at the first mismatch
    int MaxChannelDelta = 0;

    bool Identical() const { return SameSize && Mismatches == 0; }
};
std::ostream& operator<<(std::ostream& out, const ImageDiff& d);

ImageDiff Compare(const Image& actual, const Image& expected);

// The top-left width x height of `picture`, padded with `fill` where it is smaller.
Image Crop(const Image& picture, int width, int height, uint32_t fill = 0);

// A PNG file as a picture (a screenshot, say); an empty one if it cannot be read.
Image LoadPng(const std::string& path);
// The width x height part of `picture` whose top-left corner is (x, y),
// `fill` where it lies outside.
Image Part(const Image& picture, int x, int y, int width, int height, uint32_t fill = 0);
// Writes `image` as a PNG file; false if it could not.
bool WritePng(const Image& image, const std::string& path);

// Writes PNG files next to the test binary, for a person to look at when a
// comparison fails: <name>-actual.png, <name>-expected.png and <name>-diff.png
// (mismatching pixels red). Returns the path prefix.
std::string SaveForInspection(const std::string& name, const Image& actual, const Image& expected);

}  // namespace testing_support
