// The Win32 layer's test controls, and the test answers to the calls the
// layer makes at its link seams (src/link_seams.h): linked whole into test
// programs and benchmarks only, so the shipped program has none of this.
// The X11 driver's are in x11/x11_testing.cpp.
#include "win32_testing.h"

#include <cstdlib>

#include "link_seams.h"

namespace {

bool g_limitsRead = false;
size_t g_limitBytes = 0;
int g_failNext = 0;

void ReadLimitsOnce() {
    if (g_limitsRead) return;
    g_limitsRead = true;
    if (const char* limit = std::getenv("RADARCHART_WIN32_PIXEL_LIMIT"))
        g_limitBytes = std::strtoull(limit, nullptr, 10);
}

}  // namespace

namespace win32::seams {

bool RefusePixels(size_t bytes) {
    ReadLimitsOnce();
    if (g_failNext > 0) {
        --g_failNext;
        return true;
    }
    return g_limitBytes != 0 && bytes > g_limitBytes;
}

}  // namespace win32::seams

extern "C" {

void Win32TestSetPixelLimit(size_t bytes) {
    ReadLimitsOnce();
    g_limitBytes = bytes;
}

void Win32TestFailNextPixelAllocations(int count) {
    g_failNext = count;
}

}  // extern "C"
