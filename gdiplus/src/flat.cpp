// GDI+ flat API over Cairo. Placeholder so the tree builds: every drawing call
// reports NotImplemented until the Cairo implementation lands.
#include <windows.h>
#include <gdiplus.h>

#include <cstdlib>

namespace Gdiplus {

extern "C" {
Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*) {
    if (token == NULL || input == NULL) return InvalidParameter;
    if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
    *token = 1;
    return Ok;
}
VOID WINAPI GdiplusShutdown(ULONG_PTR) {}
}

namespace DllExports {
extern "C" {
void* WINAPI GdipAlloc(size_t size) { return std::malloc(size); }
void WINAPI GdipFree(void* ptr) { std::free(ptr); }
GpStatus WINAPI GdipCreateFromHDC(HDC, GpGraphics**) { return NotImplemented; }
GpStatus WINAPI GdipCreateFromHDC2(HDC, HANDLE, GpGraphics**) { return NotImplemented; }
GpStatus WINAPI GdipDeleteGraphics(GpGraphics*) { return NotImplemented; }
GpStatus WINAPI GdipSetSmoothingMode(GpGraphics*, SmoothingMode) { return NotImplemented; }
GpStatus WINAPI GdipGetSmoothingMode(GpGraphics*, SmoothingMode*) { return NotImplemented; }
GpStatus WINAPI GdipCreatePen1(ARGB, REAL, GpUnit, GpPen**) { return NotImplemented; }
GpStatus WINAPI GdipDeletePen(GpPen*) { return NotImplemented; }
GpStatus WINAPI GdipSetPenColor(GpPen*, ARGB) { return NotImplemented; }
GpStatus WINAPI GdipGetPenColor(GpPen*, ARGB*) { return NotImplemented; }
GpStatus WINAPI GdipSetPenWidth(GpPen*, REAL) { return NotImplemented; }
GpStatus WINAPI GdipGetPenWidth(GpPen*, REAL*) { return NotImplemented; }
GpStatus WINAPI GdipCreateSolidFill(ARGB, GpSolidFill**) { return NotImplemented; }
GpStatus WINAPI GdipSetSolidFillColor(GpSolidFill*, ARGB) { return NotImplemented; }
GpStatus WINAPI GdipGetSolidFillColor(GpSolidFill*, ARGB*) { return NotImplemented; }
GpStatus WINAPI GdipDeleteBrush(GpBrush*) { return NotImplemented; }
GpStatus WINAPI GdipDrawEllipseI(GpGraphics*, GpPen*, INT, INT, INT, INT) { return NotImplemented; }
GpStatus WINAPI GdipDrawLineI(GpGraphics*, GpPen*, INT, INT, INT, INT) { return NotImplemented; }
GpStatus WINAPI GdipDrawPolygonI(GpGraphics*, GpPen*, const GpPoint*, INT) { return NotImplemented; }
GpStatus WINAPI GdipFillPolygonI(GpGraphics*, GpBrush*, const GpPoint*, INT, GpFillMode) { return NotImplemented; }
}
}  // namespace DllExports
}  // namespace Gdiplus
