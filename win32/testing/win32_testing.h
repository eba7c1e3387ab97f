// Controls of the Win32 layer for tests only; not part of Win32, and absent
// from a Windows build. Link platform_win32 (Linux) to get them.
//
// The same switches exist as environment variables, read once at the first
// bitmap allocation, for tests that run a whole program:
//   RADARCHART_WIN32_PIXEL_LIMIT=<bytes>  pixel allocations above this fail
//   RADARCHART_WIN32_NO_SHM=1             no MIT-SHM: images go by XPutImage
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
