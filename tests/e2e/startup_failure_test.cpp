// Start-up failures are reported, never passed off as success: no display,
// and a form resource the framework cannot read.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>

#include "Session.h"

namespace e2e {
namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

struct NoDisplayCase {
    const char* Name;
    std::optional<std::string> Display;
};

class WithoutDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(WithoutDisplay, SaysSoOnStderrAndExitsNonZero) {
    ChildProcess program({ProgramPath()}, GetParam().Display);
    const auto status = program.WaitFor(ExitTimeout);
    ASSERT_TRUE(status.has_value()) << "still running with no display to talk to";
    EXPECT_TRUE(status->Exited) << status->Describe();
    EXPECT_NE(status->Code, 0) << "a failed start reported as success";
    EXPECT_NE(Lower(program.Stderr()).find("display"), std::string::npos)
        << "the message does not mention the display: \"" << program.Stderr() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutDisplay,
                         ::testing::Values(NoDisplayCase{"Unset", std::nullopt},
                                           NoDisplayCase{"Empty", ""},
                                           NoDisplayCase{"NoServerThere", ":4093"},
                                           NoDisplayCase{"Garbage", "not a display name"}),
                         [](const ::testing::TestParamInfo<NoDisplayCase>& info) {
                             return info.param.Name;
                         });

// --- a server that refuses the connection ---------------------------------

// An authority file with one MIT-MAGIC-COOKIE-1 entry. The X server takes
// every cookie its -auth file holds, whatever display the entry names.
std::string WriteAuthority(const std::string& path) {
    auto field = [](const std::string& bytes) {
        const auto n = static_cast<unsigned char>(bytes.size());
        return std::string{'\0', static_cast<char>(n)} + bytes;
    };
    const std::string family{'\x01', '\x00'};  // FamilyLocal (256), big-endian
    const std::string cookie(16, '\x5a');
    std::ofstream(path, std::ios::binary) << family << field("radarchart-test") << field("0")
                                          << field("MIT-MAGIC-COOKIE-1") << field(cookie);
    return path;
}

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// --- the display driver the user chooses (RADARCHART_DRIVER) ---------------

struct ChosenDriverCase {
    const char* Name;
    const char* Driver;
    bool WithServer;      // a working X display is there
    const char* Message;  // the one line the program must write
};

class ChosenDriver : public ::testing::TestWithParam<ChosenDriverCase> {};

// A chosen driver that cannot open, or a name that is no driver, ends the
// program with exit 1 and says why, even where another driver would work:
// no quiet fall-back.
TEST_P(ChosenDriver, ThatCannotOpenSaysSoAndExitsWithOne) {
    const ChosenDriverCase& c = GetParam();
    std::unique_ptr<VirtualDisplay> display;
    if (c.WithServer) display = std::make_unique<VirtualDisplay>(Manager::Unmanaged);
    ChildProcess program(
        {ProgramPath()},
        ChildEnvironment(display ? std::optional<std::string>(display->Name()) : std::nullopt,
                         {std::string("RADARCHART_DRIVER=") + c.Driver}));
    const auto status = program.WaitFor(ExitTimeout);
    ASSERT_TRUE(status.has_value()) << "still running with a driver that cannot open";
    EXPECT_TRUE(status->Exited) << status->Describe();
    EXPECT_EQ(status->Code, 1);
    const std::string err = program.Stderr();
    EXPECT_EQ(Occurrences(err, c.Message), 1) << "stderr: \"" << err << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChosenDriver,
    ::testing::Values(ChosenDriverCase{"X11WithoutDisplay", "x11", false,
                                       "cannot open display: DISPLAY is not set"},
                      ChosenDriverCase{
                          "UnknownOnAWorkingDisplay", "bogus", true,
                          "RADARCHART_DRIVER=bogus names no display driver of this program"}),
    [](const ::testing::TestParamInfo<ChosenDriverCase>& info) { return info.param.Name; });

// Chosen by name, the X11 driver shows the chart as it does by default.
TEST(ChosenDriverX11, ShowsTheChart) {
    setenv("RADARCHART_DRIVER", "x11", 1);
    Session session(Manager::Unmanaged);
    unsetenv("RADARCHART_DRIVER");
    ASSERT_TRUE(session.Started());
    EXPECT_TRUE(session.ShowsChart(TestTag()));
}

TEST(RefusedConnection, IsReportedOnceNamingTheDisplayAndExitsNonZero) {
    // Named by the process: the whole-program run makes the same case at once.
    const std::string dir = testing::TempDir() + std::to_string(getpid()) + "-";
    const std::string serverAuthority = WriteAuthority(dir + "radarchart-server-authority");
    const std::string noAuthority = dir + "radarchart-no-authority";
    std::ofstream(noAuthority).flush();
    VirtualDisplay display(Manager::Unmanaged, ServerOptions{24, {"-auth", serverAuthority}});
    ChildProcess program({ProgramPath()},
                         ChildEnvironment(display.Name(), {"XAUTHORITY=" + noAuthority}));
    const auto status = program.WaitFor(ExitTimeout);
    std::remove(serverAuthority.c_str());
    std::remove(noAuthority.c_str());
    ASSERT_TRUE(status.has_value()) << "still running on a display that refused it";
    EXPECT_TRUE(status->Exited) << status->Describe();
    EXPECT_NE(status->Code, 0) << "a refused connection reported as success";

    const std::string err = program.Stderr();
    // Xlib says why the server refused (its first line), the program what
    // failed and where; each once.
    const std::string refusal = err.substr(0, err.find('\n'));
    ASSERT_FALSE(refusal.empty()) << "stderr: \"" << err << "\"";
    EXPECT_EQ(Occurrences(err, refusal), 1) << "stderr: \"" << err << "\"";
    EXPECT_EQ(Occurrences(err, "\"" + display.Name() + "\""), 1)
        << "the display is not named once: \"" << err << "\"";
    EXPECT_EQ(Occurrences(err, "system error"), 0) << "stderr: \"" << err << "\"";
}

// --- malformed form resources --------------------------------------------------

// Variants of the program whose TFORM1 has one line broken (built by this
// folder's CMakeLists.txt from the program's own form).
struct BadFormCase {
    const char* Name;
    const char* Program;   // path of the variant executable
    const char* Property;  // what the message must name
    int Line;
};

// Every viewable top-level window on the display: with no manager, the
// children of the root that are mapped.
std::vector<Window> MappedTopLevels(const XConnection& x) {
    std::vector<Window> out;
    Window root = None, parent = None, *children = nullptr;
    unsigned int n = 0;
    XQueryTree(x.Get(), x.Root(), &root, &parent, &children, &n);
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x.Get(), children[i], &a) && a.map_state == IsViewable)
            out.push_back(children[i]);
    }
    if (children) XFree(children);
    return out;
}

class BadFormResource : public ::testing::TestWithParam<BadFormCase> {};

TEST_P(BadFormResource, NamesThePropertyAndLineAndExitsNonZero) {
    const BadFormCase& c = GetParam();
    Session session(Manager::Unmanaged, c.Program);
    ChildProcess& program = session.Program();

    // Where a display exists the message is also shown in a dialog, which
    // waits for the user.
    std::vector<Window> dialogs;
    WaitUntil(
        [&] {
            dialogs = MappedTopLevels(session.X());
            return !dialogs.empty() || !program.Running();
        },
        StartTimeout, milliseconds(10));
    EXPECT_EQ(dialogs.size(), 1u) << "expected one error dialog on screen";
    EXPECT_TRUE(session.X().FindByTitle("Form1").empty()) << "the form opened nonetheless";
    for (Window d : dialogs) session.X().PressKey(d, XK_Return);

    const auto status = program.WaitFor(ExitTimeout);
    ASSERT_TRUE(status.has_value()) << "still running after the error dialog was dismissed";
    EXPECT_TRUE(status->Exited) << status->Describe();
    EXPECT_NE(status->Code, 0) << "a failed start reported as success";

    const std::string err = program.Stderr();
    EXPECT_NE(err.find(c.Property), std::string::npos)
        << "the message does not name " << c.Property << ": \"" << err << "\"";
    const std::regex line("\\b" + std::to_string(c.Line) + "\\b");
    EXPECT_TRUE(std::regex_search(err, line))
        << "the message does not give line " << c.Line << ": \"" << err << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFormResource,
    ::testing::Values(BadFormCase{"WrongType", BAD_FORM_WRONG_TYPE, "Width",
                                  BAD_FORM_WRONG_TYPE_LINE},
                      BadFormCase{"UnknownProperty", BAD_FORM_UNKNOWN_PROPERTY, "Colour",
                                  BAD_FORM_UNKNOWN_PROPERTY_LINE},
                      BadFormCase{"UnknownHandler", BAD_FORM_UNKNOWN_HANDLER, "OnClose",
                                  BAD_FORM_UNKNOWN_HANDLER_LINE},
                      BadFormCase{"MissingEquals", BAD_FORM_MISSING_EQUALS, "Height",
                                  BAD_FORM_MISSING_EQUALS_LINE},
                      BadFormCase{"UnterminatedString", BAD_FORM_UNTERMINATED_STRING, "Caption",
                                  BAD_FORM_UNTERMINATED_STRING_LINE}),
    [](const ::testing::TestParamInfo<BadFormCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace e2e
