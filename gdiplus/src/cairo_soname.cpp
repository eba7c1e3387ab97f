#include "cairo_library.h"

namespace Gdiplus {
namespace cairo_library {

// Cairo's soname has been libcairo.so.2 since its first stable release. Weak,
// so that the test library's answer wins wherever its archive is linked whole,
// whichever comes first on the link line.
__attribute__((weak)) const char* Soname() {
    return "libcairo.so.2";
}

}  // namespace cairo_library
}  // namespace Gdiplus
