// The PNG pictures of icons (win32/src/png_image.h): fixtures in data/png/
// made with Python's zlib, every row filtered with filter type row % 5, each
// pixel a known function of its place, compressed with a dynamic Huffman
// block, a fixed one, stored, and split over two IDAT chunks; plus one cut
// short, which must be refused rather than half-read.
#include "png_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string FileBytes(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/png/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The generator's pixel at (x, y), as 0xAARRGGBB.
uint32_t Expected(int x, int y, bool alpha) {
    const uint32_t r = (x * 37 + y * 11) & 255, g = (x * 5 + y * 71) & 255, b = (x * x + y) & 255;
    const uint32_t a = alpha ? ((x + y * 3) * 13) & 255 : 255;
    return a << 24 | r << 16 | g << 8 | b;
}

struct PngCase {
    const char* File;
    int Width, Height;
    bool Alpha;
};

void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.File;
}

class PngPicture : public testing::TestWithParam<PngCase> {};

TEST_P(PngPicture, DecodesToTheGeneratorsPixels) {
    const PngCase& c = GetParam();
    const std::string bytes = FileBytes(c.File);
    ASSERT_FALSE(bytes.empty());
    int width = 0, height = 0;
    ASSERT_TRUE(win32::PngSize(bytes.data(), bytes.size(), width, height));
    EXPECT_EQ(width, c.Width);
    EXPECT_EQ(height, c.Height);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(win32::DecodePng(bytes.data(), bytes.size(), width, height, pixels));
    ASSERT_EQ(pixels.size(), size_t(c.Width) * c.Height);
    int wrong = 0;
    for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x)
            if (pixels[size_t(y) * c.Width + x] != Expected(x, y, c.Alpha)) ++wrong;
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PngPicture,
                         testing::Values(PngCase{"rgba_dynamic_40x30.png", 40, 30, true},
                                         PngCase{"rgba_split_40x30.png", 40, 30, true},
                                         PngCase{"rgb_dynamic_40x30.png", 40, 30, false},
                                         PngCase{"rgba_fixed_7x6.png", 7, 6, true},
                                         PngCase{"rgba_stored_7x6.png", 7, 6, true}),
                         [](const testing::TestParamInfo<PngCase>& info) {
                             std::string name = info.param.File;
                             return name.substr(0, name.find('.'));
                         });

TEST(PngPicture, DamagedDataIsRefused) {
    const std::string good = FileBytes("rgba_dynamic_40x30.png");
    const std::string cut = FileBytes("rgba_truncated_40x30.png");
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    EXPECT_FALSE(win32::DecodePng(cut.data(), cut.size(), width, height, pixels));
    // The file itself cut anywhere, and no PNG at all.
    for (size_t length : {size_t(0), size_t(8), size_t(30), good.size() / 2, good.size() - 13})
        EXPECT_FALSE(win32::DecodePng(good.data(), length, width, height, pixels)) << length;
    const std::string dib(64, '\0');
    EXPECT_FALSE(win32::IsPng(dib.data(), dib.size()));
    EXPECT_FALSE(win32::DecodePng(dib.data(), dib.size(), width, height, pixels));
}

}  // namespace
