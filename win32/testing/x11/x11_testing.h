// Controls of the X11 driver for tests and benchmarks only, in the test
// library (platform_win32_testing). Connection::SetShmUsable
// (x11_connection.h) is defined there too.
#pragma once

#include "x11_link_seams.h"

namespace win32::x11 {

// How the last picture went to the server (the driver tells through
// seams::Transferred); NotYet before the first.
TransferPath LastTransferPath();

// The next `count` images for the server are refused (seams::RefuseImage).
void RefuseNextImages(int count);

}  // namespace win32::x11
