// main() of the layer's tests that need a display: one private X server for
// the whole process (the layer keeps its connection for the process's life),
// with openbox when built with WITH_WINDOW_MANAGER=1, with
// XVFB_EXTRA_ARGUMENTS added to the server's command line, and reached over
// TCP on the loopback address when built with TCP_DISPLAY=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "x_server.h"

#ifndef WITH_WINDOW_MANAGER
#define WITH_WINDOW_MANAGER 0
#endif
#ifndef TCP_DISPLAY
#define TCP_DISPLAY 0
#endif
#ifndef XVFB_EXTRA_ARGUMENTS
#define XVFB_EXTRA_ARGUMENTS ""
#endif

namespace {

class XServerEnvironment : public testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<testx::XServer>(WITH_WINDOW_MANAGER != 0, XVFB_EXTRA_ARGUMENTS);
        if (TCP_DISPLAY) setenv("DISPLAY", ("127.0.0.1" + server_->DisplayName()).c_str(), 1);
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
