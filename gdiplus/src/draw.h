// Drawing on a bound Graphics (arguments already checked by the flat API).
#pragma once

#include "objects.h"

namespace Gdiplus {
namespace draw {

Status Line(GpGraphics& g, const GpPen& pen, INT x1, INT y1, INT x2, INT y2);
Status Ellipse(GpGraphics& g, const GpPen& pen, INT x, INT y, INT width, INT height);
Status Polygon(GpGraphics& g, const GpPen& pen, const GpPoint* points, INT count);
Status Fill(GpGraphics& g, const GpSolidFill& brush, const GpPoint* points, INT count,
            FillMode mode);

}  // namespace draw
}  // namespace Gdiplus
