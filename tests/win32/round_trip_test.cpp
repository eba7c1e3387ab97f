// What the layer waits for the server for, and what it does not: error traps
// that wait only while a request is unanswered; and pixel memory mapped
// before its first fill.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pixel_memory.h"
#include "x11_connection.h"

namespace {

using win32::x11::Connection;

Display* LayerDisplay() {
    Connection* connection = Connection::Get();
    return connection != nullptr ? connection->display : nullptr;
}

// A window id the server no longer knows: every request on it fails with
// BadWindow.
::Window GoneWindow(Display* d) {
    const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(d, w);
    XSync(d, False);
    return w;
}

void ReadRootProperty(Display* d) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, DefaultRootWindow(d), XA_WM_NAME, 0, 1, False, AnyPropertyType, &type,
                       &format, &count, &after, &data);
    if (data != nullptr) XFree(data);
}

void ReadGoneProperty(Display* d, ::Window gone) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, gone, XA_WM_NAME, 0, 1, False, AnyPropertyType, &type, &format, &count,
                       &after, &data);
    if (data != nullptr) XFree(data);
}

struct TrapCase {
    const char* Label;
    std::function<void(Display*, ::Window gone)> Requests;
    bool Fails;
    bool Waits;  // an answer is still owed, so Failed() must ask the server
};

void PrintTo(const TrapCase& c, std::ostream* os) {
    *os << c.Label;
}

class ErrorTraps : public testing::TestWithParam<TrapCase> {};

TEST_P(ErrorTraps, CatchEveryErrorAndWaitOnlyWhenAnAnswerIsOwed) {
    Display* d = LayerDisplay();
    ASSERT_NE(d, nullptr);
    const ::Window gone = GoneWindow(d);
    testing::internal::CaptureStderr();
    unsigned long afterRequests = 0, afterCheck = 0, afterTrap = 0;
    bool failed = false;
    {
        win32::x11::ErrorTrap trap(d);
        GetParam().Requests(d, gone);
        afterRequests = NextRequest(d);
        failed = trap.Failed();
        afterCheck = NextRequest(d);
    }
    afterTrap = NextRequest(d);
    XSync(d, False);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failed, GetParam().Fails);
    // XSync is one request more (GetInputFocus): the count shows whether the
    // trap waited.
    EXPECT_EQ(afterCheck > afterRequests, GetParam().Waits);
    EXPECT_EQ(afterTrap, afterCheck) << "the trap's end waited again";
    EXPECT_EQ(output.find("X error"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ErrorTraps,
    testing::Values(
        TrapCase{"NothingSent", [](Display*, ::Window) {}, false, false},
        TrapCase{"AReply", [](Display* d, ::Window) { ReadRootProperty(d); }, false, false},
        TrapCase{"AFailingReplyRequest",
                 [](Display* d, ::Window gone) { ReadGoneProperty(d, gone); }, true, false},
        TrapCase{"AnErrorThenAReply",
                 [](Display* d, ::Window gone) {
                     XMapWindow(d, gone);
                     ReadRootProperty(d);
                 },
                 true, false},
        TrapCase{"AFailingRequestWithoutReply",
                 [](Display* d, ::Window gone) { XMapWindow(d, gone); }, true, true},
        TrapCase{"AReplyThenAFailingRequest",
                 [](Display* d, ::Window gone) {
                     ReadRootProperty(d);
                     XMapWindow(d, gone);
                 },
                 true, true},
        TrapCase{"ARequestWithoutReply", [](Display* d, ::Window) { XNoOp(d); }, false, true}),
    [](const testing::TestParamInfo<TrapCase>& info) { return std::string(info.param.Label); });

struct MemoryCase {
    const char* Label;
    size_t Bytes;
    bool MappedAtOnce;
};

void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << c.Label;
}

class FreshPixelMemory : public testing::TestWithParam<MemoryCase> {};

// A window-sized buffer is mapped whole before the first fill reaches it; a
// huge one is left to be mapped as it is drawn on, so memory never drawn on is
// never had.
TEST_P(FreshPixelMemory, IsMappedAtOnceUpToWindowSizes) {
    const long page = sysconf(_SC_PAGESIZE);
    win32::PixelBlock* block = win32::AcquirePixels(GetParam().Bytes);
    ASSERT_NE(block, nullptr);
    const size_t pages = (block->Capacity + page - 1) / page;
    std::vector<unsigned char> resident(pages);
    ASSERT_EQ(mincore(block->Data, block->Capacity, resident.data()), 0);
    size_t count = 0;
    for (unsigned char r : resident) count += r & 1;
    if (GetParam().MappedAtOnce)
        EXPECT_EQ(count, pages);
    else
        EXPECT_LT(count, pages / 10);
    win32::ReleasePixels(block);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FreshPixelMemory,
                         testing::Values(MemoryCase{"WindowBuffer", 615u * 582 * 4, true},
                                         MemoryCase{"FullHdBuffer", 1920u * 1080 * 4, true},
                                         MemoryCase{"HugeBuffer", 4000u * 4000 * 4, false}),
                         [](const testing::TestParamInfo<MemoryCase>& info) {
                             return std::string(info.param.Label);
                         });

}  // namespace
