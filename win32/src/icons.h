// Icons and cursors: what an HICON or HCURSOR of the layer holds, and what a
// window shows of them. An icon loaded from the program's icon group keeps
// every image of the group, not only the one of the size asked for: a display
// that takes icons in several sizes (X11's _NET_WM_ICON) then gets them all
// and scales none of them up.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace win32 {

struct Wnd;

// One picture of an icon: rows top to bottom, each pixel 0xAARRGGBB with
// straight (not premultiplied) alpha.
struct IconImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
};

enum class StockCursor { Default, Arrow };

struct Icon {
    // Largest first. Empty for the system's application icon, which the
    // display draws as it likes.
    std::vector<IconImage> Images;
    SIZE Size{0, 0};  // the size it was loaded for
    bool Shared = false;
    bool IsCursor = false;
    StockCursor Cursor = StockCursor::Default;
};

// The icon or cursor a handle names, or null (also for a destroyed one).
const Icon* FindIcon(HICON handle);

// The small icon a class without hIconSm gets: the same pictures as `icon`,
// loaded for the small size; null if `icon` is no icon.
HICON SmallIconFor(HICON icon);

// The pictures a window is shown with: those of its big and small icons
// (WM_SETICON, else its class's), one per size, largest first.
std::vector<const IconImage*> WindowIconImages(const Wnd& window);
// The cursor of the window's class.
StockCursor WindowCursor(const Wnd& window);

// Decodes one RT_ICON resource (a DIB with its mask, or a PNG); false if the
// format is not one the layer reads.
bool DecodeIconImage(const void* data, size_t size, IconImage& image);

}  // namespace win32
