// The C++ floor of the Wayland first-frame measure: the same least client as
// floor_window.cpp (one xdg_toplevel, one wl_shm buffer of the outer size
// filled black and committed once after the first configure, a later
// configure answered by a commit, an end when the compositor asks it to
// close), written in C++ and built as the program is: the same flags, and
// the system's shared C++ runtime, which its buffer, its strings and its
// error path use as C++ code does (as bench/first_frame/floor_window_cxx.cpp
// on X11).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "floor_client.h"

namespace {

using namespace wayland_floor;

struct DisplayDisconnect {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

struct Unmap {
    size_t Bytes;
    void operator()(uint32_t* pixels) const { munmap(pixels, Bytes); }
};

void Run() {
    std::unique_ptr<wl_display, DisplayDisconnect> display(wl_display_connect(nullptr));
    if (!display) throw std::runtime_error("cannot connect to the compositor");
    Floor f;
    if (!BindGlobals(display.get(), f)) throw std::runtime_error("the compositor lacks a global");
    const std::string title = "floor", appId = "radarchart-floor";
    MakeToplevel(f, title.c_str(), appId.c_str());

    // The buffer: 32-bit pixels of the outer size, in memory the compositor
    // reads, made while it answers.
    const size_t bytes = size_t(Width) * 4 * Height;
    const int fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0)
        throw std::runtime_error("no memory for the buffer");
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) throw std::runtime_error("no memory for the buffer");
    std::unique_ptr<uint32_t, Unmap> pixels(static_cast<uint32_t*>(mapped), Unmap{bytes});
    wl_buffer* buffer = ShmBuffer(f, fd, bytes);
    close(fd);

    while (!f.Configured)
        if (wl_display_dispatch(display.get()) < 0) throw std::runtime_error("lost the compositor");
    std::fill_n(pixels.get(), size_t(Width) * Height, 0u);  // black; XRGB's X byte is ignored
    Show(f, buffer);

    while (!f.Closed) {
        AnswerConfigure(f);
        wl_display_flush(display.get());
        if (wl_display_dispatch(display.get()) < 0) throw std::runtime_error("lost the compositor");
    }
    Destroy(f, buffer);
}

}  // namespace

int main() {
    try {
        Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "wayland_floor_window_cxx: %s\n", error.what());
        return 1;
    }
    return 0;
}
