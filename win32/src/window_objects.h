// The window side's object model: window classes, windows and their handles.
// An HWND is a number that names a Wnd (the window record, as Wine calls it) in a table, so a stale
// or made-up handle is refused (ERROR_INVALID_WINDOW_HANDLE) instead of dereferenced, and a window
// stays alive while a call into its window procedure runs.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "client_region.h"
#include "driver.h"

namespace win32 {

struct WindowClass {
    std::string Name;
    ATOM Atom = 0;
    UINT Style = 0;
    WNDPROC Proc = nullptr;
    HINSTANCE Instance = nullptr;
    HBRUSH Background = nullptr;
    HICON Icon = nullptr;
    // hIconSm, or one the layer made from Icon when the class gave none.
    HICON SmallIcon = nullptr;
    HCURSOR Cursor = nullptr;
    int Windows = 0;  // windows of this class that exist
};

struct Wnd {
    explicit Wnd(HWND handle) : Handle(handle) {}
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    const HWND Handle;
    std::shared_ptr<WindowClass> Class;
    WNDPROC Proc = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    HWND Owner = nullptr;
    HINSTANCE Instance = nullptr;
    LONG_PTR UserData = 0;
    std::string Text;
    // WM_SETICON's; null: the class's. A big icon set without a small one
    // gets a small one made from it (SmallIcon2, the layer's own).
    HICON BigIcon = nullptr;
    HICON SmallIcon = nullptr;
    HICON SmallIcon2 = nullptr;
    bool Enabled = true;
    bool Destroying = false;

    // The driver's record of the window on its display, as its Create made it.
    std::unique_ptr<NativeWindow> Native;
    // The display has shown the window since it was last shown (its first
    // exposure came). Set by the driver's reports (driver_reports.cpp), as
    // are the geometry and the frame below.
    bool Exposed = false;

    // Geometry in screen coordinates. Frame holds the manager's decoration
    // widths (left, top, right, bottom); all zero without a manager.
    POINT ClientOrigin{0, 0};
    SIZE ClientSize{0, 0};
    RECT Frame{0, 0, 0, 0};
    // What WM_MOVE and WM_SIZE last told the window procedure.
    POINT ReportedOrigin{0, 0};
    SIZE ReportedSize{-1, -1};

    // The update region, in client coordinates, and whether it needs erasing.
    ClientRegion Update;
    bool EraseNeeded = false;

    RECT OuterRect() const {
        return RECT{ClientOrigin.x - Frame.left, ClientOrigin.y - Frame.top,
                    ClientOrigin.x + ClientSize.cx + Frame.right,
                    ClientOrigin.y + ClientSize.cy + Frame.bottom};
    }
    RECT ClientRect() const { return RECT{0, 0, ClientSize.cx, ClientSize.cy}; }
    bool HasUpdate() const { return !Update.Empty(); }
    // WM_PAINT is due once the server has shown the window (its first
    // exposure): drawing before that would be lost, and what the update
    // region gathers meanwhile is painted in one go.
    bool PaintDue() const { return Exposed && HasUpdate(); }
};

using WindowPtr = std::shared_ptr<Wnd>;

// Window classes, by name without regard to case, or by atom.
std::shared_ptr<WindowClass> FindClass(LPCSTR nameOrAtom);
bool AddClass(std::shared_ptr<WindowClass> windowClass);
bool RemoveClass(LPCSTR nameOrAtom);

// The window table. FindWindow sets ERROR_INVALID_WINDOW_HANDLE on a miss.
WindowPtr NewWindow();
void RemoveWindow(HWND handle);
WindowPtr FindWindow(HWND handle);
WindowPtr FindWindowQuietly(HWND handle);
std::vector<WindowPtr> AllWindows();  // in creation order
bool AnyWindowPaintDue();

// Calls the window procedure, keeping the window alive during the call.
LRESULT Send(const WindowPtr& window, UINT message, WPARAM wParam, LPARAM lParam);

// Adds a client rectangle (null: all of it) to the update region.
void AddToUpdate(Wnd& window, const RECT* rect, bool erase);
// Takes new client geometry (from the program or the server): clips the
// update region, honours CS_HREDRAW/CS_VREDRAW, and sends WM_MOVE/WM_SIZE
// for what changed.
void SetClientGeometry(const WindowPtr& window, POINT origin, SIZE size);

// The exit code of a process whose program returned `code`: 1 once a window
// was destroyed by another program (report::Destroyed), whatever the program
// made of it.
int ProcessExitCode(int code);

// Focus and activation, kept in the layer and fed from the driver's focus
// reports (driver_reports.h).
void SetActiveAndFocus(HWND handle);
void ClearActiveAndFocus(HWND handle);
HWND FocusedWindow();

}  // namespace win32
