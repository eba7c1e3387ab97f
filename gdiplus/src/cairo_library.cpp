#include "cairo_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace Gdiplus {
namespace cairo_library {
namespace {

enum class State { NotTried, Open, Unavailable };
State g_state = State::NotTried;
// The name the state is about.
const char* g_tried = nullptr;
Functions g_functions;

bool Bind(void* library) {
#define GDIPLUS_CAIRO_BIND(name)                                                      \
    g_functions.name =                                                                \
        reinterpret_cast<decltype(g_functions.name)>(dlsym(library, "cairo_" #name)); \
    if (g_functions.name == nullptr) return false;
    GDIPLUS_CAIRO_FUNCTIONS(GDIPLUS_CAIRO_BIND)
#undef GDIPLUS_CAIRO_BIND
    return true;
}

}  // namespace

const Functions* Open() {
    const char* soname = Soname();
    if (g_state == State::NotTried || (soname != g_tried && std::strcmp(soname, g_tried) != 0)) {
        g_tried = soname;
        // Kept open until the process ends: contexts and surfaces may outlive
        // any one caller. RTLD_LOCAL keeps its symbols out of everyone else's way.
        void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr && Bind(library)) {
            g_state = State::Open;
        } else {
            std::fprintf(stderr, "gdiplus: cannot use Cairo (%s): %s\n", soname,
                         library != nullptr ? "a function is missing" : dlerror());
            if (library != nullptr) dlclose(library);
            g_state = State::Unavailable;
        }
    }
    return g_state == State::Open ? &g_functions : nullptr;
}

}  // namespace cairo_library
}  // namespace Gdiplus
