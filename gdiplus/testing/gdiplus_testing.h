// Controls of the GDI+ layer for tests only; not part of GDI+, and absent
// from a Windows build and from the shipped program. Link
// platform_gdiplus_testing (Linux) to get them.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The library the general drawing path opens as Cairo, tried afresh at the
// next call that needs it (a name that cannot be opened shows what drawing
// does without Cairo). Call it before any Graphics uses Cairo, or after the
// last one is deleted.
void GdiplusTestUseCairoLibrary(const char* soname);

#ifdef __cplusplus
}
#endif
