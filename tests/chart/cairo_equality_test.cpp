// The chart through our GDI+ layer against the same sequence written straight
// against Cairo (bench/reference): the picture must be the same, to within
// anti-aliasing differences. bench/chart_bench times the two; this says the
// faster one draws the same chart.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <vector>

#include "CairoRadarChart.h"
#include "RadarChart.h"
#include "dib_canvas.h"

namespace {

constexpr int kWidth = 615, kHeight = 582;

TEST(ChartAgainstPlainCairo, SamePicture) {
    const testing_support::Started gdiplus;
    ASSERT_EQ(gdiplus.StartupStatus(), Gdiplus::Ok);
    const testing_support::Canvas dib(kWidth, kHeight);  // black
    DrawRadarChart(dib.Dc());

    std::vector<uint32_t> reference(size_t(kWidth) * kHeight, 0);  // black
    CairoRadarChart(reinterpret_cast<uint8_t*>(reference.data()), kWidth, kHeight, kWidth * 4);

    const uint32_t* ours = dib.MemoryRow(0);
    double sum[3] = {0, 0, 0};
    int worst = 0, worstX = 0, worstY = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
        for (int c = 0; c < 3; ++c) {
            const int d =
                std::abs(int((ours[i] >> (8 * c)) & 0xFF) - int((reference[i] >> (8 * c)) & 0xFF));
            sum[c] += d;
            if (d > worst) {
                worst = d;
                worstX = i % kWidth;
                worstY = i / kWidth;
            }
        }
    const double pixels = double(kWidth) * kHeight;
    const double meanB = sum[0] / pixels, meanG = sum[1] / pixels, meanR = sum[2] / pixels;
    std::cout << "mean absolute difference per channel: R " << meanR << ", G " << meanG << ", B "
              << meanB << "; largest " << worst << " at (" << worstX << ", " << worstY << ")\n";
    RecordProperty("MeanDifferenceR", std::to_string(meanR));
    RecordProperty("MeanDifferenceG", std::to_string(meanG));
    RecordProperty("MeanDifferenceB", std::to_string(meanB));
    RecordProperty("MaxDifference", worst);
    EXPECT_LE(meanR, 0.5);
    EXPECT_LE(meanG, 0.5);
    EXPECT_LE(meanB, 0.5);
    EXPECT_LE(worst, 24);
}

}  // namespace
