// Draws the radar chart onto a device context with GDI+.
#pragma once

#include <windows.h>

// Runs the chart's fixed drawing sequence on a GDI+ surface created on dc.
// Reports nothing: a failed drawing call leaves its part undrawn.
void DrawRadarChart(HDC dc);
