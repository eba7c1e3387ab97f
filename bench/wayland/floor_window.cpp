// The Wayland floor for the first-frame and paint measures: the least a
// client must do to show a window of the program's designed outer size. One
// xdg_toplevel, one wl_shm buffer of 615 x 582 filled black, committed once
// after the first configure (a later configure is answered by a commit of
// the same state, as xdg-shell asks: a compositor waits for it before it
// shows the window); it ends when the compositor asks it to close. Written
// in C++ but using nothing of the C++ runtime, so it loads none
// (floor_window_cxx.cpp is the same with the shared one).
// With --repaints N it commits N more times (damage of the whole buffer,
// each after the compositor's frame callback), for the paint-CPU floor.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "floor_client.h"

namespace {

using namespace wayland_floor;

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
    if (!BindGlobals(display, f)) {
        std::fprintf(stderr, "wayland_floor_window: the compositor lacks a global\n");
        return 1;
    }
    MakeToplevel(f, "floor", "radarchart-floor");

    // The buffer, made while the compositor answers.
    const size_t bytes = size_t(Width) * 4 * Height;
    const int fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return 1;
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return 1;
    wl_buffer* buffer = ShmBuffer(f, fd, bytes);
    close(fd);

    while (!f.Configured)
        if (wl_display_dispatch(display) < 0) return 1;
    std::memset(pixels, 0, bytes);  // black; XRGB's X byte is ignored
    Show(f, buffer);

    while (!f.Closed) {
        AnswerConfigure(f);
        if (repaints > 0 && f.FrameDone) {
            // The same black picture again, as a paint of an unchanged window would.
            f.FrameDone = false;
            wl_callback_add_listener(wl_surface_frame(f.Surface), &frameListener, &f);
            std::memset(pixels, 0, bytes);
            Show(f, buffer);
            --repaints;
        }
        wl_display_flush(display);
        if (wl_display_dispatch(display) < 0) return 1;
    }
    Destroy(f, buffer);
    wl_display_disconnect(display);
    return 0;
}
