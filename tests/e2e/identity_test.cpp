// How the running program's window names itself to the desktop, read from
// outside: WM_CLASS as the desktop entry names it, _NET_WM_ICON holding the
// program's icon as the build made it (the PNGs rendered from the SVG that
// the .ico is made of), and the arrow as the pointer over the client area,
// also when it comes in across the manager's border (XFixes).
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <cairo.h>

#include <string>
#include <vector>

#include "Session.h"

namespace e2e {
namespace {

class ProgramIdentity : public MainWindowTest {};

TEST_P(ProgramIdentity, WmClassNamesTheProgramAsItsDesktopEntryDoes) {
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(X().Get(), window_, &hint));
    EXPECT_STREQ(hint.res_name, "radarchart");
    // packaging/*.desktop: StartupWMClass=radarchart
    EXPECT_STREQ(hint.res_class, "radarchart");
    XFree(hint.res_name);
    XFree(hint.res_class);
}

// Premultiplied, as cairo holds a PNG's pixels: alpha * colour / 255, rounded.
uint32_t Premultiplied(uint32_t argb) {
    const uint32_t alpha = argb >> 24;
    uint32_t result = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t t = alpha * ((argb >> shift) & 0xFF) + 0x80;
        result |= (((t >> 8) + t) >> 8) << shift;
    }
    return result;
}

struct Png {
    int Size = 0;
    std::vector<uint32_t> Pixels;  // premultiplied ARGB
};

Png ReadIconPng(int size) {
    const std::string path =
        std::string(RADARCHART_ICON_DIR) + "/icon-" + std::to_string(size) + ".png";
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    Png png;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 &&
        cairo_image_surface_get_width(surface) == size) {
        png.Size = size;
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                png.Pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
    }
    cairo_surface_destroy(surface);
    return png;
}

// _NET_WM_ICON as CARDINALs (Xlib hands format-32 data back as longs, sign
// extended); empty if there is none.
std::vector<unsigned long> NetWmIcon(XConnection& x, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(x.Get(), window, x.AtomOf("_NET_WM_ICON"), 0, 1 << 20, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        format == 32)
        values.assign(reinterpret_cast<unsigned long*>(data),
                      reinterpret_cast<unsigned long*>(data) + count);
    if (data != nullptr) XFree(data);
    for (unsigned long& value : values) value &= 0xFFFFFFFFul;
    return values;
}

// Every image of the icon resource, largest first, each exactly the picture
// rendered from the SVG. The 256-pixel one (PNG data inside the .ico) comes
// just after the first picture, so the test waits for it a while.
TEST_P(ProgramIdentity, NetWmIconHoldsTheProgramsIconInItsSizes) {
    std::vector<unsigned long> values;
    WaitUntil(
        [&] {
            values = NetWmIcon(X(), window_);
            return values.size() > 2 && values[0] == 256;
        },
        milliseconds(2000));
    ASSERT_FALSE(values.empty()) << "no _NET_WM_ICON";
    size_t at = 0;
    for (int size : {256, 48, 32, 24, 16}) {
        SCOPED_TRACE(size);
        ASSERT_LE(at + 2, values.size());
        ASSERT_EQ(values[at], static_cast<unsigned long>(size));
        ASSERT_EQ(values[at + 1], static_cast<unsigned long>(size));
        at += 2;
        const Png png = ReadIconPng(size);
        ASSERT_EQ(png.Size, size) << "cannot read the build's icon-" << size << ".png";
        ASSERT_LE(at + png.Pixels.size(), values.size());
        long mismatches = 0;
        for (size_t i = 0; i < png.Pixels.size(); ++i)
            if (Premultiplied(static_cast<uint32_t>(values[at + i])) != png.Pixels[i]) ++mismatches;
        EXPECT_EQ(mismatches, 0);
        at += png.Pixels.size();
    }
    EXPECT_EQ(at, values.size()) << "more images than the icon's";
}

// What the pointer looks like now, by XFixes.
struct CursorPicture {
    int Width = 0, Height = 0, XHot = 0, YHot = 0;
    std::vector<unsigned long> Pixels;
    bool operator==(const CursorPicture& o) const {
        return Width == o.Width && Height == o.Height && XHot == o.XHot && YHot == o.YHot &&
               Pixels == o.Pixels;
    }
};

CursorPicture CurrentCursor(Display* display) {
    CursorPicture picture;
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
        picture.Width = image->width;
        picture.Height = image->height;
        picture.XHot = image->xhot;
        picture.YHot = image->yhot;
        picture.Pixels.assign(image->pixels, image->pixels + image->width * image->height);
        XFree(image);
    }
    return picture;
}

CursorPicture CursorAt(XConnection& x, int rootX, int rootY) {
    XWarpPointer(x.Get(), None, x.Root(), 0, 0, 0, 0, rootX, rootY);
    x.Sync();
    return CurrentCursor(x.Get());
}

// The program gives its window the arrow just after its first picture, so
// the test may look before that request has come: it waits for it, a while.
bool ArrowComesAt(XConnection& x, int rootX, int rootY, const CursorPicture& arrow) {
    XWarpPointer(x.Get(), None, x.Root(), 0, 0, 0, 0, rootX, rootY);
    return WaitUntil([&] { return CurrentCursor(x.Get()) == arrow; }, milliseconds(2000));
}

// The arrow as this display draws it: the pointer over a window of the
// test's own with the core arrow cursor (left_ptr), which is what a class
// cursor of IDC_ARROW must come out as.
CursorPicture ArrowOnThisDisplay(XConnection& x) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.cursor = XCreateFontCursor(x.Get(), XC_left_ptr);
    const Window probe =
        XCreateWindow(x.Get(), x.Root(), 0, 0, 40, 40, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWCursor, &attributes);
    XMapRaised(x.Get(), probe);
    x.Sync();
    const CursorPicture arrow = CursorAt(x, 20, 20);
    XDestroyWindow(x.Get(), probe);
    XFreeCursor(x.Get(), attributes.cursor);
    x.Sync();
    return arrow;
}

TEST_P(ProgramIdentity, ThePointerIsTheArrowOverTheClientArea) {
    int event = 0, error = 0;
    ASSERT_TRUE(XFixesQueryExtension(X().Get(), &event, &error)) << "no XFixes";
    const CursorPicture arrow = ArrowOnThisDisplay(X());
    ASSERT_GT(arrow.Width, 0);
    const Rect client = X().ClientRect(window_);
    const int middleY = client.Y + client.Height / 2;
    if (session_->Managed()) {
        // In across the right-hand border, whose cursor is the manager's
        // resize arrow: the comparison can tell it from the arrow.
        const Rect frame = X().FrameRect(window_);
        EXPECT_FALSE(CursorAt(X(), frame.X + frame.Width - 1, middleY) == arrow);
        EXPECT_TRUE(ArrowComesAt(X(), client.X + client.Width - 10, middleY, arrow));
    } else {
        // Away from any window the root's cursor shows, which is not the arrow.
        EXPECT_FALSE(CursorAt(X(), VirtualDisplay::ScreenWidth - 5,
                              VirtualDisplay::ScreenHeight - 5) == arrow);
    }
    EXPECT_TRUE(ArrowComesAt(X(), client.X + client.Width / 2, middleY, arrow));
    EXPECT_TRUE(CursorAt(X(), client.X + 1, client.Y + 1) == arrow);
}

INSTANTIATE_TEST_SUITE_P(Managers, ProgramIdentity,
                         ::testing::Values(Manager::Unmanaged, Manager::Openbox),
                         [](const ::testing::TestParamInfo<Manager>& info) {
                             return ManagerName(info.param);
                         });

}  // namespace
}  // namespace e2e
