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

}  // namespace win32
