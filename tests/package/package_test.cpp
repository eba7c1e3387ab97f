// The program as the Debian package installs it: unpacked from the .deb into
// a scratch root (RADARCHART_PACKAGE_ROOT, made by the package_build test),
// run from there, with and without a window manager.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "Session.h"

namespace e2e {
namespace {

std::string PackagedProgram() {
    const char* root = std::getenv("RADARCHART_PACKAGE_ROOT");
    return root != nullptr ? std::string(root) + "/usr/bin/radarchart" : "";
}

class Package : public ::testing::TestWithParam<Manager> {};

TEST_P(Package, TheUnpackedProgramShowsTheChartAndClosesWithExitZero) {
    const std::string program = PackagedProgram();
    ASSERT_FALSE(program.empty()) << "RADARCHART_PACKAGE_ROOT is not set";
    ASSERT_TRUE(std::ifstream(program).good()) << program << " is not in the package";
    Session session(GetParam(), program);
    ASSERT_TRUE(session.Started());
    EXPECT_TRUE(session.ShowsChart("packaged"));

    // The binary that runs is the unpacked one, with the system's libraries.
    std::ifstream maps("/proc/" + std::to_string(session.Program().Pid()) + "/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), {});
    EXPECT_NE(mapped.find(program), std::string::npos) << mapped;
    EXPECT_NE(mapped.find("libX11.so"), std::string::npos) << mapped;

    session.X().RequestClose(session.MainWindow(), session.Managed());
    EXPECT_TRUE(EndsWithExitZero(session.Program(), "a close request"));
    EXPECT_EQ(session.Program().Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Managers, Package, ::testing::Values(Manager::Unmanaged, Manager::Openbox),
                         [](const ::testing::TestParamInfo<Manager>& info) {
                             return ManagerName(info.param);
                         });

}  // namespace
}  // namespace e2e
