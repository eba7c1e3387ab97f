/*
 * Reads the user's switches from the environment, treating an empty value as unset.
 */
#include "user_options.h"

#include <cstdlib>
#include <cstring>

namespace win32 {

bool MitShmSwitchedOff() {
    // A static's initialiser runs once, so later changes to the environment go unseen.
    static const bool off = [] {
        const char* value = std::getenv("RADARCHART_NO_MITSHM");
        return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
    }();
    return off;
}

std::optional<std::string> DriverOption() {
    const char* value = std::getenv("RADARCHART_DRIVER");
    if (value == nullptr || value[0] == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace win32
