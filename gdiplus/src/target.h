// Finding the pixels under a device context.
#pragma once

#include "objects.h"

namespace Gdiplus {

enum class TargetLookup { Found, NotADc, NoPixels };

// Reaches the bitmap selected into dc through GetObjectType, GetCurrentObject
// and GetObject only. NoPixels: a DC whose bitmap is not a 32-bit BI_RGB DIB
// section (a compatible bitmap, the default 1 x 1 bitmap, a window DC).
TargetLookup FindPixels(HDC dc, PixelTarget* target);

}  // namespace Gdiplus
