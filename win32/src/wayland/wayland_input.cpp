/*
 * Turns what a Wayland seat sends into the callbacks of InputEvents. The seat's capabilities
 * decide which devices exist, and each device's listener is a set of static functions that get the
 * Input back through their data pointer. Enter and leave keep the focused surface, which later key
 * and button events lack and take from there. A keymap is only stored as text when it arrives; the
 * first key after it compiles it, and modifiers received before then are kept and applied at that
 * moment. xkbcommon and libwayland-cursor are reached through tables of function pointers filled
 * by dlopen, so their openers must succeed before a table is used.
 */
#include "wayland_input.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win32::wayland {

// libwayland-cursor, opened at the first enter: a program the pointer never
// visits does not load it.
struct CursorLibrary {
    // decltype takes just the type from the library's header, so naming the functions here needs
    // no linking against the library.
    decltype(&::wl_cursor_theme_load) ThemeLoad;
    decltype(&::wl_cursor_theme_destroy) ThemeDestroy;
    decltype(&::wl_cursor_theme_get_cursor) GetCursor;
    decltype(&::wl_cursor_image_get_buffer) ImageBuffer;
};

namespace {

// xkbcommon is opened at the first key, when the keymap is compiled: a
// window that is never typed into never loads it.
#define WAYLAND_XKB_FUNCTIONS(X)                              \
    X(context_new, xkb_context_new)                           \
    X(context_unref, xkb_context_unref)                       \
    X(keymap_new_from_string, xkb_keymap_new_from_string)     \
    X(keymap_unref, xkb_keymap_unref)                         \
    X(state_key_get_one_sym, xkb_state_key_get_one_sym)       \
    X(state_mod_name_is_active, xkb_state_mod_name_is_active) \
    X(state_new, xkb_state_new)                               \
    X(state_unref, xkb_state_unref)                           \
    X(state_update_mask, xkb_state_update_mask)

struct XkbFunctions {
#define WAYLAND_XKB_POINTER(member, function) decltype(&::function) member;
    WAYLAND_XKB_FUNCTIONS(WAYLAND_XKB_POINTER)
#undef WAYLAND_XKB_POINTER
};

// Filled by OpenXkb and read through Xkb(). If a symbol is missing the table stays partly filled,
// but OpenXkb then returns null and no context is made from it.
XkbFunctions xkbTable;

// Null, once said on stderr, if xkbcommon cannot be had: keys then do nothing.
const XkbFunctions* OpenXkb() {
    // The static's initialiser runs once and its result is kept, null included: a failed load is
    // not tried again at the next key. The library is not closed, since the table points into it.
    static const XkbFunctions* opened = []() -> const XkbFunctions* {
        void* library = dlopen("libxkbcommon.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "cannot read the keyboard: %s\n", dlerror());
            return nullptr;
        }
// One lookup for each entry of the list above, so a function added there gets its member and its
// lookup together. The return leaves the lambda, and the first missing symbol makes the whole
// library count as absent.
#define WAYLAND_XKB_LOOKUP(member, function)                                                  \
    xkbTable.member = reinterpret_cast<decltype(xkbTable.member)>(dlsym(library, #function)); \
    if (!xkbTable.member) {                                                                   \
        std::fprintf(stderr, "cannot read the keyboard: %s\n", dlerror());                    \
        return nullptr;                                                                       \
    }
        WAYLAND_XKB_FUNCTIONS(WAYLAND_XKB_LOOKUP)
#undef WAYLAND_XKB_LOOKUP
        return &xkbTable;
    }();
    return opened;
}

// Only called once OpenXkb has succeeded: every context, keymap and state
// comes from it.
const XkbFunctions& Xkb() {
    return xkbTable;
}

// Null, without a message, when the library or one of the four functions is missing. The answer is
// kept for later calls, as in OpenXkb.
const CursorLibrary* OpenCursorLibrary() {
    static const CursorLibrary* opened = []() -> const CursorLibrary* {
        void* library = dlopen("libwayland-cursor.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static CursorLibrary table;
        table.ThemeLoad =
            reinterpret_cast<decltype(table.ThemeLoad)>(dlsym(library, "wl_cursor_theme_load"));
        table.ThemeDestroy = reinterpret_cast<decltype(table.ThemeDestroy)>(
            dlsym(library, "wl_cursor_theme_destroy"));
        table.GetCursor = reinterpret_cast<decltype(table.GetCursor)>(
            dlsym(library, "wl_cursor_theme_get_cursor"));
        table.ImageBuffer = reinterpret_cast<decltype(table.ImageBuffer)>(
            dlsym(library, "wl_cursor_image_get_buffer"));
        if (!table.ThemeLoad || !table.ThemeDestroy || !table.GetCursor || !table.ImageBuffer)
            return nullptr;
        return &table;
    }();
    return opened;
}

// libwayland aborts on an event whose handler is null, so the seat's name, which is not used,
// still needs an empty function.
const wl_seat_listener seatListener = {
    &Input::Capabilities,
    [](void*, wl_seat*, const char*) {},
};

}  // namespace

// The listener keeps `this`, so the object must stay at its address while the seat can deliver
// events. With a null seat nothing is listened to and no callback comes.
Input::Input(wl_seat* seat, wl_compositor* compositor, wl_shm* shm, InputEvents events)
    : seat_(seat), compositor_(compositor), shm_(shm), events_(std::move(events)) {
    if (seat_) wl_seat_add_listener(seat_, &seatListener, this);
}

namespace {

// release came with version 3 of the seat; before it, only our side forgets.
void Release(wl_keyboard* k) {
    if (wl_keyboard_get_version(k) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(k);
    else
        wl_keyboard_destroy(k);
}
void Release(wl_pointer* p) {
    if (wl_pointer_get_version(p) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(p);
    else
        wl_pointer_destroy(p);
}

}  // namespace

Input::~Input() {
    if (keyboard_) Release(keyboard_);
    if (pointer_) Release(pointer_);
    // The surface goes before the theme, because the buffer attached to it belongs to the theme.
    if (arrowSurface_) wl_surface_destroy(arrowSurface_);
    if (cursorTheme_) cursors_->ThemeDestroy(cursorTheme_);
    // A non-null state, keymap or context proves that OpenXkb succeeded, so the table can be
    // called here. cursors_ is likewise set wherever cursorTheme_ is.
    if (state_) Xkb().state_unref(state_);
    if (keymap_) Xkb().keymap_unref(keymap_);
    if (xkb_) Xkb().context_unref(xkb_);
}

// Comes again whenever the seat gains or loses a device, with the full set each time. Comparing it
// with what is held makes a repeated set harmless: from pointer and keyboard (3) to pointer alone
// (1), the keyboard is released and the pointer is left as it is.
void Input::Capabilities(void* data, wl_seat* seat, uint32_t caps) {
    auto* self = static_cast<Input*>(data);
    // Static because libwayland keeps the pointer to the listener and does not copy the table.
    static const wl_keyboard_listener keyboardListener = {
        &Input::Keymap,
        &Input::Enter,
        &Input::Leave,
        &Input::KeyChanged,
        &Input::Modifiers,
        [](void*, wl_keyboard*, int32_t, int32_t) {},  // repeat: Win32's own rate is not ours
    };
    static const wl_pointer_listener pointerListener = [] {
        // The members past button belong to later versions of the pointer;
        // those bound here (up to 5) send frame, axis_source, axis_stop and
        // axis_discrete, all of no use to the buttons we serve.
        wl_pointer_listener l{};
        l.enter = &Input::PointerEnter;
        l.leave = &Input::PointerLeave;
        l.motion = &Input::PointerMotion;
        l.button = &Input::PointerButton;
        l.axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {};
        l.frame = [](void*, wl_pointer*) {};
        l.axis_source = [](void*, wl_pointer*, uint32_t) {};
        l.axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {};
        l.axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {};
        return l;
    }();
    const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    if (keyboard && !self->keyboard_) {
        self->keyboard_ = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(self->keyboard_, &keyboardListener, self);
    } else if (!keyboard && self->keyboard_) {
        Release(self->keyboard_);
        self->keyboard_ = nullptr;
        self->keyboardFocus_ = nullptr;
    }
    const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    if (pointer && !self->pointer_) {
        self->pointer_ = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(self->pointer_, &pointerListener, self);
    } else if (!pointer && self->pointer_) {
        Release(self->pointer_);
        self->pointer_ = nullptr;
        // A released pointer sends no leave, so the focus is cleared by hand; it would otherwise
        // name a surface the pointer is no longer on.
        self->pointerFocus_ = nullptr;
    }
}

void Input::Keymap(void* data, wl_keyboard*, uint32_t format, int fd, uint32_t size) {
    auto* self = static_cast<Input*>(data);
    // A new keymap replaces the old one, even one that will not compile.
    if (self->state_) Xkb().state_unref(self->state_);
    if (self->keymap_) Xkb().keymap_unref(self->keymap_);
    self->state_ = nullptr;
    self->keymap_ = nullptr;
    self->keymapText_.clear();
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        close(fd);
        return;
    }
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives the descriptor. Closing before the check frees it on failure too: the
    // descriptor is ours to close on every path.
    close(fd);
    if (map == MAP_FAILED) return;
    // The text ends with its NUL, which the string need not hold.
    const char* text = static_cast<const char*>(map);
    // strnlen stops at the NUL or at size, whichever is first, so a text without a NUL is not read
    // past the mapping. A size of 5 holding four characters and a NUL gives 4.
    self->keymapText_.assign(text, strnlen(text, size));
    munmap(map, size);
}

// Called at every key, but works only when Keymap has left a new text. The text is taken out
// first, so one that fails to compile is not tried again; state_ then stays null and keys are
// dropped until another keymap comes.
void Input::CompileKeymap() {
    if (keymapText_.empty()) return;
    const std::string text = std::move(keymapText_);
    keymapText_.clear();
    if (!xkb_ && OpenXkb()) xkb_ = Xkb().context_new(XKB_CONTEXT_NO_FLAGS);
    if (!xkb_) return;
    keymap_ = Xkb().keymap_new_from_string(xkb_, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                           XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap_) return;
    state_ = Xkb().state_new(keymap_);
    // A new state has no modifiers set. Those last reported may have come before it existed, so
    // without this a Shift already held would be missed at the first key.
    if (state_) Xkb().state_update_mask(state_, depressed_, latched_, locked_, 0, 0, group_);
}

void Input::Enter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
    auto* self = static_cast<Input*>(data);
    self->keyboardFocus_ = surface;
    if (self->events_.Focus) self->events_.Focus(surface, true);
}

void Input::Leave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
    auto* self = static_cast<Input*>(data);
    // Forgets the focus only if it is still this surface; the callback is told of the leave either
    // way.
    if (self->keyboardFocus_ == surface) self->keyboardFocus_ = nullptr;
    if (self->events_.Focus) self->events_.Focus(surface, false);
}

void Input::KeyChanged(void* data, wl_keyboard*, uint32_t, uint32_t time, uint32_t key,
                       uint32_t state) {
    auto* self = static_cast<Input*>(data);
    if (!self->events_.Key) return;
    self->CompileKeymap();
    if (!self->state_) return;
    KeyEvent e;
    e.Surface = self->keyboardFocus_;
    // Wayland's key codes are evdev's; xkb's are those plus 8, as in X.
    e.Sym = Xkb().state_key_get_one_sym(self->state_, key + 8);
    e.Code = key;
    e.Time = time;
    e.Pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    // The answer is 1 for active, 0 for not and -1 where the keymap has no such modifier; the
    // comparison makes -1 count as not held.
    e.Alt = Xkb().state_mod_name_is_active(self->state_, XKB_MOD_NAME_ALT,
                                           XKB_STATE_MODS_EFFECTIVE) > 0;
    e.Control = Xkb().state_mod_name_is_active(self->state_, XKB_MOD_NAME_CTRL,
                                               XKB_STATE_MODS_EFFECTIVE) > 0;
    e.Shift = Xkb().state_mod_name_is_active(self->state_, XKB_MOD_NAME_SHIFT,
                                             XKB_STATE_MODS_EFFECTIVE) > 0;
    self->events_.Key(e);
}

void Input::Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                      uint32_t locked, uint32_t group) {
    auto* self = static_cast<Input*>(data);
    // Kept even while there is no state, for CompileKeymap to apply.
    self->depressed_ = depressed;
    self->latched_ = latched;
    self->locked_ = locked;
    self->group_ = group;
    if (self->state_)
        Xkb().state_update_mask(self->state_, depressed, latched, locked, 0, 0, group);
}

void Input::ShowArrow(uint32_t serial) {
    // Loading is tried once, whether it works or not; later enters reuse the surface or do
    // nothing.
    if (!arrowTried_) {
        arrowTried_ = true;
        cursors_ = OpenCursorLibrary();
        if (!cursors_) return;  // the compositor's cursor stays, or none
        // The user's theme and size, as X's clients take them; libwayland-cursor
        // falls back on cursors of its own where the theme has none.
        const char* theme = std::getenv("XCURSOR_THEME");
        const char* sizeText = std::getenv("XCURSOR_SIZE");
        // Unset, unreadable or non-positive sizes give 24: "32" gives 32, while "abc" and "-5"
        // give 24.
        const int size = sizeText && std::atoi(sizeText) > 0 ? std::atoi(sizeText) : 24;
        cursorTheme_ = cursors_->ThemeLoad(theme && *theme ? theme : nullptr, size, shm_);
        wl_cursor* cursor = cursorTheme_ ? cursors_->GetCursor(cursorTheme_, "left_ptr") : nullptr;
        if (cursor && cursor->image_count > 0) {
            // Only the first image is shown, so an animated cursor stands still. arrow_ points
            // into the theme, which must therefore stay loaded.
            arrow_ = cursor->images[0];
            arrowSurface_ = wl_compositor_create_surface(compositor_);
            wl_surface_attach(arrowSurface_, cursors_->ImageBuffer(arrow_), 0, 0);
            wl_surface_damage(arrowSurface_, 0, 0, int32_t(arrow_->width), int32_t(arrow_->height));
            wl_surface_commit(arrowSurface_);
        }
    }
    // Needed at each enter, since the cursor is undefined when the pointer comes onto a surface,
    // and the request must carry that enter's serial.
    if (arrowSurface_)
        wl_pointer_set_cursor(pointer_, serial, arrowSurface_, int32_t(arrow_->hotspot_x),
                              int32_t(arrow_->hotspot_y));
}

void Input::PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface,
                         wl_fixed_t x, wl_fixed_t y) {
    auto* self = static_cast<Input*>(data);
    // Surfaces that Ours does not recognise, such as those of a frame libdecor draws, do not get
    // their cursor from here.
    if (self->events_.Ours && self->events_.Ours(surface)) self->ShowArrow(serial);
    self->pointerFocus_ = surface;
    // Fixed-point values count 256ths of a pixel and the fraction is dropped: 2688 is 10.5 and
    // becomes 10.
    self->pointerX_ = wl_fixed_to_int(x);
    self->pointerY_ = wl_fixed_to_int(y);
    if (self->events_.Motion) self->events_.Motion(surface, self->pointerX_, self->pointerY_);
}

void Input::PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
    auto* self = static_cast<Input*>(data);
    self->pointerFocus_ = nullptr;
    // A null surface tells the receiver that the pointer has left; the coordinates then mean
    // nothing.
    if (self->events_.Motion) self->events_.Motion(nullptr, 0, 0);
}

void Input::PointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* self = static_cast<Input*>(data);
    self->pointerX_ = wl_fixed_to_int(x);
    self->pointerY_ = wl_fixed_to_int(y);
    if (self->events_.Motion && self->pointerFocus_)
        self->events_.Motion(self->pointerFocus_, self->pointerX_, self->pointerY_);
}

void Input::PointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button,
                          uint32_t state) {
    auto* self = static_cast<Input*>(data);
    // A button event carries no position, so the one from the last enter or motion is passed on.
    if (self->events_.Button && self->pointerFocus_)
        self->events_.Button(self->pointerFocus_, self->pointerX_, self->pointerY_, button,
                             state == WL_POINTER_BUTTON_STATE_PRESSED);
}

}  // namespace win32::wayland
