// The switches a user of the program may set in the environment.
#pragma once

#include <optional>
#include <string>

namespace win32 {

// RADARCHART_NO_MITSHM set to anything but "" or "0": the X11 driver sends
// pictures to the server by XPutImage and bitmaps live in private memory,
// for a server or a container whose shared memory is broken. Read once.
bool MitShmSwitchedOff();

// RADARCHART_DRIVER: the display driver the user chose ("x11", "wayland"),
// or nothing when unset or empty, for the default choice. Read at each
// choice (OpenDriver).
std::optional<std::string> DriverOption();

}  // namespace win32
