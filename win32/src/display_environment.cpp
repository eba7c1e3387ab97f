/*
 * Answers come from getenv and at most one stat, with nothing cached, so each call sees the
 * environment afresh.
 */
#include "display_environment.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace win32 {
namespace {

bool Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

bool EnvironmentNamesXDisplay() {
    return Named("DISPLAY");
}

bool EnvironmentNamesWaylandDisplay() {
    // A name that is set settles it; its socket is not looked for.
    if (Named("WAYLAND_DISPLAY")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] == '\0') return false;
    // stat follows symbolic links, so a link to a socket counts, but a regular file does not.
    struct stat socket {};
    return stat((std::string(runtime) + "/wayland-0").c_str(), &socket) == 0 &&
           S_ISSOCK(socket.st_mode);
}

}  // namespace win32
