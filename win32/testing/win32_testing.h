// Controls of the Win32 layer for tests only; not part of Win32, and absent
// from a Windows build and from the shipped program. Link
// platform_win32_testing (Linux) to get them.
//
// A program linked with that library also reads the limit from the
// environment, once at the first bitmap allocation, for tests that run a
// whole program:
//   RADARCHART_WIN32_PIXEL_LIMIT=<bytes>  pixel allocations above this fail
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Pixel allocations (bitmaps, DIB sections) larger than `bytes` fail as if
// memory were exhausted: the call returns NULL with ERROR_NOT_ENOUGH_MEMORY.
// 0 lifts the limit.
void Win32TestSetPixelLimit(size_t bytes);

// The next `count` pixel allocations fail, whatever their size.
void Win32TestFailNextPixelAllocations(int count);

#ifdef __cplusplus
}
#endif
