// The GDI+ layer's test controls, and the test answer to the library name it
// asks for at its link seam (src/cairo_library.h): linked whole into test
// programs only, so the shipped program has none of this.
#include "gdiplus_testing.h"

#include "cairo_library.h"

namespace {
const char* g_soname = "libcairo.so.2";
}  // namespace

namespace Gdiplus {
namespace cairo_library {

const char* Soname() {
    return g_soname;
}

}  // namespace cairo_library
}  // namespace Gdiplus

extern "C" void GdiplusTestUseCairoLibrary(const char* soname) {
    g_soname = soname;
}
