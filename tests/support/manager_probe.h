// For tests on a private X server: waiting until the window manager started
// on it manages new windows. Xlib only.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace testing_support {

namespace manager_probe {
inline int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}
}  // namespace manager_probe

// True once the manager on `display` has put a probe window into a frame
// (within `limit`), and let it go again. A manager announces itself (EWMH's
// check window) before it handles requests to map, and a window mapped
// before it redirects the root's children is mapped there unmanaged: mapping
// that window again asks nothing of anyone. So each attempt maps a fresh
// probe, whose map is a request the manager hears once it listens, and the
// attempts get longer, for a manager slow to answer. The probe asks for its
// position, or twm would have the user place it. The next client may be
// given the probe's ids: the manager must have let the probe go (its frame
// is gone) before it could take a new window for them; it handles the
// earlier probes' ends before the last probe's map.
inline bool WaitForManager(Display* display, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto old = XSetErrorHandler(manager_probe::IgnoreErrors);
    const ::Window root = DefaultRootWindow(display);
    ::Window frame = None;
    const auto deadline = Clock::now() + limit;
    for (std::chrono::milliseconds attempt(500); frame == None && Clock::now() < deadline;
         attempt *= 2) {
        const ::Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.width = hints.height = 10;
        XSetWMNormalHints(display, probe, &hints);
        XMapWindow(display, probe);
        for (const auto end = std::min(deadline, Clock::now() + attempt);
             frame == None && Clock::now() < end;) {
            ::Window r = None, parent = None, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display, probe, &r, &parent, &children, &count) && parent != root)
                frame = parent;
            if (children != nullptr) XFree(children);
            if (frame == None) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XDestroyWindow(display, probe);
        XSync(display, False);
    }
    XWindowAttributes attributes;
    for (const auto end = Clock::now() + std::chrono::seconds(5);
         frame != None && Clock::now() < end && XGetWindowAttributes(display, frame, &attributes);)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    XSetErrorHandler(old);
    return frame != None;
}

}  // namespace testing_support
