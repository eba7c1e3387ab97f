// The Wayland floor for the first-frame and paint measures: the least a
// client must do to show a window of the program's designed outer size. One
// xdg_toplevel, one wl_shm buffer of 615 x 582 filled black, committed once
// after the first configure (a later configure is answered by a commit of
// the same state, as xdg-shell asks: a compositor waits for it before it
// shows the window); it ends when the compositor asks it to close.
// With --repaints N it commits N more times (damage of the whole buffer,
// each after the compositor's frame callback), for the paint-CPU floor.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xdg-shell-client-protocol.h"

namespace {

constexpr int Width = 615, Height = 582;

struct Floor {
    wl_compositor* Compositor = nullptr;
    wl_shm* Shm = nullptr;
    xdg_wm_base* WmBase = nullptr;
    bool Configured = false;
    bool Acked = false;  // a configure acknowledged and not yet committed
    bool Closed = false;
    bool FrameDone = true;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* f = static_cast<Floor*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        f->Compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        f->Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        f->WmBase =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}

const wl_registry_listener registryListener = {&Global, [](void*, wl_registry*, uint32_t) {}};
const xdg_wm_base_listener wmBaseListener = {
    [](void*, xdg_wm_base* b, uint32_t serial) { xdg_wm_base_pong(b, serial); }};
const xdg_surface_listener surfaceListener = {[](void* data, xdg_surface* s, uint32_t serial) {
    xdg_surface_ack_configure(s, serial);
    static_cast<Floor*>(data)->Configured = true;
    static_cast<Floor*>(data)->Acked = true;
}};
const xdg_toplevel_listener toplevelListener = [] {
    xdg_toplevel_listener l{};
    l.configure = [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {};
    l.close = [](void* data, xdg_toplevel*) { static_cast<Floor*>(data)->Closed = true; };
    return l;
}();
const wl_callback_listener frameListener = {[](void* data, wl_callback* c, uint32_t) {
    static_cast<Floor*>(data)->FrameDone = true;
    wl_callback_destroy(c);
}};

}  // namespace

int main(int argc, char** argv) {
    long repaints = 0;
    if (argc == 3 && std::strcmp(argv[1], "--repaints") == 0) repaints = std::atol(argv[2]);
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland_floor_window: cannot connect to the compositor\n");
        return 1;
    }
    Floor f;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &f);
    wl_display_roundtrip(display);
    if (!f.Compositor || !f.Shm || !f.WmBase) {
        std::fprintf(stderr, "wayland_floor_window: the compositor lacks a global\n");
        return 1;
    }
    xdg_wm_base_add_listener(f.WmBase, &wmBaseListener, &f);
    wl_surface* surface = wl_compositor_create_surface(f.Compositor);
    xdg_surface* xsurface = xdg_wm_base_get_xdg_surface(f.WmBase, surface);
    xdg_surface_add_listener(xsurface, &surfaceListener, &f);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xsurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, &f);
    xdg_toplevel_set_title(toplevel, "floor");
    xdg_toplevel_set_app_id(toplevel, "radarchart-floor");
    wl_surface_commit(surface);

    // The buffer, made while the compositor answers.
    const int stride = Width * 4;
    const size_t bytes = size_t(stride) * Height;
    const int fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return 1;
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return 1;
    wl_shm_pool* pool = wl_shm_create_pool(f.Shm, fd, static_cast<int32_t>(bytes));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, Width, Height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);

    while (!f.Configured)
        if (wl_display_dispatch(display) < 0) return 1;
    std::memset(pixels, 0, bytes);  // black; XRGB's X byte is ignored
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, Width, Height);
    wl_surface_commit(surface);
    f.Acked = false;

    while (!f.Closed) {
        if (f.Acked) {
            wl_surface_commit(surface);
            f.Acked = false;
        }
        if (repaints > 0 && f.FrameDone) {
            // The same black picture again, as a paint of an unchanged window would.
            f.FrameDone = false;
            wl_callback_add_listener(wl_surface_frame(surface), &frameListener, &f);
            std::memset(pixels, 0, bytes);
            wl_surface_attach(surface, buffer, 0, 0);
            wl_surface_damage_buffer(surface, 0, 0, Width, Height);
            wl_surface_commit(surface);
            --repaints;
        }
        wl_display_flush(display);
        if (wl_display_dispatch(display) < 0) return 1;
    }
    wl_buffer_destroy(buffer);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(xsurface);
    wl_surface_destroy(surface);
    xdg_wm_base_destroy(f.WmBase);
    wl_display_disconnect(display);
    return 0;
}
