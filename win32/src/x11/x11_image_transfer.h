// Copying bitmap pixels to a window: the one place that puts images on the
// X server.
#pragma once

#include "gdi_objects.h"
#include "link_seams.h"
#include "x11_connection.h"

namespace win32::x11 {

// Puts cx x cy pixels of `source`, from (sx, sy), at (x, y) of `drawable`
// through `gc`, whose clip region applies. The rectangle must already lie
// inside the source.
void PutBitmap(Connection& connection, Drawable drawable, GC gc, const Bitmap& source, int sx,
               int sy, int x, int y, int cx, int cy);

// How the last PutBitmap went to the server, for tests and benchmarks;
// defined in the test library only (testing/win32_testing.cpp), which hears
// of each put through seams::Transferred.
TransferPath LastTransferPath();

}  // namespace win32::x11
