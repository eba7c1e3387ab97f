// The layer's one connection to the X server: opened the first time a window
// (or a message box) needs it, never closed, and the only place that knows
// which display, visual and atoms are in use.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "x11_visual.h"

namespace win32::x11 {

struct Atoms {
    Atom WmProtocols, WmDeleteWindow, WmState;
    Atom NetWmPing, NetWmName, NetWmIconName, NetWmIcon, Utf8String, NetWmPid;
    Atom NetFrameExtents, NetRequestFrameExtents, NetSupportingWmCheck, NetSupported;
    Atom NetWmWindowType, NetWmWindowTypeNormal, NetWmWindowTypeDialog;
    Atom NetWmState, NetWmStateModal;
    // The states a manager holds a window in, whatever size the program asks.
    Atom NetWmStateMaximizedVert, NetWmStateMaximizedHorz, NetWmStateFullscreen;
    Atom NetWmStateShaded, NetWmStateHidden;
};

class Connection {
public:
    // The open connection, opening it on first use; null when the display
    // cannot be opened or offers no visual to draw on, with the reason in
    // OpenFailure(). A failed open is not tried again while DISPLAY names
    // the same display (Xlib may have said why on stderr, and a second try
    // would only say it again); another DISPLAY is tried afresh.
    static Connection* Get();
    // The connection if it is already open; never opens one.
    static Connection* IfOpen();
    static const std::string& OpenFailure();

    Display* const display;
    const int screen;
    const ::Window root;
    // What the layer's windows are made on (x11_visual.h): the default
    // visual when it is TrueColor, else the one chosen instead.
    Visual* const visual;
    const int depth;
    const Colormap colormap;
    Atoms atoms;
    // MIT-SHM: offered by the server and not switched off by the user
    // (RADARCHART_NO_MITSHM). The server is asked at the first copy that
    // could use it, not when the connection opens: three round trips that a
    // program that never copies a bitmap to a window does not need.
    bool ShmUsable();
    // The server maps memory we pass as a file descriptor (MIT-SHM 1.2, on a
    // local socket); asked with ShmUsable.
    bool ShmTakesFds();
    // Off from now on: the server could not attach our memory.
    void StopUsingShm();
    // Settles the answer as a test or benchmark needs it; defined in the test
    // library only (testing/x11/x11_testing.cpp).
    void SetShmUsable(bool usable);

    // The items of `window`'s `property` if it is of `type` and format 32, at
    // most `longest` of them; none when it is missing or of another kind, or
    // the window is gone (the error trapped).
    std::vector<unsigned long> ReadProperty32(::Window window, Atom property, Atom type,
                                              long longest);
    // Answers a manager's _NET_WM_PING to one of our windows: we are alive.
    void AnswerPing(const XClientMessageEvent& ping);

    // An EWMH window manager runs on the screen now (it may come and go).
    bool WindowManagerRunning();
    // The running manager lists `atom` in _NET_SUPPORTED.
    bool ManagerSupports(Atom atom);
    // The name the running manager gives itself (_NET_WM_NAME of its check
    // window), or "".
    std::string ManagerName();

    // The pixel value of a colour in the window visual.
    unsigned long PixelFor(COLORREF color) const {
        return format_.Pixel(GetRValue(color), GetGValue(color), GetBValue(color));
    }
    const PixelFormat& Format() const { return format_; }

    // A top-level window on the layer's visual, with its colormap and a border
    // pixel (a window whose visual differs from its parent's needs both).
    ::Window CreateTopLevel(int x, int y, unsigned width, unsigned height, unsigned long mask,
                            XSetWindowAttributes& attributes);
    // The visual stores 0x00RRGGBB in 32-bit little-endian pixels, exactly as
    // a 32-bit DIB does, so pixels can be sent without conversion.
    bool PixelsMatchDib() const { return pixelsMatchDib_; }

    // The program's name as it was started, for WM_CLASS and the layer's messages.
    static std::string ProgramName();

private:
    Connection(Display* display, const XVisualInfo& visual, const PixelFormat& format);
    const PixelFormat format_;
    bool pixelsMatchDib_ = false;
    enum class Shm { NotAsked, Usable, Unusable } shm_ = Shm::NotAsked;
    bool shmTakesFds_ = false;
};

// Another client destroyed a window of ours; `serial` is its DestroyNotify's,
// read just now. The errors of our requests made in between that a missing
// window or GC explains are not reported.
void NoteDestroyedByOthers(Display* display, unsigned long serial);
// Reports the errors held back so far that no such destruction explains.
void ReportHeldErrors();

// Collects the X errors that the requests made during its life cause, instead
// of reporting them: for requests that may fail for reasons outside our
// control (a window gone at the server, a segment the server cannot attach).
// It waits for the server only while a request of ours is still unanswered:
// after a reply (XGetWindowProperty, XTranslateCoordinates) every error of the
// requests before it has been read, and the round trip of XSync is saved.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to answer the trapped requests; true if any failed.
    bool Failed();

private:
    Display* display_;
    ErrorTrap* outer_;
    unsigned long firstSerial_;
    bool failed_ = false;
    friend int ReportError(Display*, XErrorEvent*);
};

}  // namespace win32::x11
