#include "user_options.h"

#include <cstdlib>
#include <cstring>

namespace win32 {

bool MitShmSwitchedOff() {
    static const bool off = [] {
        const char* value = std::getenv("RADARCHART_NO_MITSHM");
        return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
    }();
    return off;
}

const std::optional<std::string>& DriverOption() {
    static const std::optional<std::string> option = []() -> std::optional<std::string> {
        const char* value = std::getenv("RADARCHART_DRIVER");
        if (value == nullptr || value[0] == '\0') return std::nullopt;
        return std::string(value);
    }();
    return option;
}

}  // namespace win32
