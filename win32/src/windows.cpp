// Window classes and top-level windows over X11: creation and destruction
// with Win32's message sequence, showing, geometry, text, window data,
// focus, and DefWindowProc.
//
// Geometry is Win32's: GetWindowRect and SetWindowPos speak of the outer
// rectangle, frame included. Under an EWMH window manager the frame widths
// come from _NET_FRAME_EXTENTS (asked for before the window is mapped), under
// one that publishes none from the window tree (its frame window), and
// the size hints carry NorthWest gravity with a user-given position, so the
// manager puts the frame's top-left corner where the program asked. Without a
// manager there is no frame and the X window is the outer rectangle.
#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "message_queue.h"
#include "window_objects.h"
#include "x11_connection.h"

using namespace win32;

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr int kMaxXSize = 32767;  // X11 sizes are 16-bit
// Managers that answer _NET_REQUEST_FRAME_EXTENTS do so at once; one that
// stays silent (fluxbox) or is slow must not hold the first frame back: frame
// widths that come after mapping still resize the client.
constexpr int kFrameExtentsWaitMs = 50;

// The ANSI code page is Windows-1252; X wants UTF-8 (_NET_WM_NAME) and
// Latin-1 (WM_NAME). They differ only in 0x80..0x9F.
const char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

std::string Utf8FromAnsi(const std::string& text) {
    std::string utf8;
    for (unsigned char c : text) {
        const char32_t code = (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c;
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

std::string Latin1FromAnsi(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0) c = '?';
    return text;
}

void SetTextProperty(x11::Connection& c, ::Window w, Atom property, Atom type,
                     const std::string& v) {
    XChangeProperty(c.display, w, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(v.data()), static_cast<int>(v.size()));
}

void ApplyText(Wnd& window, const char* text) {
    window.Text = text != nullptr ? text : "";
    x11::Connection* c = x11::Connection::IfOpen();
    if (c == nullptr || window.XWindow == 0) return;
    const std::string utf8 = Utf8FromAnsi(window.Text), latin1 = Latin1FromAnsi(window.Text);
    SetTextProperty(*c, window.XWindow, c->atoms.NetWmName, c->atoms.Utf8String, utf8);
    SetTextProperty(*c, window.XWindow, c->atoms.NetWmIconName, c->atoms.Utf8String, utf8);
    SetTextProperty(*c, window.XWindow, XA_WM_NAME, XA_STRING, latin1);
    SetTextProperty(*c, window.XWindow, XA_WM_ICON_NAME, XA_STRING, latin1);
}

// WM_CLASS, WM_CLIENT_MACHINE, _NET_WM_PID, WM_PROTOCOLS, WM_HINTS, the window
// type and, for an owned window, WM_TRANSIENT_FOR.
void SetStandardProperties(x11::Connection& c, const Wnd& window) {
    const std::string program = x11::Connection::ProgramName();
    XClassHint classHint;
    classHint.res_name = const_cast<char*>(program.c_str());
    classHint.res_class = const_cast<char*>(window.Class->Name.c_str());
    XSetClassHint(c.display, window.XWindow, &classHint);

    char host[256] = "";
    gethostname(host, sizeof host - 1);
    SetTextProperty(c, window.XWindow, XA_WM_CLIENT_MACHINE, XA_STRING, host);

    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(c.display, window.XWindow, c.atoms.NetWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);

    Atom protocols[] = {c.atoms.WmDeleteWindow, c.atoms.NetWmPing};
    XSetWMProtocols(c.display, window.XWindow, protocols, 2);

    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(c.display, window.XWindow, &hints);

    const unsigned long type = c.atoms.NetWmWindowTypeNormal;
    XChangeProperty(c.display, window.XWindow, c.atoms.NetWmWindowType, XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);

    if (WindowPtr owner = FindWindowQuietly(window.Owner))
        XSetTransientForHint(c.display, window.XWindow, owner->XWindow);
}

void SetSizeHints(x11::Connection& c, const Wnd& window, bool positioned) {
    XSizeHints hints{};
    hints.flags = PSize | USSize | PWinGravity;
    if (positioned) hints.flags |= PPosition | USPosition;
    // Obsolete fields, but some managers still read them.
    const RECT outer = window.OuterRect();
    hints.x = outer.left;
    hints.y = outer.top;
    hints.width = window.ClientSize.cx;
    hints.height = window.ClientSize.cy;
    hints.win_gravity = NorthWestGravity;
    if (!(window.Style & WS_THICKFRAME)) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = window.ClientSize.cx;
        hints.min_height = hints.max_height = window.ClientSize.cy;
    }
    XSetWMNormalHints(c.display, window.XWindow, &hints);
}

// Asks the manager how wide its frame will be, before the window is mapped,
// so the client size can make the outer size come out as asked.
void LearnFrameExtents(x11::Connection& c, Wnd& window) {
    if (!c.WindowManagerRunning() || !c.ManagerSupports(c.atoms.NetRequestFrameExtents)) return;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window.XWindow;
    request.xclient.message_type = c.atoms.NetRequestFrameExtents;
    request.xclient.format = 32;
    XSendEvent(c.display, c.root, False, SubstructureNotifyMask | SubstructureRedirectMask,
               &request);
    XFlush(c.display);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameExtentsWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        // Only this window's property changes are taken out of the queue.
        while (XCheckTypedWindowEvent(c.display, window.XWindow, PropertyNotify, &event)) {
            if (event.xproperty.atom == c.atoms.NetFrameExtents) {
                ReadFrameExtentsOf(window);
                return;
            }
        }
        WaitForActivity(10);
    }
}

int ClampSize(int size) {
    return std::clamp(size, 1, kMaxXSize);
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

void DestroyXWindow(Wnd& window) {
    x11::Connection* c = x11::Connection::IfOpen();
    if (c == nullptr || window.XWindow == 0) return;
    XDestroyWindow(c->display, window.XWindow);
    XFlush(c->display);
    window.XWindow = 0;
}

// The end of every window: WM_DESTROY, WM_NCDESTROY, then the handle is gone.
void FinishDestroy(const WindowPtr& window) {
    Send(window, WM_DESTROY, 0, 0);
    Send(window, WM_NCDESTROY, 0, 0);
    DestroyXWindow(*window);
    window->Class->Windows -= 1;
    RemoveWindow(window->Handle);
}

}  // namespace

extern "C" {

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpwcx) {
    if (lpwcx == nullptr || lpwcx->cbSize != sizeof(WNDCLASSEXA) ||
        lpwcx->lpszClassName == nullptr || IS_INTRESOURCE(lpwcx->lpszClassName) ||
        lpwcx->lpszClassName[0] == '\0' || lpwcx->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->Name = lpwcx->lpszClassName;
    windowClass->Style = lpwcx->style;
    windowClass->Proc = lpwcx->lpfnWndProc;
    windowClass->Instance = lpwcx->hInstance;
    windowClass->Background = lpwcx->hbrBackground;
    if (!AddClass(windowClass)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    return windowClass->Atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
    return RemoveClass(lpClassName) ? TRUE : FALSE;
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam) {
    auto windowClass = FindClass(lpClassName);
    if (windowClass == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // Child windows are not part of this subset; a parent without WS_CHILD
    // is an owner, as on Win32.
    if (dwStyle & WS_CHILD) {
        SetLastError(hWndParent == nullptr ? ERROR_TLW_WITH_WSCHILD : ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (hWndParent != nullptr && FindWindow(hWndParent) == nullptr) return nullptr;
    x11::Connection* c = x11::Connection::Get();
    if (c == nullptr) {
        // FormatMessage gives the reason (x11::Connection::OpenFailure).
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return nullptr;
    }

    const bool positioned = X != CW_USEDEFAULT;
    if (!positioned) X = Y = 0;
    if (nWidth == CW_USEDEFAULT) {
        nWidth = kDefaultWidth;
        nHeight = kDefaultHeight;
    }
    nWidth = std::max(nWidth, 0);
    nHeight = std::max(nHeight, 0);

    WindowPtr window = NewWindow();
    window->Class = windowClass;
    windowClass->Windows += 1;
    window->Proc = windowClass->Proc;
    window->Style = dwStyle & ~WS_VISIBLE;  // set by ShowWindow below
    window->ExStyle = dwExStyle;
    window->Owner = hWndParent;
    window->Instance = hInstance;

    XSetWindowAttributes attributes{};
    // The server never paints the background (erasing is WM_ERASEBKGND's),
    // and keeps the old pixels at the top-left on a resize, so only the new
    // area is exposed.
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = ExposureMask | StructureNotifyMask | FocusChangeMask |
                            PropertyChangeMask | KeyPressMask | KeyReleaseMask;
    window->XWindow = c->CreateTopLevel(X, Y, ClampSize(nWidth), ClampSize(nHeight),
                                        CWBackPixmap | CWBitGravity | CWEventMask, attributes);
    window->XParent = c->root;
    SetStandardProperties(*c, *window);
    LearnFrameExtents(*c, *window);
    const RECT& frame = window->Frame;
    window->ClientOrigin = POINT{X + frame.left, Y + frame.top};
    window->ClientSize = SIZE{ClampSize(nWidth - frame.left - frame.right),
                              ClampSize(nHeight - frame.top - frame.bottom)};
    XResizeWindow(c->display, window->XWindow, window->ClientSize.cx, window->ClientSize.cy);
    window->RequestedOuter = SIZE{nWidth, nHeight};
    window->KeepRequestedOuter = true;
    SetSizeHints(*c, *window, positioned);

    CREATESTRUCTA create{};
    create.lpCreateParams = lpParam;
    create.hInstance = hInstance;
    create.hMenu = hMenu;
    create.hwndParent = hWndParent;
    create.cy = nHeight;
    create.cx = nWidth;
    create.y = Y;
    create.x = X;
    create.style = static_cast<LONG>(dwStyle);
    create.lpszName = lpWindowName;
    create.lpszClass = lpClassName;
    create.dwExStyle = dwExStyle;

    const HWND handle = window->Handle;
    if (Send(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0) {
        if (IsWindow(handle)) {
            window->Destroying = true;
            Send(window, WM_NCDESTROY, 0, 0);
            DestroyXWindow(*window);
            windowClass->Windows -= 1;
            RemoveWindow(handle);
        }
        return nullptr;
    }
    if (!IsWindow(handle)) return nullptr;
    if (Send(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (!IsWindow(handle)) return nullptr;
    // Win32 tells a new window its size and place before CreateWindowEx returns.
    window->ReportedSize = window->ClientSize;
    window->ReportedOrigin = window->ClientOrigin;
    Send(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->ClientSize.cx, window->ClientSize.cy));
    if (!IsWindow(handle)) return nullptr;
    Send(window, WM_MOVE, 0, MAKELPARAM(window->ClientOrigin.x, window->ClientOrigin.y));
    if (!IsWindow(handle)) return nullptr;
    if (dwStyle & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return IsWindow(handle) ? handle : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return FALSE;
    if (window->Destroying) return TRUE;
    window->Destroying = true;
    // Owned windows go first, as on Win32.
    for (const WindowPtr& other : AllWindows())
        if (other->Owner == hWnd) DestroyWindow(other->Handle);
    if (window->Style & WS_VISIBLE) {
        window->Style &= ~WS_VISIBLE;
        if (x11::Connection* c = x11::Connection::IfOpen())
            XUnmapWindow(c->display, window->XWindow);
    }
    ClearActiveAndFocus(hWnd);
    FinishDestroy(window);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) {
    return FindWindowQuietly(hWnd) != nullptr ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
    WindowPtr window = FindWindowQuietly(hWnd);
    return window != nullptr && (window->Style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return FALSE;
    x11::Connection& c = *x11::Connection::IfOpen();
    const bool wasVisible = (window->Style & WS_VISIBLE) != 0;
    if (nCmdShow == SW_HIDE) {
        if (!wasVisible) return FALSE;
        Send(window, WM_SHOWWINDOW, FALSE, 0);
        if (!IsWindow(hWnd)) return TRUE;
        window->Style &= ~WS_VISIBLE;
        if (window->XWindow != 0) XWithdrawWindow(c.display, window->XWindow, c.screen);
        XFlush(c.display);
        return TRUE;
    }
    if (wasVisible) return TRUE;
    if (window->XWindow == 0) return FALSE;  // destroyed by another client
    Send(window, WM_SHOWWINDOW, TRUE, 0);
    if (!IsWindow(hWnd)) return FALSE;
    window->Style |= WS_VISIBLE;
    // Without a manager nobody gives the new window the keyboard; Win32 would.
    // It can take it once mapped (x11_events.cpp).
    window->FocusWhenMapped =
        nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE;
    // As on Win32, a window shown has all of its client area to paint. The
    // paint comes once the server has exposed the window, through the
    // message loop like any other.
    AddToUpdate(*window, nullptr, true);
    XMapWindow(c.display, window->XWindow);
    XFlush(c.display);
    return FALSE;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return 0;
    switch (Msg) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            ApplyText(*window, create != nullptr ? create->lpszName : nullptr);
            return TRUE;
        }
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 (Alt is bit 29). Posted, as Win32 does, so the key's own
            // message has been handled before the window may go.
            if (wParam == VK_F4 && (lParam & (static_cast<LPARAM>(1) << 29)))
                PostMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are the system's own.
            if ((wParam & 0xFFF0) == SC_CLOSE) return Send(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_ERASEBKGND: {
            if (window->Class->Background == nullptr) return 0;
            RECT client = window->ClientRect();
            FillRect(reinterpret_cast<HDC>(wParam), &client, window->Class->Background);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(hWnd, &paint);
            EndPaint(hWnd, &paint);
            return 0;
        }
        case WM_SETTEXT:
            ApplyText(*window, reinterpret_cast<const char*>(lParam));
            return TRUE;
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<char*>(lParam);
            if (buffer == nullptr || wParam == 0) return 0;
            const size_t copied = std::min<size_t>(window->Text.size(), wParam - 1);
            std::memcpy(buffer, window->Text.data(), copied);
            buffer[copied] = '\0';
            return static_cast<LRESULT>(copied);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(window->Text.size());
        default:
            return 0;
    }
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return FALSE;
    if (lpRect == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    *lpRect = window->OuterRect();
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return FALSE;
    if (lpRect == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    *lpRect = window->ClientRect();
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr || lpPoint == nullptr) return FALSE;
    lpPoint->x += window->ClientOrigin.x;
    lpPoint->y += window->ClientOrigin.y;
    return TRUE;
}

// The program's request takes effect in the layer at once (and WM_MOVE and
// WM_SIZE are sent) as on Win32; the server's ConfigureNotify, which may
// differ if the manager had its say, corrects it when it comes.
BOOL WINAPI SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return FALSE;
    x11::Connection& c = *x11::Connection::IfOpen();
    const RECT outer = window->OuterRect();
    const RECT& frame = window->Frame;
    const bool move = !(uFlags & SWP_NOMOVE), size = !(uFlags & SWP_NOSIZE);
    const int x = move ? X : outer.left, y = move ? Y : outer.top;
    const int width = size ? std::max(cx, 0) : outer.right - outer.left;
    const int height = size ? std::max(cy, 0) : outer.bottom - outer.top;
    const SIZE client{ClampSize(width - frame.left - frame.right),
                      ClampSize(height - frame.top - frame.bottom)};
    if ((move || size) && window->XWindow != 0) {
        XWindowChanges changes{};
        changes.x = x;
        changes.y = y;
        changes.width = client.cx;
        changes.height = client.cy;
        window->LastConfigureRequest = NextRequest(c.display);
        if (size) {
            window->RequestedOuter = SIZE{width, height};
            window->KeepRequestedOuter = true;
        }
        XConfigureWindow(c.display, window->XWindow,
                         (move ? CWX | CWY : 0) | (size ? CWWidth | CWHeight : 0), &changes);
        XFlush(c.display);
        SetClientGeometry(window, POINT{x + frame.left, y + frame.top}, client);
    }
    if (!IsWindow(hWnd)) return TRUE;
    if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, SW_SHOW);
    if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return FALSE;
    return Send(window, WM_SETTEXT, 0,
                reinterpret_cast<LPARAM>(lpString != nullptr ? lpString : ""))
               ? TRUE
               : FALSE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr || lpString == nullptr || nMaxCount <= 0) return 0;
    return static_cast<int>(Send(window, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                 reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextLengthA(HWND hWnd) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return 0;
    return static_cast<int>(Send(window, WM_GETTEXTLENGTH, 0, 0));
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return 0;
    LONG_PTR previous = 0;
    switch (nIndex) {
        case GWLP_USERDATA:
            previous = window->UserData;
            window->UserData = dwNewLong;
            return previous;
        case GWLP_WNDPROC:
            if (dwNewLong == 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            previous = reinterpret_cast<LONG_PTR>(window->Proc);
            window->Proc = reinterpret_cast<WNDPROC>(dwNewLong);
            return previous;
        case GWLP_HINSTANCE:
            previous = reinterpret_cast<LONG_PTR>(window->Instance);
            window->Instance = reinterpret_cast<HINSTANCE>(dwNewLong);
            return previous;
        case GWL_STYLE:
            previous = static_cast<LONG_PTR>(window->Style);
            window->Style =
                (static_cast<DWORD>(dwNewLong) & ~WS_VISIBLE) | (window->Style & WS_VISIBLE);
            return previous;
        case GWL_EXSTYLE:
            previous = static_cast<LONG_PTR>(window->ExStyle);
            window->ExStyle = static_cast<DWORD>(dwNewLong);
            return previous;
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return 0;
    switch (nIndex) {
        case GWLP_USERDATA:
            return window->UserData;
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window->Proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(window->Instance);
        case GWL_STYLE:
            return static_cast<LONG_PTR>(window->Style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(window->ExStyle);
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

HWND WINAPI SetFocus(HWND hWnd) {
    const HWND previous = FocusedWindow();
    if (hWnd == nullptr) {
        if (previous != nullptr) ClearActiveAndFocus(previous);
        return previous;
    }
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr || !window->Enabled) return nullptr;
    x11::Connection& c = *x11::Connection::IfOpen();
    if (window->Mapped) {
        x11::ErrorTrap trap(c.display);  // the window may go unviewable meanwhile
        XSetInputFocus(c.display, window->XWindow, RevertToParent, CurrentTime);
    }
    SetActiveAndFocus(hWnd);
    return previous;
}

HWND WINAPI GetFocus(void) {
    return FocusedWindow();
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return FALSE;
    const bool wasDisabled = !window->Enabled;
    window->Enabled = bEnable != FALSE;
    const bool changed = wasDisabled == window->Enabled;
    if (changed) Send(window, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    if (!window->Enabled && FocusedWindow() == hWnd) ClearActiveAndFocus(hWnd);
    return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    WindowPtr window = FindWindowQuietly(hWnd);
    return window != nullptr && window->Enabled ? TRUE : FALSE;
}

}  // extern "C"
