// The Wayland driver's parts on real headless compositors: a toplevel's
// first picture, buffers that cycle without growing over thousands of
// repaints, the close request, keys through xkbcommon, and the connection's
// loss told with the compositor's name.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>

#include "Compositor.h"
#include "wayland_buffers.h"
#include "wayland_connection.h"
#include "wayland_input.h"
#include "wayland_toplevel.h"

// In the sanitizer build, AddressSanitizer holds freed memory back (to catch
// use after free), and libwayland allocates for every request: without the
// quarantine the resident size shows again what the parts keep.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}
#endif

namespace wl_e2e {
namespace {

using namespace win32::wayland;
using e2e::milliseconds;
using e2e::WaitUntil;

enum class Kind { Weston, Sway };

std::unique_ptr<Compositor> Start(Kind kind) {
    if (kind == Kind::Weston) return std::make_unique<Weston>();
    return std::make_unique<Sway>();
}

// This process as the compositor's client.
void UseCompositor(const Compositor& c) {
    for (const std::string& entry : c.ClientEnvironment()) {
        const size_t eq = entry.find('=');
        setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
    unsetenv("DISPLAY");
}

long ResidentKiB() {
    return e2e::ResidentKiB(getpid());
}

// A toplevel of ours on the compositor, with what it was told.
struct Window {
    std::unique_ptr<Connection> Link;
    std::unique_ptr<FrameLibrary> Frames;
    std::unique_ptr<Toplevel> Top;
    std::unique_ptr<BufferPool> Pool;
    int Width = 300, Height = 200;
    int Configures = 0;
    bool CloseAsked = false;

    bool Open(const std::string& appId) {
        std::string failure;
        Link = Connection::Open(failure);
        if (!Link) {
            ADD_FAILURE() << failure;
            return false;
        }
        Frames = std::make_unique<FrameLibrary>(*Link);
        ToplevelEvents events;
        events.Configure = [this](int w, int h, const ToplevelState&) {
            if (w > 0) Width = w;
            if (h > 0) Height = h;
            ++Configures;
        };
        events.Close = [this] { CloseAsked = true; };
        Top = Toplevel::Create(*Link, *Frames, events);
        Top->SetTitle(appId);
        Top->SetAppId(appId);
        Top->Map(Width, Height);
        Pool = std::make_unique<BufferPool>(*Link);
        return Pump([&] { return Top->Configured(); });
    }
    template <typename Cond>
    bool Pump(Cond cond, milliseconds timeout = milliseconds(10000)) {
        return WaitUntil(
                   [&] {
                       Link->Dispatch(5);
                       return cond() || Link->Lost();
                   },
                   timeout, milliseconds(0)) &&
               !Link->Lost();
    }
    bool Paint(uint32_t colour) {
        ShmBuffer* b = Pool->Acquire(Width, Height);
        if (!b) return false;
        // The padding byte set, as the driver sets it (see Compositor.h).
        for (int y = 0; y < b->Height(); ++y)
            std::fill_n(b->Row(y), b->Width(), 0xFF000000 | colour);
        Top->Show(*b, 0, 0, Width, Height);
        return Link->Flush();
    }
};

long CountColour(const Image& shot, uint32_t colour) {
    return std::count(shot.Pixels.begin(), shot.Pixels.end(), colour);
}

class Parts : public ::testing::TestWithParam<Kind> {};

// Ten thousand repaints, each a fresh picture in a buffer the compositor no
// longer holds: at most three buffers at once, no memory growth, and the
// last picture is the one on screen, whole.
TEST_P(Parts, RepaintsCycleThroughReleasedBuffersAndTheLastIsShown) {
    auto compositor = Start(GetParam());
    ASSERT_TRUE(compositor->Started()) << compositor->Process().Stderr();
    UseCompositor(*compositor);
    Window w;
    ASSERT_TRUE(w.Open("parts-test"));
    ASSERT_TRUE(w.Paint(0x000000));
    size_t most = 0;
    long baseline = 0, peak = 0;
    for (int i = 1; i <= 10000; ++i) {
        ASSERT_TRUE(w.Paint(0x010000 * (i % 200))) << w.Link->LostReason();
        w.Link->Dispatch(0);
        most = std::max(most, w.Pool->Count());
        if (i == 1000) baseline = ResidentKiB();
        if (i > 1000 && i % 500 == 0) peak = std::max(peak, ResidentKiB());
    }
    EXPECT_LE(most, BufferPool::MaxBuffers);
    EXPECT_LE(peak - baseline, 512) << "from " << baseline << " KiB to " << peak << " KiB";

    constexpr uint32_t Last = 0x2468AC;
    ASSERT_TRUE(w.Paint(Last));
    ASSERT_TRUE(w.Link->Roundtrip());
    const long area = long(w.Width) * w.Height;
    long seen = 0;
    Image shot;
    EXPECT_TRUE(WaitUntil(
        [&] {
            shot = compositor->Screenshot();
            seen = CountColour(shot, Last);
            return seen == area;
        },
        milliseconds(5000), milliseconds(50)))
        << seen << " pixels of the last picture on screen, not " << w.Width << "x" << w.Height
        << "; the screen: "
        << e2e::SaveForInspection("parts-" + compositor->Name(), shot,
                                  Image(shot.Width, shot.Height));
}

// The compositor going away is noticed at the next dispatch, and the
// message names it.
TEST_P(Parts, ALostCompositorIsToldByName) {
    auto compositor = Start(GetParam());
    ASSERT_TRUE(compositor->Started()) << compositor->Process().Stderr();
    UseCompositor(*compositor);
    Window w;
    ASSERT_TRUE(w.Open("parts-test"));
    ASSERT_TRUE(w.Paint(0));
    compositor->Kill();
    EXPECT_TRUE(WaitUntil([&] { return !w.Link->Dispatch(20); }, milliseconds(5000)));
    EXPECT_TRUE(w.Link->Lost());
    EXPECT_NE(w.Link->LostReason().find(compositor->Socket()), std::string::npos)
        << w.Link->LostReason();
}

INSTANTIATE_TEST_SUITE_P(Compositors, Parts, ::testing::Values(Kind::Weston, Kind::Sway),
                         [](const auto& info) {
                             return std::string(info.param == Kind::Weston ? "Weston" : "Sway");
                         });

// sway's close request (swaymsg kill) reaches the toplevel's Close.
TEST(SwayParts, CompositorCloseIsReported) {
    Sway sway;
    ASSERT_TRUE(sway.Started()) << sway.Process().Stderr();
    UseCompositor(sway);
    Window w;
    ASSERT_TRUE(w.Open("parts-close"));
    ASSERT_TRUE(w.Paint(0));
    ASSERT_TRUE(w.Link->Roundtrip());
    ASSERT_TRUE(sway.Command("[app_id=parts-close] kill"));
    EXPECT_TRUE(w.Pump([&] { return w.CloseAsked; }));
}

// sway pings a client when it maps its window; the connection answers each
// ping with its serial (libwayland's own log of the protocol shows it).
TEST(SwayParts, PingsAreAnswered) {
    Sway sway;
    ASSERT_TRUE(sway.Started()) << sway.Process().Stderr();
    UseCompositor(sway);
    setenv("WAYLAND_DEBUG", "client", 1);
    testing::internal::CaptureStderr();
    Window w;
    const bool opened = w.Open("parts-ping");
    const bool painted = opened && w.Paint(0);
    if (painted) w.Pump([] { return false; }, milliseconds(500));
    const std::string log = testing::internal::GetCapturedStderr();
    unsetenv("WAYLAND_DEBUG");
    ASSERT_TRUE(painted);
    const size_t ping = log.find(".ping(");
    ASSERT_NE(ping, std::string::npos) << "sway sent no ping";
    const size_t open = ping + 6, close = log.find(')', open);
    const std::string serial = log.substr(open, close - open);
    EXPECT_NE(log.find(".pong(" + serial + ")", close), std::string::npos)
        << "ping " << serial << " went unanswered";
}

// Keys typed on a virtual keyboard come out as xkb symbols with their
// modifiers, at the focused surface.
TEST(SwayParts, KeysComeThroughTheKeymap) {
    Sway sway;
    ASSERT_TRUE(sway.Started()) << sway.Process().Stderr();
    UseCompositor(sway);
    Window w;
    ASSERT_TRUE(w.Open("parts-keys"));
    std::vector<KeyEvent> keys;
    InputEvents events;
    events.Key = [&](const KeyEvent& e) {
        if (e.Pressed) keys.push_back(e);
    };
    Input input(w.Link->Seat(), w.Link->Compositor(), w.Link->Shm(), events);
    ASSERT_TRUE(w.Paint(0));
    ASSERT_TRUE(w.Link->Roundtrip());
    ASSERT_TRUE(sway.Command("[app_id=parts-keys] focus"));
    ASSERT_TRUE(w.Link->Roundtrip());
    auto typing =
        sway.StartTyping({"-s", "300", "-M", "alt", "-k", "F4", "-m", "alt", "-k", "Return"});
    ASSERT_TRUE(w.Pump([&] { return keys.size() >= 2; }))
        << keys.size() << " key presses arrived; wtype: " << typing->Stderr();
    EXPECT_TRUE(typing->WaitFor(milliseconds(5000)));
    EXPECT_EQ(keys[0].Sym, XKB_KEY_F4);
    EXPECT_TRUE(keys[0].Alt);
    EXPECT_EQ(keys[0].Surface, w.Top->Surface());
    EXPECT_EQ(keys[1].Sym, XKB_KEY_Return);
    EXPECT_FALSE(keys[1].Alt);
}

}  // namespace
}  // namespace wl_e2e
