// The seat's keyboard (keys through xkbcommon's keymap) and pointer, each
// reported with the surface it is over. libdecor's frame handles the pointer
// over its own title bar itself (and sets its own cursors there); this
// pointer serves our surfaces, and shows the arrow over them.
//
// The keymap the compositor sends is compiled when the first key comes, not
// when it arrives: it comes as soon as the keyboard is bound, while the first
// window is being made, and the compile (about a millisecond here) would
// otherwise come before its first picture.
#pragma once

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <functional>
#include <string>

namespace win32::wayland {

struct CursorLibrary;

struct KeyEvent {
    wl_surface* Surface = nullptr;  // the one with the keyboard focus
    xkb_keysym_t Sym = XKB_KEY_NoSymbol;
    uint32_t Code = 0;  // the evdev key code
    uint32_t Time = 0;  // the compositor's, in milliseconds
    bool Pressed = false;
    bool Alt = false, Control = false, Shift = false;
};

struct InputEvents {
    std::function<void(const KeyEvent&)> Key;
    // The keyboard focus comes to (true) or leaves (false) a surface.
    std::function<void(wl_surface*, bool)> Focus;
    // A pointer button (Linux code, BTN_LEFT...) at surface coordinates.
    std::function<void(wl_surface*, int x, int y, uint32_t button, bool pressed)> Button;
    // The pointer moves over a surface (or leaves it: null).
    std::function<void(wl_surface*, int x, int y)> Motion;
    // Whether a surface is one of ours, which shows the arrow while the
    // pointer is over it. Wayland keeps no cursor for a client: one that sets
    // none on enter gets none at all.
    std::function<bool(wl_surface*)> Ours;
};

class Input {
public:
    // The compositor and shm make the arrow's surface and picture.
    Input(wl_seat* seat, wl_compositor* compositor, wl_shm* shm, InputEvents events);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Listener entry points.
    static void Capabilities(void* data, wl_seat* seat, uint32_t caps);
    static void Keymap(void* data, wl_keyboard*, uint32_t format, int fd, uint32_t size);
    static void Enter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*);
    static void Leave(void* data, wl_keyboard*, uint32_t, wl_surface* surface);
    static void KeyChanged(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key,
                           uint32_t state);
    static void Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                          uint32_t locked, uint32_t group);
    static void PointerEnter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x,
                             wl_fixed_t y);
    static void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface* surface);
    static void PointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y);
    static void PointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button,
                              uint32_t state);

private:
    void ShowArrow(uint32_t serial);
    // Compiles the keymap last sent, if not yet done; state_ is then the
    // keyboard's, with the modifiers last sent.
    void CompileKeymap();

    wl_seat* seat_;
    wl_compositor* compositor_;
    wl_shm* shm_;
    InputEvents events_;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    std::string keymapText_;  // sent, not yet compiled
    uint32_t depressed_ = 0, latched_ = 0, locked_ = 0, group_ = 0;
    wl_surface* keyboardFocus_ = nullptr;
    wl_surface* pointerFocus_ = nullptr;
    int pointerX_ = 0, pointerY_ = 0;
    // The cursor theme, loaded at the first enter (reading its files is no
    // business of the first frame's), and the arrow's surface.
    wl_cursor_theme* cursorTheme_ = nullptr;
    wl_cursor_image* arrow_ = nullptr;
    wl_surface* arrowSurface_ = nullptr;
    bool arrowTried_ = false;
    const CursorLibrary* cursors_ = nullptr;
};

}  // namespace win32::wayland
