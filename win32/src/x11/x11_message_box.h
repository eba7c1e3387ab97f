// Where MessageBox's dialog goes on X.
#pragma once

#include <windows.h>

#include <vector>

namespace win32::x11 {

class Connection;

// The monitors of the screen in root coordinates (Xinerama's heads, RandR's
// monitors where the server has RandR), or the whole screen where the server
// tells of none.
std::vector<RECT> Monitors(Connection& connection);

// The rectangle for a dialog of width x height: on the monitor that holds the
// largest part of its owner (or, with no owner or none of it on a monitor, the
// one under the pointer), centred on the part of the owner on that monitor,
// and always inside the monitor. An owner as wide or as tall as its monitor
// tells nothing by its middle; the pointer, where it lies on the owner, tells
// where the user looks.
RECT PlaceMessageBox(const RECT* owner, const std::vector<RECT>& monitors, POINT pointer, int width,
                     int height);

}  // namespace win32::x11
