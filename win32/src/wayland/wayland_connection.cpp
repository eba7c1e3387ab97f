/*
 * Holds the client's side of a Wayland connection: Open connects, collects the globals through the
 * registry listener and refuses a compositor that lacks a required one. Afterwards Dispatch, or
 * WaitWith followed by Dispatch(0), moves events from the socket to the listeners, and Flush sends
 * queued requests. The first error goes through Fail, which records the reason and sets `lost_`;
 * from then on these calls return false without touching the socket.
 */
#include "wayland_connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace win32::wayland {

namespace {

const wl_registry_listener registryListener = {
    [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
        Connection::Global(data, r, name, interface, version);
    },
    [](void* data, wl_registry* r, uint32_t name) { Connection::GlobalRemove(data, r, name); },
};

const xdg_wm_base_listener wmBaseListener = {
    [](void* data, xdg_wm_base* base, uint32_t serial) { Connection::Ping(data, base, serial); },
};

// Used for messages; wl_display_connect(nullptr) looks up the socket itself.
std::string SocketName() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
}

}  // namespace

std::unique_ptr<Connection> Connection::Open(std::string& failure) {
    std::unique_ptr<Connection> c(new Connection);
    c->name_ = SocketName();
    c->display_ = wl_display_connect(nullptr);
    if (!c->display_) {
        failure = "cannot connect to the Wayland compositor at " + c->name_ + ": " +
                  std::strerror(errno ? errno : ENOENT);
        return nullptr;
    }
    c->registry_ = wl_display_get_registry(c->display_);
    wl_registry_add_listener(c->registry_, &registryListener, c.get());
    // The compositor announces its globals before it answers the roundtrip, so once this returns
    // true Global has run for each of them and a null pointer means "not offered".
    if (!c->Roundtrip()) {
        failure = c->lostReason_;
        return nullptr;
    }
    const char* missing = !c->compositor_ ? "wl_compositor"
                          : !c->shm_      ? "wl_shm"
                          : !c->wmBase_   ? "xdg_wm_base"
                                          : nullptr;
    if (missing) {
        failure = "the Wayland compositor at " + c->name_ + " offers no " + missing;
        return nullptr;
    }
    return c;
}

// Open may give up at any stage and leave the rest to this destructor, hence the null checks. The
// objects go before the display, since their proxies belong to it.
Connection::~Connection() {
    if (decorations_) zxdg_decoration_manager_v1_destroy(decorations_);
    if (seat_) {
        // The release request exists only from version 5 of the seat; an older one can only be
        // dropped on the client's side.
        if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION)
            wl_seat_release(seat_);
        else
            wl_seat_destroy(seat_);
    }
    if (wmBase_) xdg_wm_base_destroy(wmBase_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) {
        // Pushes out the destroy requests queued above, in one attempt that does not wait for a
        // full socket.
        if (!lost_) wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

void Connection::Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                        uint32_t version) {
    auto* c = static_cast<Connection*>(data);
    // The versions whose events the listeners here and in the other classes handle.
    auto bind = [&](const wl_interface* type, uint32_t ours) {
        // Binding above the announced version is a protocol error. A seat offered at 8 is bound at
        // 5, one offered at 3 at 3.
        return wl_registry_bind(registry, name, type, std::min(version, ours));
    };
    // The null checks keep the first global of a kind; a second seat, for instance, is ignored.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !c->compositor_) {
        // 4: damage in buffer coordinates.
        c->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !c->shm_) {
        c->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !c->wmBase_) {
        // 2: the tiled states, so a tiling compositor's size is known as such.
        c->wmBase_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(c->wmBase_, &wmBaseListener, c);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !c->seat_) {
        // 5: the keyboard's repeat information and release.
        c->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0 &&
               !c->decorations_) {
        c->decorations_ = static_cast<zxdg_decoration_manager_v1*>(
            bind(&zxdg_decoration_manager_v1_interface, 1));
    }
}

void Connection::GlobalRemove(void*, wl_registry*, uint32_t) {
    // The globals bound here are the compositor's for its whole life; a
    // seat that goes simply sends no more input.
}

// Runs only while events are dispatched, so a thread that stops dispatching leaves the ping
// unanswered and the compositor may take the program for hung.
void Connection::Ping(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}

// Returns false in every case, so that callers can end with `return Fail()`. Only the first call
// records a reason; later ones leave it as it is.
bool Connection::Fail() {
    if (!lost_) {
        lost_ = true;
        const int error = wl_display_get_error(display_);
        std::string why = std::strerror(error ? error : EPIPE);
        // EPROTO says only that the compositor rejected a request; the code and the interface
        // concerned have to be asked for separately.
        if (error == EPROTO) {
            const wl_interface* interface = nullptr;
            uint32_t id = 0;
            const uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
            why = "protocol error " + std::to_string(code) + " on " +
                  (interface ? interface->name : "an object");
        }
        lostReason_ = "lost the connection to the Wayland compositor at " + name_ + ": " + why;
    }
    return false;
}

bool Connection::Flush() {
    if (lost_) return false;
    while (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN) return Fail();
        // The socket is full: wait until the compositor has read some.
        pollfd p{wl_display_get_fd(display_), POLLOUT, 0};
        // An interrupted poll is no failure: the loop just tries the flush again.
        if (poll(&p, 1, -1) < 0 && errno != EINTR) return Fail();
    }
    return true;
}

bool Connection::Dispatch(int timeoutMs, int wakeFd) {
    if (lost_) return false;
    // Reading can be prepared only while the queue is empty, so events already there are handled
    // first. Once prepared, each path below must either read or cancel, or other readers of the
    // display would wait for this one.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) return Fail();
    }
    // Requests go out before the wait; otherwise the compositor might never see the one whose
    // answer is awaited.
    if (!Flush()) {
        wl_display_cancel_read(display_);
        return false;
    }
    pollfd p[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int n = poll(p, wakeFd >= 0 ? 2 : 1, timeoutMs);
    // Errors and hang-ups take the reading path as well, so that wl_display_read_events reports
    // the loss. A timeout or a wake alone cancels the read.
    if (n > 0 && (p[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display_) < 0) return Fail();
    } else {
        wl_display_cancel_read(display_);
    }
    // Reading only queues events; the listeners run here.
    if (wl_display_dispatch_pending(display_) < 0) return Fail();
    return true;
}

// The callback runs between preparing the read and finishing it, so it should only watch the
// descriptor and not dispatch from this connection itself. No listener is called here.
bool Connection::WaitWith(const std::function<bool(int fd)>& wait) {
    if (lost_) return false;
    if (wl_display_prepare_read(display_) != 0) return true;  // queued already
    if (!Flush()) {
        wl_display_cancel_read(display_);
        return false;
    }
    if (wait(wl_display_get_fd(display_))) {
        if (wl_display_read_events(display_) < 0) return Fail();
    } else {
        wl_display_cancel_read(display_);
    }
    return true;
}

bool Connection::Roundtrip() {
    if (lost_) return false;
    if (wl_display_roundtrip(display_) < 0) return Fail();
    return true;
}

}  // namespace win32::wayland
