// The X11 driver's calls to whoever links it, answered at link time, as the
// layer's own (link_seams.h): weak shipped answers in x11_link_seams.cpp, the
// test library's (testing/x11/x11_testing.cpp) winning where it is linked.
#pragma once

namespace win32::x11 {
enum class TransferPath { NotYet, SharedMemory, SharedStaging, PlainImage };
}  // namespace win32::x11

namespace win32::x11::seams {

// A picture went to the server this way.
void Transferred(TransferPath path);

// True: the next image for the server is not made, as when Xlib refuses it.
bool RefuseImage();

}  // namespace win32::x11::seams
