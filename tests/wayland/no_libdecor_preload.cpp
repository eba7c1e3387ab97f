// Preloaded into the program to stand for a system without libdecor: its
// dlopen fails as glibc's does for a missing file.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int mode) {
    using Open = void* (*)(const char*, int);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    if (file && std::strncmp(file, "libdecor", 8) == 0) return nullptr;
    return real(file, mode);
}
