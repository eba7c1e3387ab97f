// The picture the program must show: the chart drawn in this process by the
// same DrawRadarChart, into a black-filled memory DC of the designed outer size.
#pragma once

#include <string>

#include "Support.h"

namespace e2e {

constexpr int DesignedLeft = 192;
constexpr int DesignedTop = 107;
constexpr int DesignedWidth = 615;
constexpr int DesignedHeight = 582;

// The whole designed-size buffer (computed once).
const Image& ChartReference();

// The reference is drawn by the code under test, so on its own it proves
// nothing: this checks it against colours the chart must have at fixed
// places (ring, spokes, ticks, pentagon, the translucent fill, background).
// Empty when all hold; otherwise what is wrong.
std::string ReferenceFaults();

// What a client area of width x height must show: the reference cropped at
// the right and bottom, black beyond it.
Image ExpectedClient(int width, int height);

}  // namespace e2e
