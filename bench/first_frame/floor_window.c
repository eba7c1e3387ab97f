// The C floor of the first-frame measure: the least a program that paints
// through an off-screen buffer must do to put a window of the program's
// designed size on screen, in C (no C++ runtime loaded). It maps the window, makes a buffer of the
// outer size, fills the client rectangle of it black and puts that once, on the first Expose (no
// server-side background, like the program); it ends on WM_DELETE_WINDOW.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { Left = 192, Top = 107, Width = 615, Height = 582 };

int main() {
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "floor_window: cannot open display\n");
        return 1;
    }
    const int screen = DefaultScreen(dpy);
    XSetWindowAttributes attributes;
    memset(&attributes, 0, sizeof attributes);
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask;
    const Window w =
        XCreateWindow(dpy, RootWindow(dpy, screen), Left, Top, Width, Height, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    XStoreName(dpy, w, "floor");
    Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, w, &deleteWindow, 1);
    GC gc = XCreateGC(dpy, w, 0, NULL);
    XMapWindow(dpy, w);

    // The buffer: 32-bit pixels of the outer size, in the program's memory.
    const int stride = Width * 4;
    char* pixels = malloc((size_t)stride * Height);
    XImage* image = XCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen),
                                 ZPixmap, 0, pixels, Width, Height, 32, stride);
    if (pixels == NULL || image == NULL) {
        fprintf(stderr, "floor_window: no buffer\n");
        return 1;
    }

    int painted = 0;
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == Expose && e.xexpose.count == 0 && !painted) {
            XWindowAttributes now;
            XGetWindowAttributes(dpy, w, &now);
            const int cx = now.width < Width ? now.width : Width;
            const int cy = now.height < Height ? now.height : Height;
            for (int y = 0; y < cy; ++y) memset(pixels + (size_t)y * stride, 0, (size_t)cx * 4);
            XPutImage(dpy, w, gc, image, 0, 0, 0, 0, cx, cy);
            XFlush(dpy);
            painted = 1;
        } else if (e.type == ClientMessage && (Atom)e.xclient.data.l[0] == deleteWindow) {
            break;
        }
    }
    XDestroyImage(image);  // frees the pixels too
    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
    return 0;
}
