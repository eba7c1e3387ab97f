// The display drivers of the shipped program, each a module of its own,
// loaded only once the choice falls on it (driver_choice.cpp): a program on
// Wayland never loads the X libraries, nor one on X the Wayland ones, which
// shortens its start. The modules lie in a folder fixed when the program is
// built, relative to the program itself (RADARCHART_DRIVER_DIR), so that an
// installed program and an unpacked package both find their own; never one
// an environment variable or the current directory names.
//
// The test programs link the drivers in instead (driver_list.cpp).
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "display_environment.h"
#include "driver.h"
#include "driver_module.h"

namespace win32 {
namespace {

// The folder the program's file is in, or empty if it cannot be told.
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    const std::string program(path, size_t(n));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

Driver* OpenModule(const char* name, std::string& failure) {
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        failure = std::string("cannot find the ") + name +
                  " display driver: the program's own file cannot be told";
        return nullptr;
    }
    const std::string path = folder + "/" RADARCHART_DRIVER_DIR "/" + name + ".so";
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        failure = std::string("cannot load the ") + name +
                  " display driver: " + (why ? why : path.c_str());
        return nullptr;
    }
    auto open = reinterpret_cast<DriverModuleOpen>(dlsym(module, kDriverModuleOpenName));
    if (!open) {
        failure = std::string("cannot load the ") + name + " display driver: " + path +
                  " is no display driver of this program";
        dlclose(module);
        return nullptr;
    }
    return open(failure);  // the module stays loaded as long as its driver lives
}

Driver* OpenX11(std::string& failure) {
    return OpenModule("x11", failure);
}

Driver* OpenWayland(std::string& failure) {
    return OpenModule("wayland", failure);
}

}  // namespace

// In the order the default choice tries them, as driver_list.cpp.
const std::vector<DriverEntry>& BuiltInDrivers() {
    static const std::vector<DriverEntry> drivers{
        {"x11", EnvironmentNamesXDisplay, "DISPLAY is not set", OpenX11},
        {"wayland", EnvironmentNamesWaylandDisplay, "WAYLAND_DISPLAY is not set", OpenWayland},
    };
    return drivers;
}

}  // namespace win32
