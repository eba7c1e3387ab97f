// Whether the environment names a display of each kind, as the drivers'
// entries (driver.h) answer DriverEntry::Present. Only the environment is
// read; nobody is connected to.
#pragma once

namespace win32 {

// DISPLAY is set and not empty.
bool EnvironmentNamesXDisplay();
// WAYLAND_DISPLAY is set and not empty, or the default socket
// $XDG_RUNTIME_DIR/wayland-0 exists.
bool EnvironmentNamesWaylandDisplay();

}  // namespace win32
