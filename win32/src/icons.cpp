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

#include "window_objects.h"

namespace win32 {
namespace {

constexpr int kIconSize = 32;       // SM_CXICON, as Windows at 96 dpi
constexpr int kSmallIconSize = 16;  // SM_CXSMICON

std::vector<std::unique_ptr<Icon>>& Registry() {
    static std::vector<std::unique_ptr<Icon>> registry;
    return registry;
}

HICON Add(std::unique_ptr<Icon> icon) {
    const HICON handle = reinterpret_cast<HICON>(icon.get());
    Registry().push_back(std::move(icon));
    return handle;
}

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

HICON StockApplicationIcon() {
    static const HICON application = [] {
        auto icon = std::make_unique<Icon>();
        icon->Shared = true;
        icon->Size = SIZE{kIconSize, kIconSize};
        return Add(std::move(icon));
    }();
    return application;
}

uint32_t Read32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Read16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A DIB icon image: the header's height counts the colour rows and the mask
// rows (1 bit, 0 = opaque), both stored bottom-up with rows padded to 4 bytes.
bool DecodeDib(const unsigned char* data, size_t size, IconImage& image) {
    if (size < 40) return false;
    const uint32_t headerSize = Read32(data);
    const int32_t width = static_cast<int32_t>(Read32(data + 4));
    const int32_t doubleHeight = static_cast<int32_t>(Read32(data + 8));
    const unsigned bits = Read16(data + 14);
    const uint32_t compression = Read32(data + 16);
    uint32_t colours = Read32(data + 32);
    if (headerSize < 40 || headerSize > size || compression != 0 /* BI_RGB */) return false;
    if (width <= 0 || width > 1024 || doubleHeight <= 0 || doubleHeight % 2 != 0 ||
        doubleHeight / 2 > 1024)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    const int height = doubleHeight / 2;
    if (bits <= 8 && colours == 0) colours = 1u << bits;
    if (bits > 8) colours = 0;
    const size_t paletteOffset = headerSize;
    const size_t colourOffset = paletteOffset + size_t(colours) * 4;
    const size_t colourStride = ((size_t(width) * bits + 31) / 32) * 4;
    const size_t maskOffset = colourOffset + colourStride * height;
    const size_t maskStride = ((size_t(width) + 31) / 32) * 4;
    if (maskOffset > size) return false;
    // A 32-bit image without a mask is allowed; all others need one.
    const bool hasMask = maskOffset + maskStride * height <= size;
    if (!hasMask && bits != 32) return false;

    image.Width = width;
    image.Height = height;
    image.Pixels.assign(size_t(width) * height, 0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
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
                const unsigned shift = (perByte - 1 - x % perByte) * bits;
                const unsigned index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
                if (index >= colours) return false;
                pixel = Read32(data + paletteOffset + index * 4) & 0xFFFFFF;
            }
            image.Pixels[size_t(y) * width + x] = pixel;
        }
    }
    // Alpha comes from the colour bits when they have any, else from the mask.
    if (anyAlpha) return true;
    for (int y = 0; y < height; ++y) {
        const unsigned char* mask =
            hasMask ? data + maskOffset + maskStride * (height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x) {
            const bool transparent = mask != nullptr && (mask[x / 8] >> (7 - x % 8)) & 1;
            uint32_t& pixel = image.Pixels[size_t(y) * width + x];
            pixel = (pixel & 0xFFFFFF) | (transparent ? 0u : 0xFF000000u);
        }
    }
    return true;
}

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
    if (directory == nullptr || size < 6 || Read16(directory + 2) != 1) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    const unsigned count = Read16(directory + 4);
    std::vector<Decoded> decoded;
    for (unsigned i = 0; i < count && 6 + (i + 1) * 14 <= size; ++i) {
        const unsigned char* entry = directory + 6 + i * 14;
        const HRSRC info = FindResourceA(module, MAKEINTRESOURCE(Read16(entry + 12)), RT_ICON);
        const void* bytes = info != nullptr ? LockResource(LoadResource(module, info)) : nullptr;
        Decoded one;
        one.Bits = Read16(entry + 6);
        if (bytes != nullptr && DecodeIconImage(bytes, SizeofResource(module, info), one.Image))
            decoded.push_back(std::move(one));
    }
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

HICON LoadIconResource(HINSTANCE module, LPCSTR name, int cx, int cy, bool shared,
                       bool actualSize) {
    static std::vector<SharedIcon> sharedIcons;
    const std::string key = NameKey(name);
    if (shared && !actualSize) {
        for (const SharedIcon& icon : sharedIcons)
            if (icon.Name == key && icon.Size.cx == cx && icon.Size.cy == cy) return icon.Handle;
    }
    auto icon = std::make_unique<Icon>();
    if (!LoadGroup(module, name, icon->Images)) return nullptr;
    // Without a size asked for, the size of its largest image.
    icon->Size =
        actualSize ? SIZE{icon->Images.front().Width, icon->Images.front().Height} : SIZE{cx, cy};
    icon->Shared = shared;
    const SIZE loaded = icon->Size;
    const HICON handle = Add(std::move(icon));
    if (shared) sharedIcons.push_back(SharedIcon{key, loaded, handle});
    return handle;
}

bool SameResource(LPCSTR name, LPCSTR system) {
    return IS_INTRESOURCE(name) && name == system;
}

}  // namespace

const Icon* FindIcon(HICON handle) {
    if (handle == nullptr) return nullptr;
    for (const auto& icon : Registry())
        if (reinterpret_cast<HICON>(icon.get()) == handle) return icon.get();
    return nullptr;
}

bool DecodeIconImage(const void* data, size_t size, IconImage& image) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(bytes, kPng, 8) == 0) return false;
    return DecodeDib(bytes, size, image);
}

HICON SmallIconFor(HICON icon) {
    const Icon* big = FindIcon(icon);
    if (big == nullptr || big->IsCursor) return nullptr;
    auto small = std::make_unique<Icon>(*big);
    small->Size = SIZE{kSmallIconSize, kSmallIconSize};
    small->Shared = true;  // the class's; it goes with the program
    return Add(std::move(small));
}

std::vector<const IconImage*> WindowIconImages(const Wnd& window) {
    const HICON big = window.BigIcon != nullptr ? window.BigIcon : window.Class->Icon;
    const HICON small = window.SmallIcon != nullptr ? window.SmallIcon
                        : window.BigIcon != nullptr ? window.BigIcon
                                                    : window.Class->SmallIcon;
    std::vector<const IconImage*> images;
    for (HICON handle : {big, small}) {
        const Icon* icon = FindIcon(handle);
        if (icon == nullptr || icon->IsCursor) continue;
        for (const IconImage& image : icon->Images) {
            const bool known = std::any_of(images.begin(), images.end(), [&](const IconImage* i) {
                return i->Width == image.Width && i->Height == image.Height;
            });
            if (!known) images.push_back(&image);
        }
    }
    std::stable_sort(images.begin(), images.end(), [](const IconImage* a, const IconImage* b) {
        return a->Width * a->Height > b->Width * b->Height;
    });
    return images;
}

StockCursor WindowCursor(const Wnd& window) {
    const Icon* cursor = FindIcon(window.Class->Cursor);
    return cursor != nullptr && cursor->IsCursor ? cursor->Cursor : StockCursor::Default;
}

}  // namespace win32

using namespace win32;

extern "C" {

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    if (hInstance == nullptr) {
        if (SameResource(lpIconName, IDI_APPLICATION)) return StockApplicationIcon();
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return LoadIconResource(hInstance, lpIconName, kIconSize, kIconSize, true, false);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    if (hInstance == nullptr && SameResource(lpCursorName, IDC_ARROW)) return StockArrow();
    // The program has no cursor resources: FindResource says what is missing.
    if (hInstance != nullptr && FindResourceA(hInstance, lpCursorName, RT_GROUP_CURSOR) == nullptr)
        return nullptr;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if (cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool shared = (fuLoad & LR_SHARED) != 0;
    switch (type) {
        case IMAGE_ICON: {
            if (hInst == nullptr) return LoadIconA(nullptr, name);
            const bool defaultSize = (fuLoad & LR_DEFAULTSIZE) != 0;
            if (cx == 0 && defaultSize) cx = kIconSize;
            if (cy == 0 && defaultSize) cy = kIconSize;
            const bool actualSize = cx == 0 && cy == 0;
            if (cx == 0) cx = cy;
            if (cy == 0) cy = cx;
            return LoadIconResource(hInst, name, cx, cy, shared, actualSize);
        }
        case IMAGE_CURSOR:
            return LoadCursorA(hInst, name);
        default:
            SetLastError(ERROR_NOT_SUPPORTED);
            return nullptr;
    }
}

BOOL WINAPI DestroyIcon(HICON hIcon) {
    auto& registry = Registry();
    for (auto it = registry.begin(); it != registry.end(); ++it) {
        if (reinterpret_cast<HICON>(it->get()) != hIcon) continue;
        // A shared icon is the system's to free, with the program.
        if ((*it)->Shared) return FALSE;
        registry.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
}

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
