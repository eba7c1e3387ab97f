// The program as the Debian package installs it: unpacked from the .deb into
// a scratch root (RADARCHART_PACKAGE_ROOT, made by the package_build test),
// run from there, with and without a window manager.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "Session.h"

namespace e2e {
namespace {

std::string PackageRoot() {
    const char* root = std::getenv("RADARCHART_PACKAGE_ROOT");
    return root != nullptr ? root : "";
}

std::string PackagedProgram() {
    return PackageRoot().empty() ? "" : PackageRoot() + "/usr/bin/radarchart";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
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

// The software-centre entry's screenshot is taken here, of the packaged
// program under a manager, frame and all, once it shows the chart; the entry
// states its size, which must be what was taken.
TEST(PackageScreenshot, IsTheProgramsWindowAtTheSizeTheEntryStates) {
    const std::string output = RADARCHART_SCREENSHOT;
    const std::string metainfo =
        ReadFile(PackageRoot() + "/usr/share/metainfo/" RADARCHART_APP_ID ".metainfo.xml");
    std::smatch size;
    ASSERT_TRUE(std::regex_search(metainfo, size,
                                  std::regex("<image type=\"source\" width=\"([0-9]+)\" "
                                             "height=\"([0-9]+)\">https://")))
        << metainfo;

    Session session(Manager::Openbox, PackagedProgram());
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.ShowsChart("screenshot"));
    const Rect frame = session.X().FrameRect(session.MainWindow());
    const Image shot = session.X().Capture(session.X().Root(), frame);
    EXPECT_EQ(shot.Width, std::stoi(size[1]));
    EXPECT_EQ(shot.Height, std::stoi(size[2]));
    std::filesystem::create_directories(std::filesystem::path(output).parent_path());
    EXPECT_TRUE(WritePng(shot, output)) << output;
}

INSTANTIATE_TEST_SUITE_P(Managers, Package, ::testing::Values(Manager::Unmanaged, Manager::Openbox),
                         [](const ::testing::TestParamInfo<Manager>& info) {
                             return ManagerName(info.param);
                         });

}  // namespace
}  // namespace e2e
