// A toplevel window: a wl_surface in an xdg_toplevel, framed by the
// compositor where it offers xdg-decoration, and by libdecor (our own title
// bar with the caption and a close button) where it does not.
#pragma once

#include <functional>
#include <memory>
#include <string>

struct wl_surface;
struct libdecor;

namespace win32::wayland {

class Connection;
class ShmBuffer;

// What a configure says about the window besides its size.
struct ToplevelState {
    bool Activated = false;
    bool Maximized = false;
    bool Fullscreen = false;
    bool Tiled = false;
    // The compositor fixes the size (maximised, full screen, tiled): a
    // buffer of another size would be a protocol error or look wrong.
    bool SizeFixed() const { return Maximized || Fullscreen || Tiled; }
};

// The frame's widths around the content, where we draw the frame.
struct FrameWidths {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct ToplevelEvents {
    // A configure, acknowledged: the content's size from the compositor (0
    // for a side the client chooses). The next commit shows that state.
    std::function<void(int width, int height, const ToplevelState& state)> Configure;
    // The compositor or the frame's close button asks the window to close.
    std::function<void()> Close;
};

// libdecor's context for one connection, made on first need.
class FrameLibrary {
public:
    explicit FrameLibrary(Connection& connection) : connection_(connection) {}
    ~FrameLibrary();
    FrameLibrary(const FrameLibrary&) = delete;
    FrameLibrary& operator=(const FrameLibrary&) = delete;
    // Null if libdecor cannot start.
    libdecor* Context();

private:
    Connection& connection_;
    libdecor* context_ = nullptr;
};

class Toplevel {
public:
    // The compositor's frame where it draws one, else libdecor's.
    static std::unique_ptr<Toplevel> Create(Connection& connection, FrameLibrary& frames,
                                            ToplevelEvents events);
    virtual ~Toplevel();
    Toplevel(const Toplevel&) = delete;
    Toplevel& operator=(const Toplevel&) = delete;

    wl_surface* Surface() const { return surface_; }
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetAppId(const std::string& id) = 0;
    // A dialog's owner: the compositor keeps it above the parent.
    virtual void SetParent(Toplevel* parent) = 0;
    // The size never changes (a dialog's): min and max both, and no resize,
    // maximise or full screen offered on our own frame.
    virtual void SetFixedSize(int width, int height) = 0;
    // The first commit, with no buffer; the compositor answers with the
    // first configure. Again after Unmap.
    virtual void Map(int width, int height) = 0;
    // Takes the window off the screen (a null buffer).
    void Unmap();
    bool Mapped() const { return mapped_; }
    // A configure has come since Map: a buffer may be attached.
    bool Configured() const { return configured_; }
    // Our own size for the content while the compositor leaves it to us.
    virtual void Resize(int width, int height) = 0;
    // Commits the surface's state as it is (the last buffer stays).
    void Commit();
    // Attaches `buffer`, damages the rectangle (buffer coordinates) and commits.
    void Show(ShmBuffer& buffer, int x, int y, int width, int height);
    // Zero where the compositor draws the frame.
    virtual FrameWidths Frame() const = 0;
    // Whether the compositor draws the frame.
    virtual bool ServerFrame() const = 0;

protected:
    Toplevel(Connection& connection, ToplevelEvents events);
    void Configured(int width, int height, const ToplevelState& state);

    Connection& connection_;
    ToplevelEvents events_;
    wl_surface* surface_ = nullptr;
    bool mapped_ = false;
    bool configured_ = false;
};

}  // namespace win32::wayland
