// Icons and cursors: LoadIcon, LoadCursor, LoadImage and DestroyIcon over the
// program's icon resources (an RT_GROUP_ICON directory naming RT_ICON images,
// as the resource compiler lays out an ICON statement), the system's arrow
// cursor and application icon, and the system metrics that size them.
#include "icons.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "api_edge.h"
#include "png_image.h"
#include "window_objects.h"

namespace win32 {
namespace {

constexpr int kIconSize = 32;       // SM_CXICON, as Windows at 96 dpi
constexpr int kSmallIconSize = 16;  // SM_CXSMICON

// The registry owns the Icon objects, and an HICON is simply the address of one. Holding them
// through unique_ptr keeps those addresses fixed when the vector grows, so handles already given
// out stay good.
std::vector<std::unique_ptr<Icon>>& Registry() {
    static std::vector<std::unique_ptr<Icon>> registry;
    return registry;
}

// The handle is read before the move, because the moved-from pointer is null afterwards.
HICON Add(std::unique_ptr<Icon> icon) {
    const HICON handle = reinterpret_cast<HICON>(icon.get());
    Registry().push_back(std::move(icon));
    return handle;
}

// Made on first use and kept for the life of the process. Being Shared, it is refused by
// DestroyIcon, so the cached handle cannot go stale.
HICON StockArrow() {
    static const HICON arrow = [] {
        auto icon = std::make_unique<Icon>();
        icon->Shared = icon->IsCursor = true;
        icon->Cursor = StockCursor::Arrow;
        icon->Size = SIZE{kIconSize, kIconSize};
        return Add(std::move(icon));
    }();
    return arrow;
}

// No Images are set here, and WindowIcons passes over an icon without them, so a window using this
// one adds no picture.
HICON StockApplicationIcon() {
    static const HICON application = [] {
        auto icon = std::make_unique<Icon>();
        icon->Shared = true;
        icon->Size = SIZE{kIconSize, kIconSize};
        return Add(std::move(icon));
    }();
    return application;
}

// Assembled byte by byte, so the data needs no alignment and the host's byte order does not
// matter.
uint32_t Read32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Read16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A DIB icon image: the header's height counts the colour rows and the mask
// rows (1 bit, 0 = opaque), both stored bottom-up with rows padded to 4 bytes.
// With `pixels` false only the header is read (and checked).
bool DecodeDib(const unsigned char* data, size_t size, IconImage& image, bool pixels) {
    // 40 bytes is the size of a BITMAPINFOHEADER; the fixed offsets read below end at byte 36.
    if (size < 40) return false;
    const uint32_t headerSize = Read32(data);
    const int32_t width = static_cast<int32_t>(Read32(data + 4));
    const int32_t doubleHeight = static_cast<int32_t>(Read32(data + 8));
    const unsigned bits = Read16(data + 14);
    const uint32_t compression = Read32(data + 16);
    uint32_t colours = Read32(data + 32);
    if (headerSize < 40 || headerSize > size || compression != 0 /* BI_RGB */) return false;
    // The limit of 1024 each way keeps the size arithmetic small: the colour rows take at most
    // 1024 * 1024 * 4 bytes, 4 MiB. An odd height could not be split evenly between colour and
    // mask rows.
    if (width <= 0 || width > 1024 || doubleHeight <= 0 || doubleHeight % 2 != 0 ||
        doubleHeight / 2 > 1024)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    const int height = doubleHeight / 2;
    // A colour count of zero means a full palette: 16 entries at 4 bits, 256 at 8.
    if (bits <= 8 && colours == 0) colours = 1u << bits;
    if (bits > 8) colours = 0;
    const size_t paletteOffset = headerSize;
    const size_t colourOffset = paletteOffset + size_t(colours) * 4;
    // Rows round up to whole 32-bit units. A 17-pixel row at 24 bits is 408 bits, giving 13 units
    // or 52 bytes; its mask row is 17 bits, giving one unit or 4 bytes.
    const size_t colourStride = ((size_t(width) * bits + 31) / 32) * 4;
    const size_t maskOffset = colourOffset + colourStride * height;
    const size_t maskStride = ((size_t(width) + 31) / 32) * 4;
    if (maskOffset > size) return false;
    // A 32-bit image without a mask is allowed; all others need one.
    const bool hasMask = maskOffset + maskStride * height <= size;
    if (!hasMask && bits != 32) return false;

    // Set only once the header has passed every check, and also when only the header is wanted:
    // that is how DecodeIconImage learns the size without decoding.
    image.Width = width;
    image.Height = height;
    if (!pixels) return true;
    image.Pixels.assign(size_t(width) * height, 0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Image row 0 is the top one, which is stored last.
        const unsigned char* row = data + colourOffset + colourStride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            if (bits == 32) {
                pixel = Read32(row + x * 4);  // B, G, R, A
                anyAlpha = anyAlpha || (pixel >> 24) != 0;
            } else if (bits == 24) {
                pixel = uint32_t(row[x * 3]) | uint32_t(row[x * 3 + 1]) << 8 |
                        uint32_t(row[x * 3 + 2]) << 16;
            } else {
                const unsigned perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits there are two
                // per byte: x = 0 shifts by 4 and x = 1 by 0.
                const unsigned shift = (perByte - 1 - x % perByte) * bits;
                const unsigned index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
                // A palette may be shorter than the depth allows: with 16 colours declared at 8
                // bits, index 20 fails the whole image.
                if (index >= colours) return false;
                pixel = Read32(data + paletteOffset + index * 4) & 0xFFFFFF;
            }
            image.Pixels[size_t(y) * width + x] = pixel;
        }
    }
    // Alpha comes from the colour bits when they have any, else from the mask.
    if (anyAlpha) return true;
    // Reached by all depths below 32, and by 32-bit images whose alpha bytes are all zero; those
    // would otherwise be wholly invisible. Without a mask every pixel becomes opaque.
    for (int y = 0; y < height; ++y) {
        const unsigned char* mask =
            hasMask ? data + maskOffset + maskStride * (height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x) {
            // The highest bit of a mask byte is the leftmost pixel: x = 10 is bit 5 of byte 1.
            const bool transparent = mask != nullptr && (mask[x / 8] >> (7 - x % 8)) & 1;
            uint32_t& pixel = image.Pixels[size_t(y) * width + x];
            pixel = (pixel & 0xFFFFFF) | (transparent ? 0u : 0xFF000000u);
        }
    }
    return true;
}

// A picture with the colour depth its directory entry gives; the depth serves only to choose
// between pictures of one size.
struct Decoded {
    IconImage Image;
    unsigned Bits;
};

// Every image of an icon group that the layer reads, one per size (the
// deepest colour of each), largest first.
bool LoadGroup(HINSTANCE module, LPCSTR name, std::vector<IconImage>& images) {
    const HRSRC group = FindResourceA(module, name, RT_GROUP_ICON);
    if (group == nullptr) return false;
    const auto* directory =
        static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    const DWORD size = SizeofResource(module, group);
    // The directory opens with 6 bytes: a reserved word, the type (1 for icons) and the number of
    // entries.
    if (directory == nullptr || size < 6 || Read16(directory + 2) != 1) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    const unsigned count = Read16(directory + 4);
    std::vector<Decoded> decoded;
    // Entries are 14 bytes each, and the loop stops at the first that would run past the resource.
    // With 34 bytes and a count of 3, two entries are read (6 + 28 = 34) and the third is not.
    for (unsigned i = 0; i < count && 6 + (i + 1) * 14 <= size; ++i) {
        const unsigned char* entry = directory + 6 + i * 14;
        // The last word of an entry is the integer name of the RT_ICON resource that holds the
        // picture. A picture that is missing or unreadable is skipped, and the others still load.
        const HRSRC info = FindResourceA(module, MAKEINTRESOURCE(Read16(entry + 12)), RT_ICON);
        const void* bytes = info != nullptr ? LockResource(LoadResource(module, info)) : nullptr;
        Decoded one;
        one.Bits = Read16(entry + 6);
        if (bytes != nullptr && DecodeIconImage(bytes, SizeofResource(module, info), one.Image))
            decoded.push_back(std::move(one));
    }
    // Within one width the deepest colour comes first, so the loop below, which keeps the first of
    // neighbours of equal size, keeps the deepest.
    std::stable_sort(decoded.begin(), decoded.end(), [](const Decoded& a, const Decoded& b) {
        if (a.Image.Width != b.Image.Width) return a.Image.Width > b.Image.Width;
        return a.Bits > b.Bits;
    });
    images.clear();
    for (Decoded& one : decoded)
        if (images.empty() || images.back().Width != one.Image.Width ||
            images.back().Height != one.Image.Height)
            images.push_back(std::move(one.Image));
    if (images.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return true;
}

// The name of a resource as a key of the shared icons.
std::string NameKey(LPCSTR name) {
    // Resource names ignore case, so strings are folded to upper case: "App" and "APP" give one
    // key. An integer name such as 101 becomes "#101".
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

struct SharedIcon {
    std::string Name;
    SIZE Size;
    HICON Handle;
};

// The pictures of an icon group, decoded once however many sizes are loaded.
std::shared_ptr<std::vector<IconImage>> GroupImages(HINSTANCE module, LPCSTR name) {
    // Entries are never removed, so the pictures outlive the icons made from them. A group that
    // fails to load is not recorded and is tried again next time.
    static std::vector<std::pair<std::string, std::shared_ptr<std::vector<IconImage>>>> decoded;
    const std::string key = NameKey(name);
    for (const auto& group : decoded)
        if (group.first == key) return group.second;
    auto images = std::make_shared<std::vector<IconImage>>();
    if (!LoadGroup(module, name, *images)) return nullptr;
    decoded.emplace_back(key, images);
    return images;
}

HICON LoadIconResource(HINSTANCE module, LPCSTR name, int cx, int cy, bool shared,
                       bool actualSize) {
    static std::vector<SharedIcon> sharedIcons;
    const std::string key = NameKey(name);
    // Loading the same name and size again yields the same handle, which stays good because
    // DestroyIcon refuses shared icons. With actualSize the size is not known until the group has
    // been read.
    if (shared && !actualSize) {
        for (const SharedIcon& icon : sharedIcons)
            if (icon.Name == key && icon.Size.cx == cx && icon.Size.cy == cy) return icon.Handle;
    }
    auto icon = std::make_unique<Icon>();
    icon->Images = GroupImages(module, name);
    // When not null, the list holds at least one picture and starts with the largest, as LoadGroup
    // leaves it; front() below depends on both.
    if (icon->Images == nullptr) return nullptr;
    // Without a size asked for, the size of its largest image.
    const IconImage& largest = icon->Images->front();
    icon->Size = actualSize ? SIZE{largest.Width, largest.Height} : SIZE{cx, cy};
    icon->Shared = shared;
    // Copied now, because the icon is moved away before the list entry is made.
    const SIZE loaded = icon->Size;
    // Room first: a shared icon registered but not listed would be made anew
    // by every later load.
    if (shared) sharedIcons.reserve(sharedIcons.size() + 1);
    const HICON handle = Add(std::move(icon));
    if (shared) sharedIcons.push_back(SharedIcon{key, loaded, handle});
    return handle;
}

// The system's names are small integers cast to pointers, so comparing the pointers is enough; a
// string name never matches.
bool SameResource(LPCSTR name, LPCSTR system) {
    return IS_INTRESOURCE(name) && name == system;
}

}  // namespace

// The handle is compared with the registered addresses and never dereferenced, so a destroyed or
// made-up one gives null. The result is good until DestroyIcon removes the icon.
const Icon* FindIcon(HICON handle) {
    if (handle == nullptr) return nullptr;
    for (const auto& icon : Registry())
        if (reinterpret_cast<HICON>(icon.get()) == handle) return icon.get();
    return nullptr;
}

// Reads only the size and keeps a pointer to the data; WindowIconImages decodes the pixels when a
// window needs them. The data must therefore stay in place as long as the image may still be
// decoded, as resource data does while its module is loaded.
bool DecodeIconImage(const void* data, size_t size, IconImage& image) {
    if (IsPng(data, size)) {
        if (!PngSize(data, size, image.Width, image.Height)) return false;
        image.Png = data;
        image.PngSize = size;
        return true;
    }
    image.Dib = static_cast<const unsigned char*>(data);
    image.DibSize = size;
    return DecodeDib(image.Dib, size, image, false);
}

// The copy shares the original's pictures, so nothing is loaded or decoded again, and it lives on
// when the original is destroyed. An unknown handle or a cursor gives null. Unless `shared` is
// set, DestroyIcon can free the result.
HICON SmallIconFor(HICON icon, bool shared) {
    const Icon* big = FindIcon(icon);
    if (big == nullptr || big->IsCursor) return nullptr;
    auto small = std::make_unique<Icon>(*big);
    small->Size = SIZE{kSmallIconSize, kSmallIconSize};
    small->Shared = shared;
    return Add(std::move(small));
}

// The window's own small icon comes first. Failing that, a window with its own big icon uses
// SmallIcon2, even if that is null, so the class's small icon never appears beside a big icon that
// is not the class's.
HICON WindowSmallIcon(const Wnd& window) {
    if (window.SmallIcon != nullptr) return window.SmallIcon;
    return window.BigIcon != nullptr ? window.SmallIcon2 : window.Class->SmallIcon;
}

namespace {

// The icons a window shows, big then small.
std::vector<const Icon*> WindowIcons(const Wnd& window) {
    const HICON big = window.BigIcon != nullptr ? window.BigIcon : window.Class->Icon;
    std::vector<const Icon*> icons;
    for (HICON handle : {big, WindowSmallIcon(window)}) {
        const Icon* icon = FindIcon(handle);
        // Drops null and dead handles, cursors, and icons without pictures, so callers may
        // dereference Images unchecked.
        if (icon != nullptr && !icon->IsCursor && icon->Images != nullptr) icons.push_back(icon);
    }
    return icons;
}

// A PNG picture's pixels, decoded now; a damaged one is dropped for good.
void DecodeNow(IconImage& image) {
    // The decoded size must equal the one read from the header, since the picture was chosen by
    // it. Width 0 marks a dropped picture: WindowIconImages skips it, and with Png null Undecoded
    // no longer reports it.
    int width = 0, height = 0;
    if (!DecodePng(image.Png, image.PngSize, width, height, image.Pixels) || width != image.Width ||
        height != image.Height) {
        image.Pixels.clear();
        image.Width = image.Height = 0;
    }
    if (image.Width == 0) image.Png = nullptr;
}

// A DIB picture's pixels, decoded now; a damaged one is dropped for good.
void DecodeDibNow(IconImage& image) {
    const unsigned char* data = image.Dib;
    // Cleared first, so a DIB is decoded at most once, whatever the outcome.
    image.Dib = nullptr;
    if (!DecodeDib(data, image.DibSize, image, true)) {
        std::vector<uint32_t>().swap(image.Pixels);
        image.Width = image.Height = 0;
    }
}

// Becomes true again for a PNG once ReleaseDecodedPictures has emptied its pixels.
bool Undecoded(const IconImage& image) {
    return image.Png != nullptr && image.Pixels.empty();
}

}  // namespace

// DIB pictures are decoded in any case, PNG ones only with decodeAll; otherwise those still
// undecoded are left out. The pointers lead into the shared picture lists, and
// ReleaseDecodedPictures empties the PNG pixels behind them, so finish with them before calling
// it.
std::vector<const IconImage*> WindowIconImages(const Wnd& window, bool decodeAll) {
    std::vector<const IconImage*> images;
    for (const Icon* icon : WindowIcons(window)) {
        for (IconImage& image : *icon->Images) {
            if (image.Dib != nullptr) DecodeDibNow(image);
            if (Undecoded(image)) {
                if (!decodeAll) continue;
                DecodeNow(image);
            }
            if (image.Width == 0) continue;
            // One picture per size. The big icon is visited first, so its picture wins over one of
            // equal size from the small icon.
            const bool known = std::any_of(images.begin(), images.end(), [&](const IconImage* i) {
                return i->Width == image.Width && i->Height == image.Height;
            });
            if (!known) images.push_back(&image);
        }
    }
    // Largest area first: 48 x 48 (2304) comes before 32 x 32 (1024).
    std::stable_sort(images.begin(), images.end(), [](const IconImage* a, const IconImage* b) {
        return a->Width * a->Height > b->Width * b->Height;
    });
    return images;
}

// True means that WindowIconImages without decodeAll would leave something out.
bool WindowIconsUndecoded(const Wnd& window) {
    for (const Icon* icon : WindowIcons(window))
        for (const IconImage& image : *icon->Images)
            if (Undecoded(image)) return true;
    return false;
}

// Only PNG pictures are emptied, since their source is kept and can be decoded again; a DIB's
// source pointer is gone after decoding. Swapping with an empty vector frees the memory, where
// clear() would keep it. Icons of the same group share the pictures, so other windows showing them
// lose the pixels too.
void ReleaseDecodedPictures(const Wnd& window) {
    for (const Icon* icon : WindowIcons(window))
        for (IconImage& image : *icon->Images)
            if (image.Png != nullptr) std::vector<uint32_t>().swap(image.Pixels);
}

// A null or destroyed handle, or one naming an icon, falls back to the default cursor.
StockCursor WindowCursor(const Wnd& window) {
    const Icon* cursor = FindIcon(window.Class->Cursor);
    return cursor != nullptr && cursor->IsCursor ? cursor->Cursor : StockCursor::Default;
}

}  // namespace win32

using namespace win32;

extern "C" {

// Without a module only the application icon is known. Icons of a module are loaded shared at 32 x
// 32, so repeated calls return one handle.
HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    return Guarded<HICON>(nullptr, [&]() -> HICON {
        if (hInstance == nullptr) {
            if (SameResource(lpIconName, IDI_APPLICATION)) return StockApplicationIcon();
            return Fail<HICON>(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
        }
        return LoadIconResource(hInstance, lpIconName, kIconSize, kIconSize, true, false);
    });
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    return Guarded<HCURSOR>(nullptr, [&]() -> HCURSOR {
        if (hInstance == nullptr && SameResource(lpCursorName, IDC_ARROW)) return StockArrow();
        // The program has no cursor resources: FindResource says what is missing.
        if (hInstance != nullptr &&
            FindResourceA(hInstance, lpCursorName, RT_GROUP_CURSOR) == nullptr)
            return nullptr;
        return Fail<HCURSOR>(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
    });
}

HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if (cx < 0 || cy < 0) return Fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
    const bool shared = (fuLoad & LR_SHARED) != 0;
    switch (type) {
        case IMAGE_ICON: {
            // For system icons the size and the flags have no effect.
            if (hInst == nullptr) return LoadIconA(nullptr, name);
            const bool defaultSize = (fuLoad & LR_DEFAULTSIZE) != 0;
            if (cx == 0 && defaultSize) cx = kIconSize;
            if (cy == 0 && defaultSize) cy = kIconSize;
            // Decided before the missing sides are filled in. Both zero without LR_DEFAULTSIZE
            // means the picture's own size. With cx = 0 and cy = 16 the result is 16 x 16, or 32 x
            // 16 when LR_DEFAULTSIZE is given.
            const bool actualSize = cx == 0 && cy == 0;
            if (cx == 0) cx = cy;
            if (cy == 0) cy = cx;
            return Guarded<HANDLE>(nullptr, [&]() -> HANDLE {
                return LoadIconResource(hInst, name, cx, cy, shared, actualSize);
            });
        }
        case IMAGE_CURSOR:
            return LoadCursorA(hInst, name);
        default:
            return Fail<HANDLE>(ERROR_NOT_SUPPORTED, nullptr);
    }
}

BOOL WINAPI DestroyIcon(HICON hIcon) {
    auto& registry = Registry();
    for (auto it = registry.begin(); it != registry.end(); ++it) {
        if (reinterpret_cast<HICON>(it->get()) != hIcon) continue;
        // A shared icon is the system's to free, with the program.
        if ((*it)->Shared) return FALSE;
        // Frees the Icon only; the decoded group stays cached for later loads.
        registry.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
}

// Cursors live in the same registry as icons, so the shared arrow is refused here as well.
BOOL WINAPI DestroyCursor(HCURSOR hCursor) {
    return DestroyIcon(hCursor);
}

int WINAPI GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_CXICON:
        case SM_CYICON:
            return kIconSize;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return kSmallIconSize;
        default:
            return 0;
    }
}

}  // extern "C"
