// What both Wayland floors do alike (floor_window.cpp, which loads no C++
// runtime, and floor_window_cxx.cpp, which uses the shared one as C++ code
// does): the globals they bind, their toplevel and its listeners. A configure
// is acknowledged at once and answered by a commit of the floor's (xdg-shell:
// the compositor shows the window only once a commit follows the ack).
// Nothing here calls into libstdc++.
#pragma once

#include <wayland-client.h>

#include <cstring>

#include "xdg-shell-client-protocol.h"

namespace wayland_floor {

constexpr int Width = 615, Height = 582;

struct Floor {
    wl_compositor* Compositor = nullptr;
    wl_shm* Shm = nullptr;
    xdg_wm_base* WmBase = nullptr;
    wl_surface* Surface = nullptr;
    xdg_surface* XdgSurface = nullptr;
    xdg_toplevel* Toplevel = nullptr;
    bool Configured = false;
    bool Acked = false;  // a configure acknowledged and not yet committed
    bool Closed = false;
    bool FrameDone = true;
};

inline void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t) {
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

inline const wl_registry_listener registryListener = {&Global,
                                                      [](void*, wl_registry*, uint32_t) {}};
inline const xdg_wm_base_listener wmBaseListener = {
    [](void*, xdg_wm_base* b, uint32_t serial) { xdg_wm_base_pong(b, serial); }};
inline const xdg_surface_listener surfaceListener = {
    [](void* data, xdg_surface* s, uint32_t serial) {
        xdg_surface_ack_configure(s, serial);
        static_cast<Floor*>(data)->Configured = true;
        static_cast<Floor*>(data)->Acked = true;
    }};
inline const xdg_toplevel_listener toplevelListener = [] {
    xdg_toplevel_listener l{};
    l.configure = [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {};
    l.close = [](void* data, xdg_toplevel*) { static_cast<Floor*>(data)->Closed = true; };
    return l;
}();

// Binds the globals (one round trip); false when the compositor lacks one.
inline bool BindGlobals(wl_display* display, Floor& f) {
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &f);
    wl_display_roundtrip(display);
    return f.Compositor && f.Shm && f.WmBase;
}

// The toplevel, committed without a buffer so that the compositor
// configures it.
inline void MakeToplevel(Floor& f, const char* title, const char* appId) {
    xdg_wm_base_add_listener(f.WmBase, &wmBaseListener, &f);
    f.Surface = wl_compositor_create_surface(f.Compositor);
    f.XdgSurface = xdg_wm_base_get_xdg_surface(f.WmBase, f.Surface);
    xdg_surface_add_listener(f.XdgSurface, &surfaceListener, &f);
    f.Toplevel = xdg_surface_get_toplevel(f.XdgSurface);
    xdg_toplevel_add_listener(f.Toplevel, &toplevelListener, &f);
    xdg_toplevel_set_title(f.Toplevel, title);
    xdg_toplevel_set_app_id(f.Toplevel, appId);
    wl_surface_commit(f.Surface);
}

// A wl_shm buffer of `bytes` (Width x Height, XRGB) over the memfd `fd`.
inline wl_buffer* ShmBuffer(const Floor& f, int fd, size_t bytes) {
    wl_shm_pool* pool = wl_shm_create_pool(f.Shm, fd, static_cast<int32_t>(bytes));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, Width, Height, Width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    return buffer;
}

// The buffer shown, its whole area damaged; the commit answers any
// configure acknowledged before.
inline void Show(Floor& f, wl_buffer* buffer) {
    wl_surface_attach(f.Surface, buffer, 0, 0);
    wl_surface_damage_buffer(f.Surface, 0, 0, Width, Height);
    wl_surface_commit(f.Surface);
    f.Acked = false;
}

// A later configure's ack, committed.
inline void AnswerConfigure(Floor& f) {
    if (f.Acked) {
        wl_surface_commit(f.Surface);
        f.Acked = false;
    }
}

inline void Destroy(Floor& f, wl_buffer* buffer) {
    wl_buffer_destroy(buffer);
    xdg_toplevel_destroy(f.Toplevel);
    xdg_surface_destroy(f.XdgSurface);
    wl_surface_destroy(f.Surface);
    xdg_wm_base_destroy(f.WmBase);
}

}  // namespace wayland_floor
