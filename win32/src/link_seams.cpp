// The shipped answers. Weak, so that the test library's answers win wherever
// its archive is linked whole, whichever comes first on the link line.
#include "link_seams.h"

namespace win32::seams {

__attribute__((weak)) bool RefusePixels(size_t) {
    return false;
}

}  // namespace win32::seams
