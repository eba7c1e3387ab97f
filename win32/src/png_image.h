// PNG pictures inside icon resources (png_image.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win32 {

// Larger pictures are refused: no icon is bigger.
constexpr uint32_t kMaxPngSide = 1024;

bool IsPng(const void* data, size_t size);
// The size from the header alone; false if it is no PNG of a size we take.
bool PngSize(const void* data, size_t size, int& width, int& height);
// 8-bit RGBA or RGB, not interlaced, as 0xAARRGGBB with straight alpha, rows
// top to bottom; false for anything else or for damaged data.
bool DecodePng(const void* data, size_t size, int& width, int& height,
               std::vector<uint32_t>& pixels);

}  // namespace win32
