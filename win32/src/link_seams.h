// Calls the layer makes to whoever links it, answered at link time. The
// shipped answers are in link_seams.cpp, weak definitions; the test library
// (testing/win32_testing.cpp), linked whole into test programs only, defines
// them too, and its definitions win there.
#pragma once

#include <stddef.h>

namespace win32::x11 {
enum class TransferPath { NotYet, SharedMemory, SharedStaging, PlainImage };
}  // namespace win32::x11

namespace win32::seams {

// A pixel allocation of `bytes` fails as if memory were exhausted.
bool RefusePixels(size_t bytes);

// A picture went to the server this way.
void Transferred(x11::TransferPath path);

}  // namespace win32::seams
