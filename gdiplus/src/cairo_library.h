// Cairo, opened the first time a drawing call needs it.
//
// The chart's strokes and fills take draw.cpp's fast path and never reach
// Cairo. Linked in the usual way, libcairo would still cost every start of
// the program: the loader maps and relocates it and the dozen libraries under
// it (pixman, fontconfig, FreeType, libpng, zlib, expat, brotli, Xrender...)
// before main runs, which costs time and resident memory before the first
// picture. So the layer opens it with dlopen on first use and calls it
// through this table; a program that never needs the general path never
// loads it.
#pragma once

#include <cairo.h>

namespace Gdiplus {
namespace cairo_library {

// Every Cairo function the layer calls, without its cairo_ prefix.
#define GDIPLUS_CAIRO_FUNCTIONS(X)   \
    X(close_path)                    \
    X(create)                        \
    X(curve_to)                      \
    X(destroy)                       \
    X(fill)                          \
    X(get_target)                    \
    X(image_surface_create_for_data) \
    X(line_to)                       \
    X(move_to)                       \
    X(new_path)                      \
    X(set_antialias)                 \
    X(set_fill_rule)                 \
    X(set_line_cap)                  \
    X(set_line_join)                 \
    X(set_line_width)                \
    X(set_miter_limit)               \
    X(set_operator)                  \
    X(set_source_rgba)               \
    X(status)                        \
    X(stroke)                        \
    X(surface_destroy)               \
    X(surface_flush)                 \
    X(surface_mark_dirty)            \
    X(translate)

struct Functions {
#define GDIPLUS_CAIRO_POINTER(name) decltype(&::cairo_##name) name;
    GDIPLUS_CAIRO_FUNCTIONS(GDIPLUS_CAIRO_POINTER)
#undef GDIPLUS_CAIRO_POINTER
};

// The library to open as Cairo: a link seam. The shipped answer is a weak
// definition in cairo_soname.cpp; the test library (testing/gdiplus_testing.cpp)
// answers instead in the programs it is linked into.
const char* Soname();

// The table, opening Cairo on the first call; null when it cannot be opened
// (said once on stderr), and then on every later call too, until Soname()
// names another library.
const Functions* Open();

// The table of the Cairo already loaded, for whoever holds a Cairo context
// (made only after Open succeeded).
inline const Functions& Loaded() {
    return *Open();
}

}  // namespace cairo_library
}  // namespace Gdiplus
