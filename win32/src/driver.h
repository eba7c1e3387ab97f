// The one internal interface between the window side's Win32 semantics
// (windows.cpp, paint.cpp, message_queue.cpp, window_objects.cpp,
// message_box.cpp, pixel_memory.cpp) and the display they are shown on. The
// semantic side keeps every Win32 rule: classes and handles, message order,
// update regions, DCs. A driver only carries out requests on its display and
// tells what the display did through the report calls of driver_reports.h;
// it writes no field of a Wnd.
//
// Each driver is a build target of its own (src/x11/, src/wayland/) and
// enters the program's list of drivers with a DriverEntry: linked in
// (driver_list.cpp, the test programs) or as a module of its own that the
// shipped program loads once it is chosen (driver_modules.cpp).
// Which one runs is chosen when a display is first needed (OpenDriver); until
// then, and when none can be opened, the null driver stands in, with the
// reason there is no display.
#pragma once

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

struct Wnd;
struct Bitmap;
class ClientRegion;
class PixelBlockLender;  // pixel_memory.h

// What a driver keeps about one window (its native window, say). The driver
// makes it in Create; the window record holds it until the window is gone.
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
    // lies inside the source. False, with the last error set, when the
    // picture could not be sent (BitBlt then fails).
    virtual bool Put(const Bitmap& source, int sx, int sy, int x, int y, int cx, int cy) = 0;
};

// MessageBox's dialog on the display, open while the object lives. The
// modal loop is MessageBox's own (message_box.cpp).
class MessageDialog {
public:
    virtual ~MessageDialog() = default;
    // The user has closed it.
    virtual bool Done() const = 0;
};

// A new window as its display has made it.
struct CreatedWindow {
    std::unique_ptr<NativeWindow> Native;
    // Client area in screen coordinates, and the frame's widths (left, top,
    // right, bottom) as far as they are known yet; all zero without a frame.
    POINT ClientOrigin{0, 0};
    SIZE ClientSize{0, 0};
    RECT Frame{0, 0, 0, 0};
};

// A new size for a window: its client area, and the outer size (frame
// included) the program asked for, kept by a driver that learns the frame
// widths later.
struct WindowSize {
    SIZE Client;
    SIZE Outer;
};

class Driver {
public:
    virtual ~Driver() = default;

    // The name RADARCHART_DRIVER gives it ("x11", "wayland"); "none" for the
    // null driver.
    virtual const char* Name() const = 0;
    // Why there is no display, for the null driver; empty for the others.
    virtual std::string Failure() const { return {}; }
    // The largest client width or height the display takes.
    virtual LONG LargestSize() const = 0;

    // Makes the native window of `window` (class, style, owner and text set)
    // with the outer rectangle `outer`, and says what client geometry and
    // frame the display gives it. `positioned`: the program chose the place.
    virtual CreatedWindow Create(const Wnd& window, const RECT& outer, bool positioned) = 0;
    // The native window is there: the display made it, and nobody has
    // destroyed it since (another client, say).
    virtual bool Exists(const Wnd& window) const = 0;
    virtual void Destroy(Wnd& window) = 0;
    virtual void SetText(Wnd& window) = 0;
    // The window's icons (WM_SETICON, else its class's: icons.h) changed.
    // Create shows the class's icons and cursor itself.
    virtual void SetIcon(const Wnd& window) = 0;
    // Shows the window; when `activate`, it gets the keyboard as Win32 would
    // give it, where nobody else does.
    virtual void Show(Wnd& window, bool activate) = 0;
    // `withdraw`: the manager is told to forget the window as well.
    virtual void Hide(Wnd& window, bool withdraw) = 0;
    // Moves the outer rectangle's top-left corner to `moveTo` and sizes the
    // window to `resizeTo`, each where given.
    virtual void Place(Wnd& window, std::optional<POINT> moveTo,
                       std::optional<WindowSize> resizeTo) = 0;
    virtual void Focus(Wnd& window) = 0;
    virtual std::unique_ptr<WindowCanvas> Canvas(Wnd& window, const ClientRegion& clip) = 0;
    // Shows a dialog with `text` and an OK button over `owner` (or null).
    virtual std::unique_ptr<MessageDialog> OpenMessageDialog(HWND owner, const std::string& caption,
                                                             const std::string& text) = 0;

    // Who reads pixel blocks after a Put has returned (a server reading
    // shared memory), which pixel_memory.cpp must ask before the block is
    // written again; null when every Put is done when it returns.
    virtual PixelBlockLender* PixelLender() = 0;

    // Sends what is held back to the display.
    virtual void Flush() = 0;
    // Reports all that the display has told so far, without waiting.
    virtual void ProcessEvents() = 0;
    // Blocks until the display has news to process, Wake is called, or
    // `timeoutMs` passes (-1: no limit); returns at once if news is already
    // waiting or a wake came since the last wait.
    virtual void Wait(int timeoutMs) = 0;
    // Ends a Wait, or the next one; safe from any thread (PostMessage).
    virtual void Wake() = 0;
};

// A window's side as a display takes it: at least one pixel, and no more
// than `largest` (its driver's LargestSize).
inline LONG ClampSize(int size, LONG largest) {
    return std::clamp<LONG>(size, 1, largest);
}

// One driver built into the program, as driver_list.cpp lists it.
struct DriverEntry {
    // The RADARCHART_DRIVER value that chooses it.
    const char* Name;
    // The environment names a display of its kind; asks nobody.
    bool (*Present)();
    // What is missing when it is not present, for the message when no driver
    // is (e.g. "DISPLAY is not set").
    const char* Missing;
    // Opens its display: the driver, which lives as long as the process, or
    // null with the reason in `failure`.
    Driver* (*Open)(std::string& failure);
};

// The drivers built in, in the order they are tried by default
// (driver_list.cpp; a test of the semantics links a list of its own).
const std::vector<DriverEntry>& BuiltInDrivers();

// Which driver to open: the one `option` (RADARCHART_DRIVER) names, else the
// first whose display is present. Null, with the message in `refusal`, when
// the option names none built in or no display is present.
const DriverEntry* ChooseDriver(const std::vector<DriverEntry>& builtIn,
                                const std::optional<std::string>& option, std::string& refusal);

// The driver in use: the one opened, else the null driver. Never opens one.
Driver& CurrentDriver();
// The driver chosen, its display opened on first use; the null driver, with
// the reason, when it cannot be opened. Once one is open it stays. A failed
// choice is not made again while the environment it read is the same (the
// failed open has already said why, and trying again would only say it
// again); with another DISPLAY, say, it is made afresh.
Driver& OpenDriver();
// Whether `driver` shows windows (it is not the null driver).
bool HasDisplay(const Driver& driver);

}  // namespace win32
