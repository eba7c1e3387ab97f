/* A small X client that the Wine tests run beside the program, to read what
 * Wine's X11 driver made of the program's window:
 *
 *   x_probe icons WINDOW DIR
 *       writes every image of the window's _NET_WM_ICON to DIR/icon-WxH.pam
 *       (RGBA, not premultiplied, as the property holds it) and prints
 *       "icon W H" for each.
 *   x_probe cursor
 *       prints the pointer's current cursor as XFixes sees it:
 *       "cursor W H XHOT YHOT HASH", HASH a digest of its pixels, so that two
 *       readings tell whether the shape is the same.
 *
 * WINDOW is an X window id (decimal or 0x hex). Exit code 0 on success, 1
 * when there is nothing to read, 2 for a usage error.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int write_icon(const char* dir, unsigned long width, unsigned long height,
                      const unsigned long* argb) {
    char path[4096];
    snprintf(path, sizeof path, "%s/icon-%lux%lu.pam", dir, width, height);
    FILE* out = fopen(path, "wb");
    if (out == NULL) {
        perror(path);
        return 1;
    }
    fprintf(out, "P7\nWIDTH %lu\nHEIGHT %lu\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
            width, height);
    for (unsigned long i = 0; i < width * height; ++i) {
        /* Each pixel is 32 bits of ARGB in a long, whatever a long's size. */
        const uint32_t p = (uint32_t)argb[i];
        const unsigned char rgba[4] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8),
                                       (unsigned char)p, (unsigned char)(p >> 24)};
        fwrite(rgba, 1, 4, out);
    }
    return fclose(out) == 0 ? 0 : 1;
}

static int icons(Display* display, Window window, const char* dir) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, window, icon, 0, 1L << 24, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success ||
        data == NULL || format != 32 || count < 2) {
        fprintf(stderr, "the window has no _NET_WM_ICON\n");
        if (data != NULL) XFree(data);
        return 1;
    }
    const unsigned long* values = (const unsigned long*)data;
    int status = 0;
    for (unsigned long at = 0; at + 2 <= count;) {
        const unsigned long width = values[at], height = values[at + 1];
        if (width == 0 || height == 0 || width * height > count - at - 2) {
            fprintf(stderr, "a malformed image in _NET_WM_ICON at %lu\n", at);
            status = 1;
            break;
        }
        printf("icon %lu %lu\n", width, height);
        status |= write_icon(dir, width, height, values + at + 2);
        at += 2 + width * height;
    }
    XFree(data);
    return status;
}

static int cursor(Display* display) {
    int event_base, error_base;
    if (!XFixesQueryExtension(display, &event_base, &error_base)) {
        fprintf(stderr, "the server has no XFIXES\n");
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == NULL) {
        fprintf(stderr, "no cursor image\n");
        return 1;
    }
    /* FNV-1a over the ARGB values. */
    uint64_t hash = 1469598103934665603ull;
    for (unsigned long i = 0; i < (unsigned long)image->width * image->height; ++i) {
        const uint32_t p = (uint32_t)image->pixels[i];
        for (int b = 0; b < 32; b += 8) hash = (hash ^ ((p >> b) & 0xff)) * 1099511628211ull;
    }
    printf("cursor %u %u %u %u %016llx\n", image->width, image->height, image->xhot, image->yhot,
           (unsigned long long)hash);
    XFree(image);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2) goto usage;
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "cannot open display %s\n", XDisplayName(NULL));
        return 1;
    }
    int status;
    if (strcmp(argv[1], "icons") == 0 && argc == 4)
        status = icons(display, (Window)strtoul(argv[2], NULL, 0), argv[3]);
    else if (strcmp(argv[1], "cursor") == 0 && argc == 2)
        status = cursor(display);
    else {
        XCloseDisplay(display);
        goto usage;
    }
    XCloseDisplay(display);
    return status;
usage:
    fprintf(stderr, "usage: x_probe icons WINDOW DIR\n       x_probe cursor\n");
    return 2;
}
