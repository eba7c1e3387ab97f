// The shipped program's display drivers are modules beside it, loaded once
// chosen: on X only the X11 driver and the X libraries are in the process,
// and a driver module that is missing or broken ends the program with one
// line that says so, and exit 1.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The files mapped into a running process.
std::string Mappings(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    return std::string(std::istreambuf_iterator<char>(maps), {});
}

TEST(DriverModules, OnXOnlyTheX11DriverIsLoaded) {
    Session session(Manager::Unmanaged);
    ASSERT_TRUE(session.Started());
    const std::string maps = Mappings(session.Program().Pid());
    EXPECT_NE(maps.find("/radarchart-drivers/x11.so"), std::string::npos) << maps;
    EXPECT_NE(maps.find("libX11.so"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("/radarchart-drivers/wayland.so"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libwayland-client"), std::string::npos) << maps;
}

struct BrokenModuleCase {
    const char* Name;
    // What lies where the program looks for x11.so: nothing (""), some
    // bytes, or a real library that is no driver.
    const char* Content;
    const char* Library;
    const char* Why;  // part of the message
};

void PrintTo(const BrokenModuleCase& c, std::ostream* os) {
    *os << c.Name;
}

class BrokenDriverModule : public ::testing::TestWithParam<BrokenModuleCase> {};

// A copy of the program in a folder of its own, with its x11 module as the
// case has it, on a working X display.
TEST_P(BrokenDriverModule, SaysSoInOneLineAndExitsWithOne) {
    const BrokenModuleCase& c = GetParam();
    // A folder of its own: the same case runs at once in the whole-program run.
    std::string pattern =
        (fs::path(testing::TempDir()) / ("radarchart-modules-" + TestTag() + "-XXXXXX")).string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    fs::create_directories(dir / "radarchart-drivers");
    fs::copy_file(ProgramPath(), dir / "radarchart");
    const fs::path module = dir / "radarchart-drivers" / "x11.so";
    if (*c.Content) std::ofstream(module) << c.Content;
    if (*c.Library) fs::copy_file(c.Library, module);

    VirtualDisplay display(Manager::Unmanaged);
    ChildProcess program({(dir / "radarchart").string()}, display.Name());
    const auto status = program.WaitFor(ExitTimeout);
    ASSERT_TRUE(status.has_value()) << "still running without its driver";
    EXPECT_TRUE(status->Exited) << status->Describe();
    EXPECT_EQ(status->Code, 1);
    const std::string err = program.Stderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "stderr: \"" << err << "\"";
    EXPECT_NE(err.find("cannot load the x11 display driver"), std::string::npos)
        << "stderr: \"" << err << "\"";
    EXPECT_NE(err.find(c.Why), std::string::npos) << "stderr: \"" << err << "\"";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDriverModule,
    ::testing::Values(BrokenModuleCase{"Absent", "", "", "No such file or directory"},
                      BrokenModuleCase{"NotALibrary", "not a library\n", "", "x11.so"},
                      BrokenModuleCase{"NoDriverInIt", "", "/lib/x86_64-linux-gnu/libm.so.6",
                                       "is no display driver of this program"}),
    [](const ::testing::TestParamInfo<BrokenModuleCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace e2e
