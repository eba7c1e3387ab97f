// The Wayland driver: each window of the layer is an xdg_toplevel whose
// client area is one wl_surface, painted by the client alone.
//
// Geometry is Win32's as far as Wayland lets a client know it. Wayland gives
// no position: the window keeps the one the program gave it, in Win32's
// terms, and the compositor places it where it likes. The frame is libdecor's
// where the compositor draws none (its widths are then the frame's), and the
// compositor's own through xdg-decoration otherwise (its widths are unknown
// to clients: the client area is the outer size asked for). Whatever size a
// configure gives is final.
//
// A paint draws into a wl_shm buffer the compositor does not hold (the
// window's back buffer) and Flush commits it with its damage, so the
// compositor never shows a half-drawn picture. No buffer scale is set: on an
// output scaled above 1 the compositor scales the window, which keeps its
// size in the program's pixels.
#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ansi_text.h"
#include "client_region.h"
#include "display_environment.h"
#include "driver.h"
#include "driver_reports.h"
#include "gdi_objects.h"
#include "wake_signal.h"
#include "wayland_buffers.h"
#include "wayland_connection.h"
#include "wayland_dialog_picture.h"
#include "wayland_input.h"
#include "wayland_toplevel.h"
#include "window_objects.h"

namespace win32::wayland {
namespace {

// The desktop entry's name: docks match the window to its entry by it.
constexpr const char* kAppId = "radarchart";
// A side of more would make a buffer past what wl_shm pools (int32 bytes) and
// compositors' renderers take.
constexpr LONG kLargestSize = 16384;
constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t PixelOf(COLORREF color) {
    return kOpaque | uint32_t(GetRValue(color)) << 16 | uint32_t(GetGValue(color)) << 8 |
           GetBValue(color);
}

// Copies n pixels, their padding byte set (compositors and their screenshots
// may take it for alpha). Four at a time: the plain loop is not vectorised
// at -O2, and it was a sixth of a paint's CPU time.
void CopyOpaque(uint32_t* to, const uint32_t* from, LONG n) {
    typedef uint32_t Four __attribute__((vector_size(16)));
    const Four opaque = {kOpaque, kOpaque, kOpaque, kOpaque};
    LONG i = 0;
    for (; i + 4 <= n; i += 4) {
        Four v;
        std::memcpy(&v, from + i, sizeof v);
        v |= opaque;
        std::memcpy(to + i, &v, sizeof v);
    }
    for (; i < n; ++i) to[i] = from[i] | kOpaque;
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT Intersection(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

void AddTo(RECT& sum, const RECT& r) {
    if (Empty(r)) return;
    if (Empty(sum)) {
        sum = r;
        return;
    }
    sum = RECT{std::min(sum.left, r.left), std::min(sum.top, r.top), std::max(sum.right, r.right),
               std::max(sum.bottom, r.bottom)};
}

class WaylandDriver;

class WaylandWindow final : public NativeWindow {
public:
    WaylandWindow(HWND handle, std::vector<WaylandWindow*>& all) : Handle(handle), all_(all) {
        all_.push_back(this);
    }
    // The window record may let its native window go without Destroy.
    ~WaylandWindow() override { Forget(); }
    void Forget() { all_.erase(std::remove(all_.begin(), all_.end(), this), all_.end()); }

    const HWND Handle;
    std::unique_ptr<Toplevel> Top;
    std::unique_ptr<BufferPool> Pool;
    POINT OuterOrigin{0, 0};  // the program's: Wayland tells none
    SIZE Client{0, 0};
    RECT Frame{0, 0, 0, 0};
    ToplevelState State;
    // The client size before the compositor fixed it (maximised, full
    // screen, tiled): given back when it leaves the size to us again.
    SIZE Floating{0, 0};
    bool Shown = false;  // shown by the program and not hidden since
    bool EverConfigured = false;
    bool Reporting = false;  // Create has returned: reports may go out
    // Reports held for the next ProcessEvents: a request's own effects come
    // through the message loop, as the display's do on X.
    bool ReportMapped = false, ReportGeometry = false, ReportExposed = false;
    bool ReportUnmapped = false;
    // The picture being drawn, not yet committed, and what of it is new.
    ShmBuffer* Back = nullptr;
    RECT Damage{0, 0, 0, 0};
    // The last committed picture (the compositor may still hold it).
    ShmBuffer* Front = nullptr;
    // A configure was acknowledged: the compositor waits for the commit
    // that applies it (sway shows the window only then) even where nothing
    // is to be drawn again.
    bool CommitDue = false;

    bool Pending() const {
        return ReportMapped || ReportGeometry || ReportExposed || ReportUnmapped;
    }
    POINT ClientOrigin() const {
        return POINT{OuterOrigin.x + Frame.left, OuterOrigin.y + Frame.top};
    }
    // The pictures of the old size are of no more use.
    void DropPictures() {
        Back = nullptr;
        Front = nullptr;
        Damage = RECT{0, 0, 0, 0};
    }

private:
    std::vector<WaylandWindow*>& all_;
};

WaylandWindow& StateOf(Wnd& window) {
    return static_cast<WaylandWindow&>(*window.Native);
}

class WaylandDialog;

class WaylandDriver final : public Driver {
public:
    explicit WaylandDriver(std::unique_ptr<Connection> link)
        : link_(std::move(link)), frames_(*link_) {
        InputEvents events;
        events.Key = [this](const KeyEvent& e) { OnKey(e); };
        events.Focus = [this](wl_surface* s, bool in) { OnFocus(s, in); };
        events.Button = [this](wl_surface* s, int x, int y, uint32_t b, bool down) {
            OnButton(s, x, y, b, down);
        };
        events.Ours = [this](wl_surface* s) { return FindSurface(s) || FindDialog(s); };
        input_ = std::make_unique<Input>(link_->Seat(), link_->Compositor(), link_->Shm(), events);
    }

    const char* Name() const override { return "wayland"; }
    LONG LargestSize() const override { return kLargestSize; }

    CreatedWindow Create(const Wnd& window, const RECT& outer, bool) override {
        auto state = std::make_unique<WaylandWindow>(window.Handle, windows_);
        WaylandWindow* w = state.get();
        w->OuterOrigin = POINT{outer.left, outer.top};
        const SIZE asked{std::clamp<LONG>(outer.right - outer.left, 1, kLargestSize),
                         std::clamp<LONG>(outer.bottom - outer.top, 1, kLargestSize)};
        w->Client = asked;
        ToplevelEvents events;
        events.Configure = [this, w, asked](int width, int height, const ToplevelState& s) {
            OnConfigure(*w, width, height, s, asked);
        };
        events.Close = [w] {
            if (w->Reporting) report::CloseAsked(w->Handle);
        };
        w->Top = Toplevel::Create(*link_, frames_, events);
        w->Pool = std::make_unique<BufferPool>(*link_);
        w->Top->SetTitle(Utf8FromAnsi(window.Text));
        w->Top->SetAppId(kAppId);
        if (WaylandWindow* owner = Find(window.Owner)) w->Top->SetParent(owner->Top.get());
        // The first commit, with no buffer, shows nothing: it asks for the
        // first configure, which tells the frame and the compositor's size.
        w->Top->Map(asked.cx, asked.cy);
        Pump([&] { return w->Top->Configured(); });
        w->Reporting = true;
        w->ReportGeometry = w->ReportExposed = false;  // Create returns them
        CreatedWindow created;
        created.ClientOrigin = w->ClientOrigin();
        created.ClientSize = w->Client;
        created.Frame = w->Frame;
        created.Native = std::move(state);
        return created;
    }

    bool Exists(const Wnd& window) const override {
        return window.Native != nullptr &&
               static_cast<const WaylandWindow&>(*window.Native).Top != nullptr;
    }

    void Destroy(Wnd& window) override {
        if (!Exists(window)) return;
        WaylandWindow& w = StateOf(window);
        w.Forget();
        w.DropPictures();
        w.Pool.reset();
        w.Top.reset();
        link_->Flush();
    }

    void SetText(Wnd& window) override {
        if (Exists(window)) StateOf(window).Top->SetTitle(Utf8FromAnsi(window.Text));
    }

    // Debian's wayland-protocols has no protocol for a toplevel's icon: the
    // compositor and docks take it from the desktop entry the app_id names.
    void SetIcon(const Wnd&) override {}

    void Show(Wnd& window, bool) override {
        // Wayland has no way for a client to take the keyboard: the
        // compositor gives it, and says so with the keyboard's enter.
        if (!Exists(window)) return;
        WaylandWindow& w = StateOf(window);
        if (w.Shown) return;
        w.Shown = true;
        if (!w.Top->Mapped()) {
            w.Top->Map(w.Client.cx, w.Client.cy);  // the configure reports the rest
            return;
        }
        if (w.Top->Configured()) w.ReportMapped = w.ReportExposed = true;
    }

    void Hide(Wnd& window, bool) override {
        if (!Exists(window)) return;
        WaylandWindow& w = StateOf(window);
        if (!w.Shown) return;
        w.Shown = false;
        w.Top->Unmap();
        w.DropPictures();
        w.ReportUnmapped = true;
        w.ReportMapped = w.ReportExposed = false;
        link_->Flush();
    }

    void Place(Wnd& window, std::optional<POINT> moveTo,
               std::optional<WindowSize> resizeTo) override {
        if (!Exists(window)) return;
        WaylandWindow& w = StateOf(window);
        if (moveTo) w.OuterOrigin = *moveTo;
        if (resizeTo) {
            // Where the compositor fixes the size, its size stands: the
            // report below corrects the program's.
            if (!w.State.SizeFixed()) {
                const SIZE client{std::clamp<LONG>(resizeTo->Client.cx, 1, kLargestSize),
                                  std::clamp<LONG>(resizeTo->Client.cy, 1, kLargestSize)};
                if (client.cx != w.Client.cx || client.cy != w.Client.cy) {
                    w.Client = client;
                    w.Top->Resize(client.cx, client.cy);
                    w.DropPictures();
                    w.ReportExposed = w.Shown;
                }
            }
        }
        w.ReportGeometry = true;
    }

    void Focus(Wnd&) override {}

    std::unique_ptr<WindowCanvas> Canvas(Wnd& window, const ClientRegion& clip) override;
    std::unique_ptr<MessageDialog> OpenMessageDialog(HWND owner, const std::string& caption,
                                                     const std::string& text) override;

    // Every Put has copied its pixels when it returns.
    PixelBlockLender* PixelLender() override { return nullptr; }

    void Flush() override {
        for (WaylandWindow* w : windows_) Commit(*w);
        if (!link_->Flush()) Lost();
    }

    void ProcessEvents() override {
        if (!link_->Dispatch(0)) Lost();
        DeliverReports();
    }

    void Wait(int timeoutMs) override {
        for (WaylandWindow* w : windows_)
            if (w->Pending()) return;
        Flush();
        if (!link_->WaitWith([&](int fd) { return wake_.WaitWith(fd, timeoutMs); })) Lost();
    }

    void Wake() override { wake_.Wake(); }

    // --- for the canvas and the dialog ------------------------------------

    // The window's back buffer, made current with the last picture unless
    // the coming drawing covers all of it. Null when no buffer can be had.
    ShmBuffer* BackBuffer(WaylandWindow& w, bool coversAll) {
        if (w.Back) return w.Back;
        ShmBuffer* b = w.Pool->Acquire(w.Client.cx, w.Client.cy);
        if (!b) return nullptr;
        if (!coversAll && w.Front && w.Front != b && w.Front->Width() == b->Width() &&
            w.Front->Height() == b->Height())
            std::memcpy(b->Row(0), w.Front->Row(0), size_t(b->Stride()) * b->Height());
        w.Back = b;
        return b;
    }

    Connection& Link() { return *link_; }
    FrameLibrary& Frames() { return frames_; }
    Toplevel* ToplevelOf(HWND handle) {
        WaylandWindow* w = Find(handle);
        return w ? w->Top.get() : nullptr;
    }
    void AddDialog(WaylandDialog* d) { dialogs_.push_back(d); }
    void RemoveDialog(WaylandDialog* d) {
        dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), d), dialogs_.end());
    }
    template <typename Cond>
    void Pump(Cond done) {
        // The compositor answers a first commit at once; a silent one must
        // not hang the program.
        for (int i = 0; i < 500 && !done(); ++i)
            if (!link_->Dispatch(10)) Lost();
    }
    [[noreturn]] void Lost() { report::ConnectionLost(link_->LostReason()); }

private:
    WaylandWindow* Find(HWND handle) {
        for (WaylandWindow* w : windows_)
            if (w->Handle == handle) return w;
        return nullptr;
    }
    WaylandWindow* FindSurface(wl_surface* s) {
        for (WaylandWindow* w : windows_)
            if (w->Top && w->Top->Surface() == s) return w;
        return nullptr;
    }
    WaylandDialog* FindDialog(wl_surface* s);

    void OnConfigure(WaylandWindow& w, int width, int height, const ToplevelState& state,
                     SIZE asked) {
        const bool first = !w.EverConfigured;
        w.EverConfigured = true;
        const FrameWidths f = w.Top->Frame();
        const RECT frame{f.Left, f.Top, f.Right, f.Bottom};
        SIZE client = w.Client;
        if (first) {
            // The program asked for an outer size: our own frame comes out of it.
            client = SIZE{std::max<LONG>(1, asked.cx - frame.left - frame.right),
                          std::max<LONG>(1, asked.cy - frame.top - frame.bottom)};
        }
        if (!w.State.SizeFixed() && state.SizeFixed()) w.Floating = client;
        // Back from a fixed size with none given (weston's 0 x 0 when
        // unmaximised): the size it had before, as a window manager restores.
        if (w.State.SizeFixed() && !state.SizeFixed() && width <= 0 && height <= 0 &&
            w.Floating.cx > 0)
            client = w.Floating;
        if (width > 0) client.cx = std::min<LONG>(width, kLargestSize);
        if (height > 0) client.cy = std::min<LONG>(height, kLargestSize);
        const bool resized = client.cx != w.Client.cx || client.cy != w.Client.cy;
        const bool framed = std::memcmp(&frame, &w.Frame, sizeof frame) != 0;
        w.State = state;
        w.Frame = frame;
        if (resized) {
            w.Client = client;
            w.DropPictures();
        }
        // Our own size goes to the frame too (libdecor sizes its title bar by it).
        w.Top->Resize(w.Client.cx, w.Client.cy);
        w.CommitDue = true;
        if (!w.Reporting) return;
        if (resized || framed) w.ReportGeometry = true;
        if (w.Shown) {
            // The first configure after Show (again after a Hide) maps it.
            if (!w.Front && !w.Back) w.ReportMapped = true;
            if (resized || !w.Front) w.ReportExposed = true;
        }
    }

    void DeliverReports() {
        // Copied: a report may destroy windows (WM_SIZE, WM_PAINT's callers).
        const std::vector<WaylandWindow*> now = windows_;
        for (WaylandWindow* w : now) {
            if (std::find(windows_.begin(), windows_.end(), w) == windows_.end()) continue;
            const HWND h = w->Handle;
            const bool unmapped = w->ReportUnmapped, geometry = w->ReportGeometry,
                       mapped = w->ReportMapped, exposed = w->ReportExposed;
            w->ReportUnmapped = w->ReportGeometry = w->ReportMapped = w->ReportExposed = false;
            const RECT frame = w->Frame;
            const POINT origin = w->ClientOrigin();
            const SIZE client = w->Client;
            if (unmapped) report::Unmapped(h);
            if (geometry) {
                report::Frame(h, frame);
                report::Geometry(h, origin, client);
            }
            if (mapped) report::Mapped(h);
            if (exposed) report::Exposed(h, RECT{0, 0, client.cx, client.cy});
        }
    }

    void Commit(WaylandWindow& w) {
        if (!w.Shown || !w.Top->Configured()) return;
        if (!w.Back || Empty(w.Damage)) {
            if (w.CommitDue && w.Front) {
                w.Top->Commit();
                w.CommitDue = false;
            }
            return;
        }
        w.CommitDue = false;
        w.Top->Show(*w.Back, w.Damage.left, w.Damage.top, w.Damage.right - w.Damage.left,
                    w.Damage.bottom - w.Damage.top);
        w.Front = w.Back;
        w.Back = nullptr;
        w.Damage = RECT{0, 0, 0, 0};
    }

    void OnKey(const KeyEvent& e);
    void OnFocus(wl_surface* s, bool in) {
        WaylandWindow* w = FindSurface(s);
        if (!w) return;
        if (in)
            report::FocusGained(w->Handle);
        else
            report::FocusLost(w->Handle);
    }
    void OnButton(wl_surface* s, int x, int y, uint32_t button, bool down);

    std::unique_ptr<Connection> link_;
    FrameLibrary frames_;
    std::unique_ptr<Input> input_;
    WakeSignal wake_;
    std::vector<WaylandWindow*> windows_;
    std::vector<WaylandDialog*> dialogs_;
};

// --- painting ------------------------------------------------------------------

class WaylandCanvas final : public WindowCanvas {
public:
    WaylandCanvas(WaylandDriver& driver, WaylandWindow& window, const ClientRegion& clip)
        : driver_(driver), window_(window) {
        const RECT client{0, 0, window.Client.cx, window.Client.cy};
        for (const RECT& r : clip.Rects()) {
            const RECT in = Intersection(r, client);
            if (!Empty(in)) rects_.push_back(in);
            if (in.left == 0 && in.top == 0 && in.right == client.right &&
                in.bottom == client.bottom)
                coversAll_ = true;
        }
    }

    void Fill(const RECT& rect, COLORREF color) override {
        const uint32_t pixel = PixelOf(color);
        for (const RECT& clip : rects_) {
            const RECT r = Intersection(rect, clip);
            if (Empty(r)) continue;
            ShmBuffer* b = Buffer();
            if (!b) return;
            for (LONG y = r.top; y < r.bottom; ++y)
                std::fill(b->Row(y) + r.left, b->Row(y) + r.right, pixel);
            AddTo(window_.Damage, r);
        }
    }

    bool Put(const Bitmap& source, int sx, int sy, int x, int y, int cx, int cy) override {
        const RECT target{x, y, x + cx, y + cy};
        for (const RECT& clip : rects_) {
            const RECT r = Intersection(target, clip);
            if (Empty(r)) continue;
            ShmBuffer* b = Buffer();
            if (!b) {
                // No shm buffer of the window's size could be had.
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return false;
            }
            for (LONG row = r.top; row < r.bottom; ++row) {
                const uint32_t* from = source.Row(sy + (row - y)) + sx + (r.left - x);
                CopyOpaque(b->Row(row) + r.left, from, r.right - r.left);
            }
            AddTo(window_.Damage, r);
        }
        return true;
    }

private:
    ShmBuffer* Buffer() {
        // The window may have changed size since the canvas was made: the
        // clip is then the old one, cut to the buffer.
        ShmBuffer* b = driver_.BackBuffer(window_, coversAll_);
        if (b && (b->Width() != window_.Client.cx || b->Height() != window_.Client.cy))
            return nullptr;
        if (b) {
            const RECT now{0, 0, b->Width(), b->Height()};
            for (RECT& r : rects_) r = Intersection(r, now);
        }
        return b;
    }

    WaylandDriver& driver_;
    WaylandWindow& window_;
    std::vector<RECT> rects_;
    bool coversAll_ = false;
};

std::unique_ptr<WindowCanvas> WaylandDriver::Canvas(Wnd& window, const ClientRegion& clip) {
    return std::make_unique<WaylandCanvas>(*this, StateOf(window), clip);
}

// --- MessageBox ----------------------------------------------------------------

// The dialog: a toplevel of its own over its owner, drawn whole each time.
// Return, Escape, Space, a click on OK and the close button end it.
class WaylandDialog final : public MessageDialog {
public:
    WaylandDialog(WaylandDriver& driver, HWND owner, const std::string& caption,
                  std::unique_ptr<DialogPicture> picture)
        : driver_(driver), picture_(std::move(picture)), pool_(driver.Link()) {
        width_ = picture_->Width();
        height_ = picture_->Height();
        ToplevelEvents events;
        events.Configure = [this](int width, int height, const ToplevelState&) {
            if (width > 0) width_ = width;
            if (height > 0) height_ = height;
            Draw();
        };
        events.Close = [this] { done_ = true; };
        top_ = Toplevel::Create(driver.Link(), driver.Frames(), events);
        top_->SetTitle(Utf8FromAnsi(caption));
        top_->SetAppId(kAppId);
        top_->SetFixedSize(width_, height_);
        if (Toplevel* parent = driver.ToplevelOf(owner)) top_->SetParent(parent);
        driver_.AddDialog(this);
        top_->Map(width_, height_);
        driver_.Pump([&] { return top_->Configured(); });
        driver_.Link().Flush();
    }
    ~WaylandDialog() override {
        driver_.RemoveDialog(this);
        top_.reset();
        driver_.Link().Flush();
    }

    bool Done() const override { return done_; }
    wl_surface* Surface() const { return top_->Surface(); }

    void Key(const KeyEvent& e) {
        if (e.Pressed && (e.Sym == XKB_KEY_Return || e.Sym == XKB_KEY_KP_Enter ||
                          e.Sym == XKB_KEY_Escape || e.Sym == XKB_KEY_space))
            done_ = true;
    }
    void Button(int x, int y, uint32_t button, bool down) {
        const bool on = button == BTN_LEFT && picture_->OnButton(x, y, width_, height_);
        if (down) {
            pressed_ = on;
        } else {
            if (pressed_ && on) done_ = true;
            pressed_ = false;
        }
        Draw();
    }

private:
    void Draw() {
        if (!top_ || !top_->Configured()) return;
        ShmBuffer* b = pool_.Acquire(width_, height_);
        if (!b) return;
        picture_->Draw(b->Row(0), width_, height_, b->Stride(), pressed_);
        top_->Show(*b, 0, 0, width_, height_);
    }

    WaylandDriver& driver_;
    std::unique_ptr<DialogPicture> picture_;
    BufferPool pool_;
    std::unique_ptr<Toplevel> top_;
    int width_ = 0, height_ = 0;
    bool done_ = false, pressed_ = false;
};

// Without Cairo there is no way to show the text: the box is then done at
// once, and the text is on stderr (MessageBox writes it there first).
class ShownElsewhere final : public MessageDialog {
public:
    bool Done() const override { return true; }
};

std::unique_ptr<MessageDialog> WaylandDriver::OpenMessageDialog(HWND owner,
                                                                const std::string& caption,
                                                                const std::string& text) {
    std::unique_ptr<DialogPicture> picture = DialogPicture::Make(text);
    if (!picture) return std::make_unique<ShownElsewhere>();
    return std::make_unique<WaylandDialog>(*this, owner, caption, std::move(picture));
}

WaylandDialog* WaylandDriver::FindDialog(wl_surface* s) {
    for (WaylandDialog* d : dialogs_)
        if (d->Surface() == s) return d;
    return nullptr;
}

// --- input -----------------------------------------------------------------------

// The keys something acts on, in Win32's terms (driver_reports.h).
WPARAM VirtualKeyOf(xkb_keysym_t sym) {
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return 'A' + (sym - XKB_KEY_a);
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return 'A' + (sym - XKB_KEY_A);
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) return 0x70 + (sym - XKB_KEY_F1);  // VK_F1..
    if (sym == XKB_KEY_Alt_L || sym == XKB_KEY_Alt_R || sym == XKB_KEY_Meta_L ||
        sym == XKB_KEY_Meta_R)
        return VK_MENU;
    return 0;
}

void WaylandDriver::OnKey(const KeyEvent& e) {
    if (WaylandDialog* d = FindDialog(e.Surface)) {
        d->Key(e);
        return;
    }
    WaylandWindow* w = FindSurface(e.Surface);
    if (!w) return;
    report::Key key;
    key.VirtualKey = VirtualKeyOf(e.Sym);
    key.ScanCode = e.Code;
    key.Down = e.Pressed;
    key.AltHeld = e.Alt;
    key.Time = e.Time;
    report::KeyInput(w->Handle, key);
}

void WaylandDriver::OnButton(wl_surface* s, int x, int y, uint32_t button, bool down) {
    if (WaylandDialog* d = FindDialog(s)) d->Button(x, y, button, down);
}

Driver* Open(std::string& failure) {
    std::unique_ptr<Connection> link = Connection::Open(failure);
    if (!link) return nullptr;
    return new WaylandDriver(std::move(link));  // lives as long as the process
}

}  // namespace

// Listed in driver_list.cpp.
extern const DriverEntry kDriverEntry;
const DriverEntry kDriverEntry{"wayland", EnvironmentNamesWaylandDisplay,
                               "WAYLAND_DISPLAY is not set", Open};

}  // namespace win32::wayland
