// A private Xvfb for a benchmark run (tests/support/private_x_server.h);
// DISPLAY points at it.
#pragma once

#include <stdlib.h>

#include <string>

#include "private_x_server.h"

namespace bench_support {

// The server's pid, or -1 when it did not start. `depth`: of its screen.
inline pid_t StartPrivateXvfb(int depth = 24) {
    const testing_support::PrivateXServer server = testing_support::StartPrivateXServer(
        {"Xvfb", "-screen", "0", "1280x1024x" + std::to_string(depth), "-nolisten", "tcp"});
    if (server.Pid > 0) setenv("DISPLAY", server.Display.c_str(), 1);
    return server.Pid;
}

}  // namespace bench_support
