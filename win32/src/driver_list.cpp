// The display drivers linked into a program (the test programs; the shipped
// one loads them as modules, driver_modules.cpp), in the order the default
// choice tries them (driver_choice.cpp). X11 comes first: where DISPLAY is
// set, the window's designed position holds under most managers. Each
// driver's build target defines its entry, and win32/CMakeLists.txt defines
// RADARCHART_WITH_<DRIVER> for the drivers it links.
#include "driver.h"

namespace win32 {

#if RADARCHART_WITH_X11
namespace x11 {
extern const DriverEntry kDriverEntry;
}
#endif
#if RADARCHART_WITH_WAYLAND
namespace wayland {
extern const DriverEntry kDriverEntry;
}
#endif

const std::vector<DriverEntry>& BuiltInDrivers() {
    static const std::vector<DriverEntry> drivers {
#if RADARCHART_WITH_X11
        x11::kDriverEntry,
#endif
#if RADARCHART_WITH_WAYLAND
            wayland::kDriverEntry,
#endif
    };
    return drivers;
}

}  // namespace win32
