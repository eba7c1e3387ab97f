// The chart's drawing sequence written straight against Cairo:
// the yardstick our GDI+ layer is measured and compared against.
#pragma once

#include <cstddef>
#include <cstdint>

// Draws the chart into 32-bit B, G, R, unused pixels; top is the top row,
// stride may be negative (bottom-up rows). Same widths, caps (butt), joins
// (miter, limit 10), anti-aliasing, pixel-centre shift and colours as the
// sequence through GDI+.
void CairoRadarChart(uint8_t* top, int width, int height, ptrdiff_t stride);
