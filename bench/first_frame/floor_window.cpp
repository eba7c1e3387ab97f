// The floor for the first-frame measure: the least an Xlib program can do to
// put a window of the program's designed size on screen, filled black. It
// paints on Expose like the program (no server-side background), and ends
// on WM_DELETE_WINDOW.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "floor_window: cannot open display\n");
        return 1;
    }
    const int screen = DefaultScreen(dpy);
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask;
    const Window w =
        XCreateWindow(dpy, RootWindow(dpy, screen), 192, 107, 615, 582, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    XStoreName(dpy, w, "floor");
    Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, w, &deleteWindow, 1);
    GC gc = XCreateGC(dpy, w, 0, nullptr);
    XSetForeground(dpy, gc, BlackPixel(dpy, screen));
    XMapWindow(dpy, w);

    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == Expose && e.xexpose.count == 0) {
            XFillRectangle(dpy, w, gc, 0, 0, 615, 582);
            XFlush(dpy);
        } else if (e.type == ClientMessage &&
                   static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow) {
            break;
        }
    }
    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
    return 0;
}
