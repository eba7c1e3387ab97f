// The C++ floor of the first-frame measure: the same least program as the C
// floor (floor_window.c: map the window, a buffer of the outer size, the
// client rectangle filled black, one put on the first Expose, end on
// WM_DELETE_WINDOW), written in C++ and built as the program is: the same
// flags, and the system's shared C++ runtime, which its buffer, its strings
// and its error path use as C++ code does.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int Left = 192, Top = 107, Width = 615, Height = 582;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

void Run() {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) throw std::runtime_error("cannot open display");
    Display* dpy = display.get();
    const int screen = DefaultScreen(dpy);
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask;
    const Window w =
        XCreateWindow(dpy, RootWindow(dpy, screen), Left, Top, Width, Height, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    const std::string title = "floor";
    XStoreName(dpy, w, title.c_str());
    Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, w, &deleteWindow, 1);
    GC gc = XCreateGC(dpy, w, 0, nullptr);
    XMapWindow(dpy, w);

    // The buffer: 32-bit pixels of the outer size, in the program's memory.
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[size_t(Width) * Height]);
    XImage image{};
    image.width = Width;
    image.height = Height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(pixels.get());
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = DefaultDepth(dpy, screen);
    image.bytes_per_line = Width * 4;
    image.bits_per_pixel = 32;
    Visual* visual = DefaultVisual(dpy, screen);
    image.red_mask = visual->red_mask;
    image.green_mask = visual->green_mask;
    image.blue_mask = visual->blue_mask;
    if (!XInitImage(&image)) throw std::runtime_error("no image of the buffer");

    bool painted = false;
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == Expose && e.xexpose.count == 0 && !painted) {
            XWindowAttributes now;
            XGetWindowAttributes(dpy, w, &now);
            const int cx = std::min(now.width, Width), cy = std::min(now.height, Height);
            for (int y = 0; y < cy; ++y) std::fill_n(pixels.get() + size_t(y) * Width, cx, 0u);
            XPutImage(dpy, w, gc, &image, 0, 0, 0, 0, cx, cy);
            XFlush(dpy);
            painted = true;
        } else if (e.type == ClientMessage &&
                   static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow) {
            break;
        }
    }
    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, w);
}

}  // namespace

int main() {
    try {
        Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "floor_window_cxx: %s\n", error.what());
        return 1;
    }
    return 0;
}
