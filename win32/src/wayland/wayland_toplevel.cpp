/*
 * Puts a window on a wl_surface in one of two ways: directly through xdg-shell, or through
 * libdecor, whose functions are looked up at run time. Toplevel::Create picks the way; the base
 * class owns the surface and the mapped and configured flags, and the two derived classes own the
 * role objects built on it. Map asks for a configure without a buffer, the static callbacks find
 * the object through their data pointer and end in Configured, which tells the owner, and only
 * then may Show attach a buffer. Unmap clears both flags, so the cycle starts again with Map.
 */
#include "wayland_toplevel.h"

#include <dlfcn.h>
#include <libdecor.h>
#include <wayland-client.h>

#include <cstdio>
#include <string>

#include "driver_reports.h"
#include "wayland_buffers.h"
#include "wayland_connection.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace win32::wayland {

namespace {

// xdg-shell itself, with the compositor's frame asked for through xdg-decoration.
class XdgToplevel final : public Toplevel {
public:
    XdgToplevel(Connection& connection, ToplevelEvents events)
        : Toplevel(connection, std::move(events)) {
        xdgSurface_ = xdg_wm_base_get_xdg_surface(connection.WmBase(), surface_);
        xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
        toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
        xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
        // The manager is null when Create fell back to this class because libdecor gave no
        // context; the window then has no frame at all.
        if (connection.DecorationManager()) {
            // xdg-decoration wants its object made before the surface has a buffer, which holds
            // here because no buffer can come before Map and the first configure.
            decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(
                connection.DecorationManager(), toplevel_);
            zxdg_toplevel_decoration_v1_set_mode(decoration_,
                                                 ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        }
    }
    ~XdgToplevel() override {
        // The order is the protocol's: the decoration goes before its toplevel, the toplevel
        // before its xdg_surface, and the wl_surface last, in the base destructor that runs after
        // this one. Destroying them in another order is a protocol error.
        if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
        xdg_toplevel_destroy(toplevel_);
        xdg_surface_destroy(xdgSurface_);
    }

    void SetTitle(const std::string& title) override {
        xdg_toplevel_set_title(toplevel_, title.c_str());
    }
    void SetAppId(const std::string& id) override {
        xdg_toplevel_set_app_id(toplevel_, id.c_str());
    }
    void SetParent(Toplevel* parent) override {
        // A null parent, or one of the other class, gives null here, and a null parent unsets the
        // relation.
        auto* p = dynamic_cast<XdgToplevel*>(parent);
        xdg_toplevel_set_parent(toplevel_, p ? p->toplevel_ : nullptr);
    }
    void SetFixedSize(int width, int height) override {
        // Both limits are double-buffered state: they take effect with the next commit of the
        // surface, not at once.
        xdg_toplevel_set_min_size(toplevel_, width, height);
        xdg_toplevel_set_max_size(toplevel_, width, height);
    }
    void Map(int width, int height) override {
        width_ = width;
        height_ = height;
        // Cleared before the commit, so that Configured() stays false until the configure
        // answering this very commit has been handled.
        configured_ = false;
        mapped_ = true;
        wl_surface_commit(surface_);
    }
    // No request goes out: under xdg-shell the window takes the size of the buffer attached next,
    // so the new size shows with the owner's next Show.
    void Resize(int width, int height) override {
        width_ = width;
        height_ = height;
    }
    FrameWidths Frame() const override { return {}; }
    bool ServerFrame() const override { return decoration_ != nullptr; }

private:
    static const xdg_surface_listener surfaceListener;
    static const xdg_toplevel_listener toplevelListener;

    // Ends a configure sequence. The toplevel's own event came before it and only filled the
    // pending fields; they are handed on here, once the whole sequence is in.
    static void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
        auto* self = static_cast<XdgToplevel*>(data);
        // Acknowledged before the owner is told, because the owner may commit a buffer from within
        // the callback, and that commit must already answer this serial.
        xdg_surface_ack_configure(surface, serial);
        self->Configured(self->pendingWidth_, self->pendingHeight_, self->pending_);
    }
    static void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height,
                                  wl_array* states) {
        auto* self = static_cast<XdgToplevel*>(data);
        self->pendingWidth_ = width;
        self->pendingHeight_ = height;
        // Each event carries the full set of states, so the old flags are dropped first; a state
        // that is no longer listed is thereby off.
        self->pending_ = {};
        const auto* begin = static_cast<const uint32_t*>(states->data);
        // The array's size is in bytes: 8 bytes are two states. An empty array gives begin == end,
        // and the loop does not run.
        const auto* end = begin + states->size / sizeof(uint32_t);
        for (const uint32_t* s = begin; s != end; ++s) {
            switch (*s) {
                case XDG_TOPLEVEL_STATE_ACTIVATED:
                    self->pending_.Activated = true;
                    break;
                case XDG_TOPLEVEL_STATE_MAXIMIZED:
                    self->pending_.Maximized = true;
                    break;
                case XDG_TOPLEVEL_STATE_FULLSCREEN:
                    self->pending_.Fullscreen = true;
                    break;
                case XDG_TOPLEVEL_STATE_TILED_LEFT:
                case XDG_TOPLEVEL_STATE_TILED_RIGHT:
                case XDG_TOPLEVEL_STATE_TILED_TOP:
                case XDG_TOPLEVEL_STATE_TILED_BOTTOM:
                    // One flag for the four edges: a window tiled left and top ends up the same as
                    // one tiled left only, since either way the compositor fixes its size.
                    self->pending_.Tiled = true;
                    break;
                default:
                    break;
            }
        }
    }
    static void Close(void* data, xdg_toplevel*) {
        auto* self = static_cast<XdgToplevel*>(data);
        // The request is only passed on; the window stays until the owner acts. The test matters
        // because calling an empty std::function throws.
        if (self->events_.Close) self->events_.Close();
    }

    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    int width_ = 0, height_ = 0;
    // From the last toplevel configure, kept until the xdg_surface configure that completes it; 0
    // leaves that side to the client.
    int pendingWidth_ = 0, pendingHeight_ = 0;
    ToplevelState pending_;
};

// libwayland keeps the pointer to a listener and does not copy it, so both tables are static and
// outlive the windows.
const xdg_surface_listener XdgToplevel::surfaceListener = {&XdgToplevel::SurfaceConfigure};
// configure_bounds and wm_capabilities come from versions 4 and 5, above the one bound.
const xdg_toplevel_listener XdgToplevel::toplevelListener = [] {
    // The members not set below stay null. libwayland aborts on an event whose handler is null, so
    // binding a higher version means filling them in first.
    xdg_toplevel_listener l{};
    l.configure = &XdgToplevel::ToplevelConfigure;
    l.close = &XdgToplevel::Close;
    return l;
}();

// libdecor is opened only where the compositor draws no frame of its own
// (sway offers xdg-decoration and never needs it).
#define WAYLAND_LIBDECOR_FUNCTIONS(X)                                          \
    X(configuration_get_content_size, libdecor_configuration_get_content_size) \
    X(configuration_get_window_state, libdecor_configuration_get_window_state) \
    X(decorate, libdecor_decorate)                                             \
    X(frame_commit, libdecor_frame_commit)                                     \
    X(frame_is_floating, libdecor_frame_is_floating)                           \
    X(frame_map, libdecor_frame_map)                                           \
    X(frame_set_app_id, libdecor_frame_set_app_id)                             \
    X(frame_set_capabilities, libdecor_frame_set_capabilities)                 \
    X(frame_set_max_content_size, libdecor_frame_set_max_content_size)         \
    X(frame_set_min_content_size, libdecor_frame_set_min_content_size)         \
    X(frame_set_parent, libdecor_frame_set_parent)                             \
    X(frame_set_title, libdecor_frame_set_title)                               \
    X(frame_translate_coordinate, libdecor_frame_translate_coordinate)         \
    X(frame_unref, libdecor_frame_unref)                                       \
    X(frame_unset_capabilities, libdecor_frame_unset_capabilities)             \
    X(create, libdecor_new)                                                    \
    X(state_free, libdecor_state_free)                                         \
    X(state_new, libdecor_state_new)                                           \
    X(unref, libdecor_unref)

// One pointer per entry of the list above, typed from the header's declaration: the entry for
// libdecor_new becomes a member named create with that function's exact type. A function added to
// the list is declared and looked up with no other change.
struct LibdecorFunctions {
#define WAYLAND_LIBDECOR_POINTER(member, function) decltype(&::function) member;
    WAYLAND_LIBDECOR_FUNCTIONS(WAYLAND_LIBDECOR_POINTER)
#undef WAYLAND_LIBDECOR_POINTER
};

// Null throughout until OpenLibdecor fills it.
LibdecorFunctions libdecorTable;

// The frame cannot be drawn without it where the compositor draws none: the
// program ends there with one line, as when the connection is lost.
[[noreturn]] void LibdecorMissing() {
    // dlerror clears its message when read, and gives null if there is none, hence the fallback
    // text.
    const char* why = dlerror();
    report::ConnectionLost(std::string("cannot draw the window's frame: ") +
                           (why ? why : "libdecor-0.so.0 not found"));
}

void OpenLibdecor() {
    // The static's initialiser runs once, on the first call, and later calls cost only a check.
    // Failure never comes back here, as LibdecorMissing does not return. The library is not closed
    // again, so the pointers in the table stay valid to the end.
    static const bool opened = [] {
        void* library = dlopen("libdecor-0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) LibdecorMissing();
// #function turns the list's name into the string to look up, so create is filled from
// "libdecor_new". A single missing symbol ends the program here rather than at a later call
// through a null pointer.
#define WAYLAND_LIBDECOR_LOOKUP(member, function)                                    \
    libdecorTable.member =                                                           \
        reinterpret_cast<decltype(libdecorTable.member)>(dlsym(library, #function)); \
    if (!libdecorTable.member) LibdecorMissing();
        WAYLAND_LIBDECOR_FUNCTIONS(WAYLAND_LIBDECOR_LOOKUP)
#undef WAYLAND_LIBDECOR_LOOKUP
        return true;
    }();
    (void)opened;
}

// Only called once OpenLibdecor has succeeded: every frame comes from a
// context it made.
const LibdecorFunctions& Libdecor() {
    return libdecorTable;
}

// libdecor's frame: the title bar with the caption and the buttons, drawn by
// its plugin in subsurfaces around ours.
class DecoratedToplevel final : public Toplevel {
public:
    DecoratedToplevel(Connection& connection, libdecor* context, ToplevelEvents events)
        : Toplevel(connection, std::move(events)) {
        frame_ = Libdecor().decorate(context, surface_, &frameInterface, this);
        // What the frame offers the user; SetFixedSize takes resize and full screen away again.
        // The cast is needed because C++ makes an int of the or-ed enumerators.
        Libdecor().frame_set_capabilities(
            frame_, static_cast<libdecor_capabilities>(
                        LIBDECOR_ACTION_MOVE | LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_MINIMIZE |
                        LIBDECOR_ACTION_FULLSCREEN | LIBDECOR_ACTION_CLOSE));
    }
    ~DecoratedToplevel() override {
        // Released while the surface still exists: the base destructor destroys that afterwards.
        if (frame_) Libdecor().frame_unref(frame_);
    }

    void SetTitle(const std::string& title) override {
        Libdecor().frame_set_title(frame_, title.c_str());
    }
    void SetAppId(const std::string& id) override {
        Libdecor().frame_set_app_id(frame_, id.c_str());
    }
    void SetParent(Toplevel* parent) override {
        auto* p = dynamic_cast<DecoratedToplevel*>(parent);
        Libdecor().frame_set_parent(frame_, p ? p->frame_ : nullptr);
    }
    void SetFixedSize(int width, int height) override {
        // Content sizes, without the title bar and borders.
        Libdecor().frame_set_min_content_size(frame_, width, height);
        Libdecor().frame_set_max_content_size(frame_, width, height);
        Libdecor().frame_unset_capabilities(
            frame_, static_cast<libdecor_capabilities>(LIBDECOR_ACTION_RESIZE |
                                                       LIBDECOR_ACTION_FULLSCREEN));
    }
    void Map(int width, int height) override {
        width_ = width;
        height_ = height;
        configured_ = false;
        mapped_ = true;
        // The frame is mapped once in its life. After an Unmap the surface has no buffer, so a
        // plain commit is enough to ask for a new first configure.
        if (!frameMapped_) {
            Libdecor().frame_map(frame_);
            frameMapped_ = true;
        } else {
            wl_surface_commit(surface_);
        }
    }
    void Resize(int width, int height) override {
        if (width == width_ && height == height_) return;
        width_ = width;
        height_ = height;
        // The size is remembered even when it cannot be applied now: before the first configure,
        // or while the window is maximised, full screen or tiled. Configure falls back on it as
        // soon as the compositor leaves the size open.
        if (!configured_ || !Libdecor().frame_is_floating(frame_)) return;
        libdecor_state* state = Libdecor().state_new(width_, height_);
        // The null configuration marks a change of our own, not the answer to a configure.
        Libdecor().frame_commit(frame_, state, nullptr);
        Libdecor().state_free(state);
    }
    FrameWidths Frame() const override {
        if (!configured_) return {};
        int x = 0, y = 0;
        // Where the content's origin lies within the frame gives the left and top widths. With
        // borders of 4 and a title bar of 30, (0, 0) becomes (4, 30), and the result is 4 left, 30
        // top, 4 right, 4 bottom.
        Libdecor().frame_translate_coordinate(frame_, 0, 0, &x, &y);
        // The plugin's frame is a title bar over the content and equal
        // borders at the other sides (none in the cairo plugin).
        return {x, y, x, x};
    }
    bool ServerFrame() const override { return false; }

private:
    static libdecor_frame_interface frameInterface;

    static void Configure(libdecor_frame* frame, libdecor_configuration* configuration,
                          void* data) {
        auto* self = static_cast<DecoratedToplevel*>(data);
        int width = 0, height = 0;
        // Stays NONE if the configuration carries no state, and the flags below are then all
        // false.
        libdecor_window_state window = LIBDECOR_WINDOW_STATE_NONE;
        Libdecor().configuration_get_window_state(configuration, &window);
        ToplevelState state;
        state.Activated = window & LIBDECOR_WINDOW_STATE_ACTIVE;
        state.Maximized = window & LIBDECOR_WINDOW_STATE_MAXIMIZED;
        state.Fullscreen = window & LIBDECOR_WINDOW_STATE_FULLSCREEN;
        state.Tiled =
            window & (LIBDECOR_WINDOW_STATE_TILED_LEFT | LIBDECOR_WINDOW_STATE_TILED_RIGHT |
                      LIBDECOR_WINDOW_STATE_TILED_TOP | LIBDECOR_WINDOW_STATE_TILED_BOTTOM);
        const bool sized =
            Libdecor().configuration_get_content_size(configuration, frame, &width, &height);
        // libdecor needs a real size even where the compositor gives none. After Map(640, 480), a
        // configure without a size commits 640 by 480, while the owner is told 0 by 0 and chooses
        // for itself. A size that does come is not stored in width_ and height_; only Map and
        // Resize set them.
        libdecor_state* applied =
            Libdecor().state_new(sized && width > 0 ? width : self->width_,
                                 sized && height > 0 ? height : self->height_);
        // Passing the configuration acknowledges it, so this must come before Configured, whose
        // callback may already show a buffer for the new state.
        Libdecor().frame_commit(frame, applied, configuration);
        Libdecor().state_free(applied);
        self->Configured(sized ? width : 0, sized ? height : 0, state);
    }
    static void Close(libdecor_frame*, void* data) {
        auto* self = static_cast<DecoratedToplevel*>(data);
        if (self->events_.Close) self->events_.Close();
    }
    // The frame's subsurfaces take on their new state only when the parent surface is committed,
    // so libdecor asks for that here. The content's last buffer stays.
    static void Commit(libdecor_frame*, void* data) {
        wl_surface_commit(static_cast<DecoratedToplevel*>(data)->surface_);
    }
    static void DismissPopup(libdecor_frame*, const char*, void*) {}

    libdecor_frame* frame_ = nullptr;
    // Unlike mapped_, stays true through Unmap.
    bool frameMapped_ = false;
    // The content size last asked for by our side, through Map or Resize.
    int width_ = 0, height_ = 0;
};

// Not const, since libdecor takes a plain pointer to it; static, since the frame goes on using it
// after decorate.
libdecor_frame_interface DecoratedToplevel::frameInterface = [] {
    libdecor_frame_interface i{};
    i.configure = &DecoratedToplevel::Configure;
    i.close = &DecoratedToplevel::Close;
    i.commit = &DecoratedToplevel::Commit;
    i.dismiss_popup = &DecoratedToplevel::DismissPopup;
    return i;
}();

void LibdecorError(libdecor*, libdecor_error, const char* message) {
    // libdecor's own errors are protocol errors of its plugin: the
    // connection ends with them, and that is reported where it is noticed.
    std::fprintf(stderr, "libdecor: %s\n", message);
}

libdecor_interface libdecorInterface = [] {
    libdecor_interface i{};
    i.error = &LibdecorError;
    return i;
}();

}  // namespace

FrameLibrary::~FrameLibrary() {
    // A context exists only if the table was filled, so the call is valid whenever the test
    // passes.
    if (context_) Libdecor().unref(context_);
}

libdecor* FrameLibrary::Context() {
    // A missing library ends the program in OpenLibdecor, so null means that libdecor_new failed.
    // Nothing records that failure, and the next call tries again.
    if (!context_) {
        OpenLibdecor();
        context_ = Libdecor().create(connection_.Display(), &libdecorInterface);
    }
    return context_;
}

Toplevel::Toplevel(Connection& connection, ToplevelEvents events)
    : connection_(connection), events_(std::move(events)) {
    // Made in the base so that it exists before either derived constructor gives it a role.
    surface_ = wl_compositor_create_surface(connection.Compositor());
}

Toplevel::~Toplevel() {
    if (surface_) wl_surface_destroy(surface_);
}

std::unique_ptr<Toplevel> Toplevel::Create(Connection& connection, FrameLibrary& frames,
                                           ToplevelEvents events) {
    if (!connection.DecorationManager()) {
        // With no context the code goes on to the plain xdg-shell window. The events have not been
        // moved from at that point, as the move happens only in the return that is taken.
        if (libdecor* context = frames.Context())
            return std::make_unique<DecoratedToplevel>(connection, context, std::move(events));
    }
    return std::make_unique<XdgToplevel>(connection, std::move(events));
}

void Toplevel::Unmap() {
    if (!mapped_) return;
    // Committing a null buffer is how a surface is unmapped; the role objects stay, ready for
    // another Map.
    wl_surface_attach(surface_, nullptr, 0, 0);
    wl_surface_commit(surface_);
    mapped_ = false;
    // xdg-shell treats a buffer attached before the new first configure as an error, so the
    // earlier configure no longer counts.
    configured_ = false;
}

void Toplevel::Commit() {
    wl_surface_commit(surface_);
}

// Attach and damage are pending until the commit, which applies them together. The caller must
// have seen Configured() true, as nothing here checks it, and the rectangle must cover all that
// changed, since the compositor may keep its old pixels elsewhere.
void Toplevel::Show(ShmBuffer& buffer, int x, int y, int width, int height) {
    wl_surface_attach(surface_, buffer.Buffer(), 0, 0);
    wl_surface_damage_buffer(surface_, x, y, width, height);
    wl_surface_commit(surface_);
    buffer.Attached();
}

void Toplevel::Configured(int width, int height, const ToplevelState& state) {
    // Set before the callback, so that the owner can call Show or Resize from inside it.
    configured_ = true;
    if (events_.Configure) events_.Configure(width, height, state);
}

}  // namespace win32::wayland
