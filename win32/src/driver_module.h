// What a display driver built as a module (driver_modules.cpp) offers the
// program: one function that opens its display, as DriverEntry::Open does.
#pragma once

#include <string>

namespace win32 {

class Driver;

extern "C" {
typedef Driver* (*DriverModuleOpen)(std::string& failure);
}
constexpr const char* kDriverModuleOpenName = "radarchart_open_driver";

}  // namespace win32
