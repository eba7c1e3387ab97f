// The entry of a display driver's module (driver_module.h): the driver's own
// DriverEntry, which the module's objects define, opens the display. The
// build names the driver's namespace (RADARCHART_MODULE_DRIVER).
#include "driver.h"
#include "driver_module.h"

namespace win32::RADARCHART_MODULE_DRIVER {
extern const DriverEntry kDriverEntry;
}  // namespace win32::RADARCHART_MODULE_DRIVER

extern "C" __attribute__((visibility("default"))) win32::Driver* radarchart_open_driver(
    std::string& failure) {
    return win32::RADARCHART_MODULE_DRIVER::kDriverEntry.Open(failure);
}
