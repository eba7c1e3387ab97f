// The connection to a Wayland compositor and the globals the driver uses:
// wl_compositor, wl_shm, xdg_wm_base (its ping answered here), wl_seat and,
// where the compositor draws frames, zxdg_decoration_manager_v1.
#pragma once

#include <wayland-client.h>

#include <functional>
#include <memory>
#include <string>

struct xdg_wm_base;
struct zxdg_decoration_manager_v1;

namespace win32::wayland {

// A protocol object owned by one C++ object, destroyed with it.
template <typename T, void (*Destroy)(T*)>
struct ProtocolDeleter {
    void operator()(T* p) const {
        if (p) Destroy(p);
    }
};
template <typename T, void (*Destroy)(T*)>
using Owned = std::unique_ptr<T, ProtocolDeleter<T, Destroy>>;

class Connection {
public:
    // Connects to the compositor that WAYLAND_DISPLAY names (or the default
    // socket) and binds the globals. Null when there is none or it lacks what
    // we need, with the reason in `failure`.
    static std::unique_ptr<Connection> Open(std::string& failure);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* Display() const { return display_; }
    wl_compositor* Compositor() const { return compositor_; }
    wl_shm* Shm() const { return shm_; }
    xdg_wm_base* WmBase() const { return wmBase_; }
    wl_seat* Seat() const { return seat_; }
    // Null where the compositor does not draw frames for its clients.
    zxdg_decoration_manager_v1* DecorationManager() const { return decorations_; }
    // The compositor's name as the user gave it (its socket), for messages.
    const std::string& Name() const { return name_; }

    // Sends the requests held back. False once the connection is lost.
    bool Flush();
    // Handles what the compositor has sent; waits up to timeoutMs for news
    // first (0: no wait, -1: no limit), or until `wakeFd` (if >= 0) becomes
    // readable. False once the connection is lost.
    bool Dispatch(int timeoutMs, int wakeFd = -1);
    // A wait of the caller's beside the connection: unless events are
    // already queued, sends the requests held back and calls `wait` with the
    // connection's descriptor (it returns whether that became readable),
    // then reads what came; Dispatch(0) handles it. False once lost.
    bool WaitWith(const std::function<bool(int fd)>& wait);
    // Sends everything and handles all the compositor answers to it.
    bool Roundtrip();
    bool Lost() const { return lost_; }
    // One line for the user once Lost().
    const std::string& LostReason() const { return lostReason_; }

    // Listener entry points.
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void GlobalRemove(void* data, wl_registry* registry, uint32_t name);
    static void Ping(void* data, xdg_wm_base* base, uint32_t serial);

private:
    Connection() = default;
    bool Fail();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    wl_seat* seat_ = nullptr;
    zxdg_decoration_manager_v1* decorations_ = nullptr;
    std::string name_;
    bool lost_ = false;
    std::string lostReason_;
};

}  // namespace win32::wayland
