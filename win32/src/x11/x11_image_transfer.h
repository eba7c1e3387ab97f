// Copying bitmap pixels to a window: the one place that puts images on the
// X server.
#pragma once

#include "gdi_objects.h"
#include "pixel_memory.h"
#include "x11_link_seams.h"
#include "x11_connection.h"

namespace win32::x11 {

// Puts cx x cy pixels of `source`, from (sx, sy), at (x, y) of `drawable`
// through `gc`, whose clip region applies. The rectangle must already lie
// inside the source. False when no image of the server's format could be
// made for it (Xlib refused, or had no memory), with the last error set.
bool PutBitmap(Connection& connection, Drawable drawable, GC gc, const Bitmap& source, int sx,
               int sy, int x, int y, int cx, int cy);

// Who the server reads the blocks PutBitmap lends it from, as the driver
// hands it out (Driver::PixelLender).
PixelBlockLender& BlockLender(Connection& connection);

}  // namespace win32::x11
