// The region type behind update regions and paint clips, against a grid of
// pixels that applies the same operations one pixel at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client_region.h"

namespace {

// Runs a list of rectangle operations through win32::ClientRegion and through a plain pixel array,
// then compares the two. Each step goes to both in the same order, so the array states
// independently what the region should hold. The comparison counts how many of the region's
// rectangles contain each pixel, and derives the expected bounds and emptiness from the array.
enum class Op { Add, Subtract, Intersect };

struct Step {
    Op Kind;
    RECT Rect;
};

struct RegionCase {
    const char* Label;
    std::vector<Step> Steps;
};

void PrintTo(const RegionCase& c, std::ostream* os) {
    *os << c.Label;
}

// Pixels outside 0..39 are neither tracked nor compared, and the expected bounds come from tracked
// pixels alone. A case may reach outside on the way, as ClippedToTheClient does with -10 and 50,
// but its final region must lie inside or the bounds check fails.
constexpr int kGrid = 40;

struct Grid {
    bool Pixels[kGrid][kGrid] = {};
    void Apply(const Step& step) {
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x) {
                // Right and bottom are exclusive, so a rectangle with right <= left contains no
                // pixel: for {10, 10, 10, 20} no x is both >= 10 and < 10.
                const bool inside = x >= step.Rect.left && x < step.Rect.right &&
                                    y >= step.Rect.top && y < step.Rect.bottom;
                bool& pixel = Pixels[y][x];
                if (step.Kind == Op::Add) pixel = pixel || inside;
                if (step.Kind == Op::Subtract) pixel = pixel && !inside;
                if (step.Kind == Op::Intersect) pixel = pixel && inside;
            }
    }
};

class Regions : public testing::TestWithParam<RegionCase> {};

// Every pixel is in the region as often as the grid says: once or not at all,
// so the pieces never overlap; and the bounds are the grid's.
TEST_P(Regions, HoldExactlyThePixelsOfTheirOperations) {
    win32::ClientRegion region;
    Grid grid;
    for (const Step& step : GetParam().Steps) {
        if (step.Kind == Op::Add) region.Add(step.Rect);
        if (step.Kind == Op::Subtract) region.Subtract(step.Rect);
        if (step.Kind == Op::Intersect) region.Intersect(step.Rect);
        grid.Apply(step);
    }
    // Starts inside out so that the first held pixel sets every side: min(40, x) gives x and
    // max(0, x + 1) gives x + 1. Pixel 5,5 alone yields {5, 5, 6, 6}.
    RECT expected{kGrid, kGrid, 0, 0};
    bool any = false;
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            int covers = 0;
            for (const RECT& rect : region.Rects())
                if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) ++covers;
            ASSERT_EQ(covers, grid.Pixels[y][x] ? 1 : 0) << "pixel " << x << "," << y;
            if (grid.Pixels[y][x]) {
                any = true;
                expected = RECT{std::min<LONG>(expected.left, x), std::min<LONG>(expected.top, y),
                                std::max<LONG>(expected.right, x + 1),
                                std::max<LONG>(expected.bottom, y + 1)};
            }
        }
    EXPECT_EQ(region.Empty(), !any);
    // With no pixel held the inside-out start {40, 40, 0, 0} would remain, while an empty region
    // must report all zeros.
    if (!any) expected = RECT{0, 0, 0, 0};
    const RECT bounds = region.Bounds();
    EXPECT_TRUE(bounds.left == expected.left && bounds.top == expected.top &&
                bounds.right == expected.right && bounds.bottom == expected.bottom)
        << bounds.left << "," << bounds.top << "-" << bounds.right << "," << bounds.bottom;
}

const RegionCase kRegionCases[] = {
    {"Nothing", {}},
    {"EmptyRectAddsNothing", {{Op::Add, {10, 10, 10, 20}}, {Op::Add, {5, 8, 2, 9}}}},
    {"OverlappingAdds", {{Op::Add, {0, 0, 20, 20}}, {Op::Add, {10, 10, 30, 30}}}},
    {"AddInsideAdds", {{Op::Add, {0, 0, 30, 30}}, {Op::Add, {10, 10, 20, 20}}}},
    {"AddAroundAdds", {{Op::Add, {10, 10, 20, 20}}, {Op::Add, {0, 0, 30, 30}}}},
    {"HoleInTheMiddle", {{Op::Add, {0, 0, 30, 30}}, {Op::Subtract, {10, 10, 20, 20}}}},
    {"SubtractAll", {{Op::Add, {5, 5, 15, 15}}, {Op::Subtract, {0, 0, 40, 40}}}},
    {"SubtractElsewhere", {{Op::Add, {5, 5, 15, 15}}, {Op::Subtract, {20, 20, 30, 30}}}},
    {"RefillTheHole",
     {{Op::Add, {0, 0, 30, 30}}, {Op::Subtract, {10, 10, 20, 20}}, {Op::Add, {5, 5, 25, 25}}}},
    {"ClippedToTheClient",
     {{Op::Add, {-10, -10, 15, 15}}, {Op::Add, {20, 20, 50, 50}}, {Op::Intersect, {0, 0, 30, 30}}}},
    {"IntersectWithNothing", {{Op::Add, {0, 0, 10, 10}}, {Op::Intersect, {20, 20, 30, 30}}}},
    {"Staircase",
     {{Op::Add, {0, 0, 10, 10}},
      {Op::Add, {5, 5, 15, 15}},
      {Op::Add, {10, 10, 20, 20}},
      {Op::Subtract, {8, 0, 12, 40}},
      {Op::Add, {0, 18, 40, 22}}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Regions, testing::ValuesIn(kRegionCases),
                         [](const testing::TestParamInfo<RegionCase>& info) {
                             // GoogleTest needs these names unique and made of letters, digits and
                             // underscores, which binds every Label in the table.
                             return std::string(info.param.Label);
                         });

}  // namespace
