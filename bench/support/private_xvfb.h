// A private Xvfb for a benchmark run (tests/support/private_x_server.h);
// DISPLAY points at it.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "private_x_server.h"

namespace bench_support {

// The server, or null (having said why) when it did not start. `depth`: of
// its screen.
inline std::unique_ptr<testing_support::PrivateXServer> StartPrivateXvfb(int depth = 24) {
    try {
        auto server = std::make_unique<testing_support::PrivateXServer>(std::vector<std::string>{
            "Xvfb", "-screen", "0", "1280x1024x" + std::to_string(depth), "-nolisten", "tcp"});
        setenv("DISPLAY", server->Display().c_str(), 1);
        return server;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return nullptr;
    }
}

}  // namespace bench_support
