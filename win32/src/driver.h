// The one internal interface between the window side's Win32 semantics
// (windows.cpp, paint.cpp, message_queue.cpp, window_objects.cpp) and the
// display they are shown on. The semantic side keeps every Win32 rule:
// classes and handles, message order, update regions, DCs. A driver only
// carries out requests on its display and reports back what the display did,
// through the calls of window_objects.h (new geometry, exposures, focus) and
// QueueInput. One implementation per platform (x11_driver.cpp over Xlib);
// tests of the semantics may link a double of their own instead.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace win32 {

struct Wnd;
struct Bitmap;
class ClientRegion;

// What a driver keeps about one window (its native window, say).
class NativeWindow {
public:
    virtual ~NativeWindow() = default;
};

// Drawing on the client area of one window, limited to a clip.
class WindowCanvas {
public:
    virtual ~WindowCanvas() = default;
    virtual void Fill(const RECT& rect, COLORREF color) = 0;
    // Puts cx x cy pixels of `source`, from (sx, sy), at (x, y); the rectangle
    // lies inside the source.
    virtual void Put(const Bitmap& source, int sx, int sy, int x, int y, int cx, int cy) = 0;
};

// MessageBox's dialog on the display, open while the object lives. The
// modal loop is MessageBox's own (message_box.cpp).
class MessageDialog {
public:
    virtual ~MessageDialog() = default;
    // The user has closed it.
    virtual bool Done() const = 0;
};

class Driver {
public:
    // The driver, its display opened on first use; null when there is none,
    // with the reason in OpenFailure(). Defined by the platform's driver.
    static Driver* Get();
    // The driver if its display is already open; never opens one.
    static Driver* IfOpen();
    static std::string OpenFailure();

    virtual ~Driver() = default;

    // Makes the native window of `window` (class, style, owner and text set)
    // with the outer rectangle `outer`, and sets the window's client geometry
    // and frame as the display gives them. `positioned`: the program chose the
    // place.
    virtual void Create(Wnd& window, const RECT& outer, bool positioned) = 0;
    // The native window is gone (destroyed by another client, say).
    virtual bool Exists(const Wnd& window) const = 0;
    virtual void Destroy(Wnd& window) = 0;
    virtual void SetText(Wnd& window) = 0;
    // The window's icons (WM_SETICON, else its class's: icons.h) changed.
    // Create shows the class's icons and cursor itself.
    virtual void SetIcon(Wnd& window) = 0;
    // Shows the window; when `activate`, it gets the keyboard as Win32 would
    // give it, where nobody else does.
    virtual void Show(Wnd& window, bool activate) = 0;
    // `withdraw`: the manager is told to forget the window as well.
    virtual void Hide(Wnd& window, bool withdraw) = 0;
    // Moves (to the outer origin) and sizes (the client) the native window.
    virtual void Place(Wnd& window, POINT outerOrigin, SIZE client, bool move, bool size,
                       SIZE outerSize) = 0;
    virtual void Focus(Wnd& window) = 0;
    virtual std::unique_ptr<WindowCanvas> Canvas(Wnd& window, const ClientRegion& clip) = 0;
    // Shows a dialog with `text` and an OK button over `owner` (or null).
    virtual std::unique_ptr<MessageDialog> OpenMessageDialog(HWND owner, const std::string& caption,
                                                             const std::string& text) = 0;

    // Sends what is held back to the display.
    virtual void Flush() = 0;
    // Reports all that the display has told so far, without waiting.
    virtual void ProcessEvents() = 0;
    // Something from the display is waiting to be processed.
    virtual bool EventsWaiting() = 0;
    // A descriptor that becomes readable when the display has news, or -1.
    virtual int WaitDescriptor() = 0;
};

}  // namespace win32
