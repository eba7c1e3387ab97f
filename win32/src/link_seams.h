// Calls the layer makes to whoever links it, answered at link time. The
// shipped answers are in link_seams.cpp, weak definitions; the test library
// (testing/win32_testing.cpp), linked whole into test programs only, defines
// them too, and its definitions win there. A driver's own seams are in its
// folder (x11/x11_link_seams.h).
#pragma once

#include <stddef.h>

namespace win32::seams {

// A pixel allocation of `bytes` fails as if memory were exhausted.
bool RefusePixels(size_t bytes);

}  // namespace win32::seams
