// Headless Wayland compositors for the end-to-end tests, each in a runtime
// folder of its own, and what a test needs of them: the environment for a
// client, the whole output as a picture, and (sway) its window tree and
// commands.
//
// What works headless here, tried on Debian 12 (weston 10, sway 1.7):
//  - weston --backend=headless-backend.so --use-pixman: without pixman the
//    headless output renders nothing. Its screenshooter protocol is offered
//    to weston-screenshooter only with --debug. The picture's alpha is the
//    client's padding byte of its XRGB buffers, and the PNG is written
//    un-premultiplied, so where that byte is 0 the colour is lost (written
//    as 0,0,0,0): the driver sets it to 0xFF. The PNG is read with libpng and
//    its alpha ignored. weston has no seat and no command interface headless: no
//    input, no resize from outside. kiosk-shell.so (every toplevel full
//    screen) shows no client at all headless, not even weston-simple-shm:
//    the sizes a compositor imposes are tested on sway.
//  - sway, started as the benchmarks start it (tests/support/headless_sway.h:
//    headless, pixman, no input devices, as `nobody` when we are root) with
//    the tests' configuration. grim takes the picture
//    (wlr-screencopy), swaymsg the tree and the commands, and wtype types
//    through a virtual keyboard (zwp_virtual_keyboard_v1), which sway then
//    offers as the seat's keyboard.
//  - mutter --wayland --headless --no-x11 --virtual-monitor 1600x1200 (in a
//    dbus-run-session) runs the program, with libdecor's frame, but gives no
//    picture here: it has no screenshot interface of its own (that is GNOME
//    Shell's), and its screencast (org.gnome.Mutter.ScreenCast, with
//    pipewire and wireplumber running) made a PipeWire stream whose node
//    gst-launch's pipewiresrc never got a frame from. Nested on an X server
//    it needs no screencast (below).
//
// Nested in a private Xvfb, a compositor's output is an X window and its
// seat the X server's pointer and keyboard: the picture is the window's
// (XGetImage), the input xdotool's (XTEST), so a test clicks libdecor's
// frame and types into the client as a user would.
//  - weston --backend=x11-backend.so --use-pixman: it draws the pointer into
//    its output (it has no cursor planes), so the picture shows the cursor a
//    client set, or none. desktop-shell places a new toplevel at random()
//    without seeding it: the first window of a fresh weston always lands at
//    the same place (the lower right, its title bar on the output).
//  - mutter --wayland --nested --no-x11 (in a dbus-run-session) renders with
//    Mesa's software GL through Xvfb's GLX, in an output of
//    MUTTER_DEBUG_DUMMY_MODE_SPECS' size; it too draws the pointer into its
//    output, and centres a new toplevel.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support.h"
#include "headless_sway.h"

namespace e2e {
class VirtualDisplay;
}  // namespace e2e
namespace testing_support {
class XConnection;
}  // namespace testing_support

namespace wl_e2e {

using e2e::ChildProcess;
using e2e::Image;

constexpr int OutputWidth = 1600;
constexpr int OutputHeight = 1200;

struct Rect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};
std::ostream& operator<<(std::ostream& out, const Rect& r);

class Compositor {
public:
    virtual ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // The compositor answers its clients.
    bool Started() const { return started_; }
    virtual std::string Name() const = 0;
    // A client's environment: ours with WAYLAND_DISPLAY and XDG_RUNTIME_DIR
    // of this compositor, and no DISPLAY (no X server to fall back on).
    virtual std::vector<std::string> ClientEnvironment(
        const std::vector<std::string>& extra = {}) const;
    // The whole output; empty when no picture could be had.
    virtual Image Screenshot() = 0;
    // Ends the compositor at once, as a crash would.
    void Kill();
    virtual ChildProcess& Process() { return *process_; }
    const std::string& Socket() const { return socket_; }

protected:
    Compositor();
    // Waits for the socket and for `ready` to hold.
    template <typename Ready>
    void WaitStarted(Ready ready);
    // Ends the compositor (SIGTERM, then SIGKILL) and waits for it.
    void Stop();

    std::string runtimeDir_;
    std::string socket_;
    std::unique_ptr<ChildProcess> process_;
    bool started_ = false;
};

// weston's desktop shell, on a plain background with no panel.
class Weston final : public Compositor {
public:
    Weston();
    std::string Name() const override { return "weston"; }
    Image Screenshot() override;
};

class Sway final : public Compositor {
public:
    // `extraConfig`: more lines for its configuration.
    explicit Sway(const std::string& extraConfig = "");
    std::string Name() const override { return "sway"; }
    std::vector<std::string> ClientEnvironment(
        const std::vector<std::string>& extra = {}) const override;
    ChildProcess& Process() override { return sway_.Process(); }
    Image Screenshot() override;
    // A swaymsg command; whether sway carried it out.
    bool Command(const std::string& command);
    // A toplevel as sway's tree has it.
    struct View {
        std::string AppId, Title;
        int Pid = 0;
        bool Floating = false, Focused = false, Fullscreen = false;
        Rect Content;  // where its surface is shown (sway draws no border here)
    };
    // The toplevels shown now.
    std::vector<View> Views();
    // The content rectangle of the shown toplevel with that app_id (and
    // title, if given).
    std::optional<Rect> WindowRect(const std::string& appId, const std::string& title = "");
    // Types keys through a virtual keyboard: wtype's arguments. It runs
    // while the caller goes on: a client sees the keyboard only while the
    // virtual one exists, and must handle its events meanwhile (start the
    // arguments with "-s", "300" to give it the time to bind it).
    std::unique_ptr<ChildProcess> StartTyping(const std::vector<std::string>& wtypeArgs);

private:
    std::string Tree();

    testing_support::HeadlessSway sway_;
};

// A compositor whose output is a window of a private X server, and whose
// seat is that server's pointer and keyboard.
class Nested : public Compositor {
public:
    ~Nested() override;
    // The output as the X window shows it.
    Image Screenshot() override;
    // xdotool on the X server ("mousemove", "100", "200", "click", "1");
    // whether it ran.
    bool Xdotool(const std::vector<std::string>& args);

protected:
    Nested(int width, int height);
    // The compositor's environment: ours with DISPLAY the X server's.
    std::vector<std::string> CompositorEnvironment() const;

    int width_, height_;
    std::unique_ptr<e2e::VirtualDisplay> x_;
    std::unique_ptr<testing_support::XConnection> look_;
};

// weston's desktop shell on the X backend, on a plain background.
class NestedWeston final : public Nested {
public:
    NestedWeston();
    std::string Name() const override { return "nested-weston"; }
};

class NestedMutter final : public Nested {
public:
    NestedMutter();
    std::string Name() const override { return "nested-mutter"; }
};

// The arrow (left_ptr) of an Xcursor theme at that size as a compositor
// shows it over black: its pixels are premultiplied, so their colours as
// they are. None when the theme has no arrow.
struct CursorPicture {
    Image Picture;
    int HotX = 0, HotY = 0;
};
std::optional<CursorPicture> ThemesArrow(const char* theme, int size);

// Where a toplevel shows the reference picture on `shot`: the top-left of
// a client area that shows ExpectedClient(width, height), searched for by
// the chart's pixels (weston says nowhere where it put a window).
std::optional<Rect> FindClient(const Image& shot, int width, int height);

// `shot` cropped to `r`.
Image Cut(const Image& shot, const Rect& r);

}  // namespace wl_e2e
