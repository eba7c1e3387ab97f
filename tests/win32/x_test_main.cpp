// main() of the layer's tests that need a display: one private X server for
// the whole process (the layer keeps its connection for the process's life),
// with openbox when built with WITH_WINDOW_MANAGER=1, and with
// XVFB_EXTRA_ARGUMENTS added to the server's command line.
#include <gtest/gtest.h>

#include <memory>

#include "x_server.h"

#ifndef WITH_WINDOW_MANAGER
#define WITH_WINDOW_MANAGER 0
#endif
#ifndef XVFB_EXTRA_ARGUMENTS
#define XVFB_EXTRA_ARGUMENTS ""
#endif

namespace {

class XServerEnvironment : public testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<testx::XServer>(WITH_WINDOW_MANAGER != 0, XVFB_EXTRA_ARGUMENTS);
    }
    void TearDown() override { server_.reset(); }

private:
    std::unique_ptr<testx::XServer> server_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new XServerEnvironment);
    return RUN_ALL_TESTS();
}
