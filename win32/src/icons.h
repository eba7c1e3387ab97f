// Icons and cursors: what an HICON or HCURSOR of the layer holds, and what a
// window shows of them. An icon loaded from the program's icon group keeps
// every image of the group, not only the one of the size asked for: a display
// that takes icons in several sizes (X11's _NET_WM_ICON) then gets them all
// and scales none of them up.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace win32 {

struct Wnd;

// One picture of an icon: rows top to bottom, each pixel 0xAARRGGBB with
// straight (not premultiplied) alpha. A PNG picture (the large sizes) is
// decoded when needed: Png points at its data in the resource, and Pixels is
// empty until then and again once they have been handed on. A DIB picture's
// header is read when the icon is loaded and its pixels the first time a
// window's pictures are asked for (WindowIconImages): a display that shows
// no icons of the program's (Wayland's) never costs their decoding.
struct IconImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
    const void* Png = nullptr;
    size_t PngSize = 0;
    const unsigned char* Dib = nullptr;  // until its pixels are decoded
    size_t DibSize = 0;
};

enum class StockCursor { Default, Arrow };

struct Icon {
    // Largest first; the icons loaded from one resource share them. None for
    // the system's application icon, which the display draws as it likes.
    std::shared_ptr<std::vector<IconImage>> Images;
    SIZE Size{0, 0};  // the size it was loaded for
    bool Shared = false;
    bool IsCursor = false;
    StockCursor Cursor = StockCursor::Default;
};

// The icon or cursor a handle names, or null (also for a destroyed one).
const Icon* FindIcon(HICON handle);

// The small icon made for a class without hIconSm (shared: it lives as long
// as the program) or a window given only a big icon (the caller's to
// destroy): the same pictures as `icon`, loaded for the small size; null if
// `icon` is no icon.
HICON SmallIconFor(HICON icon, bool shared);
// The small icon a window shows: its own, the one made from its own big
// icon, or its class's.
HICON WindowSmallIcon(const Wnd& window);

// The pictures a window is shown with: those of its big and small icons
// (WM_SETICON, else its class's), one per size, largest first. PNG pictures
// not decoded yet are left out, or with `decodeAll` decoded now (and left out
// only if they are damaged).
std::vector<const IconImage*> WindowIconImages(const Wnd& window, bool decodeAll);
// The window has pictures that WindowIconImages(window, false) leaves out.
bool WindowIconsUndecoded(const Wnd& window);
// Frees the pixels decoded from PNG data (a 256-pixel picture is a quarter
// of a megabyte), once the display has them; they are decoded again if ever
// needed again.
void ReleaseDecodedPictures(const Wnd& window);
// The cursor of the window's class.
StockCursor WindowCursor(const Wnd& window);

// Reads one RT_ICON resource: a DIB with its mask is decoded at once, a PNG's
// size is read and its data kept for later; false if the format is not one
// the layer reads.
bool DecodeIconImage(const void* data, size_t size, IconImage& image);

}  // namespace win32
