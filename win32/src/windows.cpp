// Window classes and top-level windows: creation and destruction with
// Win32's message sequence, showing, geometry, text, window data, focus, and
// DefWindowProc. Geometry is Win32's: GetWindowRect and SetWindowPos speak of
// the outer rectangle, frame included; the driver (driver.h) puts the window
// on the display and says how wide the frame is.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api_edge.h"
#include "driver.h"
#include "icons.h"
#include "message_queue.h"
#include "window_objects.h"

using namespace win32;

namespace {

// Stands in for the width when CreateWindowExA is given CW_USEDEFAULT; kDefaultHeight then
// replaces the height too, whatever the caller passed for it.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// The window's text, in the layer and on the display; left as it was when
// memory for it cannot be had.
void ApplyText(Wnd& window, const char* text) {
    // The copy is made before the record is touched, so running out of memory here changes
    // nothing. Null text counts as empty.
    std::string previous = text != nullptr ? text : "";
    // From here `previous` holds the old text, and the swap in the handler below puts it back
    // without allocating. The driver is handed only the window, so the new text has to be in the
    // record before SetText.
    window.Text.swap(previous);
    try {
        CurrentDriver().SetText(window);
    } catch (...) {
        window.Text.swap(previous);
        throw;
    }
}

void DestroyNative(Wnd& window) {
    CurrentDriver().Destroy(window);
}

// The end of every window: WM_DESTROY, WM_NCDESTROY, then the handle is gone.
void FinishDestroy(const WindowPtr& window) {
    // The handle is still registered during both messages, so the window procedure can use it.
    // DestroyWindow has set Destroying by now, so a nested call for the same window returns at
    // once instead of coming here again.
    Send(window, WM_DESTROY, 0, 0);
    Send(window, WM_NCDESTROY, 0, 0);
    DestroyNative(*window);
    // SmallIcon2 is made by WM_SETICON below and belongs to the window. BigIcon and SmallIcon came
    // from the program and are left to it.
    if (window->SmallIcon2 != nullptr) DestroyIcon(window->SmallIcon2);
    // Balances the increment in NewWindowOf. Each path that discards a record must do this once,
    // or the class's count goes wrong.
    window->Class->Windows -= 1;
    RemoveWindow(window->Handle);
}

// Child windows are not part of this subset; a parent without WS_CHILD is
// an owner, as on Win32.
bool CanCreate(const std::shared_ptr<WindowClass>& windowClass, DWORD style, HWND parent) {
    if (windowClass == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return false;
    }
    // A child style without a parent and one with a parent fail with different error codes, so the
    // caller can tell a wrong call from an unsupported one.
    if (style & WS_CHILD) {
        SetLastError(parent == nullptr ? ERROR_TLW_WITH_WSCHILD : ERROR_NOT_SUPPORTED);
        return false;
    }
    // No parent means no owner. A parent that is given must be an existing window.
    return parent == nullptr || FindWindow(parent) != nullptr;
}

// CreateWindowEx's outer rectangle, with CW_USEDEFAULT resolved.
RECT OuterRectAsked(int x, int y, int width, int height) {
    // With CW_USEDEFAULT for x, y is ignored. The 0, 0 is only a placeholder: CreateWindowExA
    // passes `positioned` as false alongside it, so the driver can tell it from a real request for
    // the corner.
    if (x == CW_USEDEFAULT) x = y = 0;
    // Only the width is tested: CW_USEDEFAULT by 100 becomes 640 by 480, not 640 by 100.
    if (width == CW_USEDEFAULT) {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    // Negative sizes count as zero, so the rectangle is never inverted: x 10 with width -5 gives
    // left 10 and right 10.
    return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

// The window record, before the display has it; it is not visible until
// ShowWindow.
WindowPtr NewWindowOf(const std::shared_ptr<WindowClass>& windowClass,
                      const CREATESTRUCTA& create) {
    WindowPtr window = NewWindow();
    window->Class = windowClass;
    windowClass->Windows += 1;
    // The procedure is copied from the class, so SetWindowLongPtrA can replace it for one window
    // without touching the others.
    window->Proc = windowClass->Proc;
    // WS_VISIBLE is dropped even when asked for, because ShowWindow returns early for a window
    // that already carries it. CreateWindowExA keeps the caller's style and calls ShowWindow once
    // the window is made.
    window->Style = static_cast<DWORD>(create.style) & ~WS_VISIBLE;
    window->ExStyle = create.dwExStyle;
    window->Owner = create.hwndParent;
    window->Instance = create.hInstance;
    return window;
}

// The window record with its window on the display, which the program has
// not seen yet. Should the display's side throw, the record goes again.
WindowPtr MakeWindow(Driver& driver, const std::shared_ptr<WindowClass>& windowClass,
                     const CREATESTRUCTA& create, const RECT& outer, bool positioned) {
    WindowPtr window = NewWindowOf(windowClass, create);
    try {
        CreatedWindow created = driver.Create(*window, outer, positioned);
        window->Native = std::move(created.Native);
        window->ClientOrigin = created.ClientOrigin;
        window->ClientSize = created.ClientSize;
        window->Frame = created.Frame;
    } catch (...) {
        // Undoes NewWindowOf by hand. FinishDestroy would send WM_DESTROY to a procedure that has
        // never heard of this window.
        window->Class->Windows -= 1;
        RemoveWindow(window->Handle);
        throw;
    }
    return window;
}

// WM_NCCREATE, WM_CREATE, then the window's size and place, as Win32 tells a
// new window before CreateWindowEx returns. False if the window refused to be
// made or was destroyed meanwhile.
bool SendCreateMessages(const WindowPtr& window, CREATESTRUCTA& create) {
    // Any message below may lead the procedure to destroy the window, so the handle is looked up
    // again after each Send before going on.
    const HWND handle = window->Handle;
    const LPARAM createParam = reinterpret_cast<LPARAM>(&create);
    // Zero refuses the window. A procedure that handles WM_NCCREATE itself must return nonzero or
    // pass it to DefWindowProcA, which also stores the title.
    if (Send(window, WM_NCCREATE, 0, createParam) == 0) {
        if (IsWindow(handle)) {
            // Makes a DestroyWindow call from the WM_NCDESTROY handler return at once, so the
            // window is not torn down twice. A window refused at this stage gets no WM_DESTROY,
            // since it never received WM_CREATE.
            window->Destroying = true;
            Send(window, WM_NCDESTROY, 0, 0);
            DestroyNative(*window);
            window->Class->Windows -= 1;
            RemoveWindow(handle);
        }
        return false;
    }
    if (!IsWindow(handle)) return false;
    // Only -1 refuses here; the 0 that DefWindowProcA returns for WM_CREATE accepts. By now the
    // window counts as created, so it goes through DestroyWindow and receives WM_DESTROY as well.
    if (Send(window, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(handle);
        return false;
    }
    if (!IsWindow(handle)) return false;
    window->ReportedSize = window->ClientSize;
    window->ReportedOrigin = window->ClientOrigin;
    // The client size travels in two 16-bit halves, width low and height high: 640 by 480 is
    // 0x01E00280.
    Send(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->ClientSize.cx, window->ClientSize.cy));
    if (!IsWindow(handle)) return false;
    // The origin is packed the same way, but may be negative: an x of -8 travels as 0xFFF8, and
    // the receiver has to sign-extend it.
    Send(window, WM_MOVE, 0, MAKELPARAM(window->ClientOrigin.x, window->ClientOrigin.y));
    return IsWindow(handle) != FALSE;
}

}  // namespace

extern "C" {

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpwcx) {
    // The order matters: the name is tested for null and for being an integer atom before its
    // first character is read. Classes can therefore be registered by string name only.
    if (lpwcx == nullptr || lpwcx->cbSize != sizeof(WNDCLASSEXA) ||
        lpwcx->lpszClassName == nullptr || IS_INTRESOURCE(lpwcx->lpszClassName) ||
        lpwcx->lpszClassName[0] == '\0' || lpwcx->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Guarded<ATOM>(0, [&]() -> ATOM {
        auto windowClass = std::make_shared<WindowClass>();
        windowClass->Name = lpwcx->lpszClassName;
        windowClass->Style = lpwcx->style;
        windowClass->Proc = lpwcx->lpfnWndProc;
        windowClass->Instance = lpwcx->hInstance;
        windowClass->Background = lpwcx->hbrBackground;
        windowClass->Icon = lpwcx->hIcon;
        windowClass->Cursor = lpwcx->hCursor;
        // Looked up before the small icon is made, so a duplicate name does not leave a shared
        // icon behind that no class uses.
        if (FindClass(lpwcx->lpszClassName) != nullptr)
            return Fail<ATOM>(ERROR_CLASS_ALREADY_EXISTS, 0);
        // As Win32 does, a class with a big icon and no small one gets a small
        // one made from the big (shared: it lives with the program).
        windowClass->SmallIcon =
            lpwcx->hIconSm != nullptr ? lpwcx->hIconSm : SmallIconFor(lpwcx->hIcon, true);
        if (!AddClass(windowClass)) return Fail<ATOM>(ERROR_CLASS_ALREADY_EXISTS, 0);
        return windowClass->Atom;
    });
}

// The instance is ignored: classes are found by name alone.
BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
    return RemoveClass(lpClassName) ? TRUE : FALSE;
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam) {
    // The class, style and owner are checked before the display is opened, so a call with wrong
    // arguments fails without needing one.
    auto windowClass = FindClass(lpClassName);
    if (!CanCreate(windowClass, dwStyle, hWndParent)) return nullptr;
    Driver& driver = OpenDriver();
    if (!HasDisplay(driver)) {
        // FormatMessage gives the reason (the null driver's Failure).
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return nullptr;
    }
    // Taken from the raw X, because OuterRectAsked turns CW_USEDEFAULT into an ordinary 0.
    const bool positioned = X != CW_USEDEFAULT;
    const RECT outer = OuterRectAsked(X, Y, nWidth, nHeight);
    // The window procedure sees this through lParam of WM_NCCREATE and WM_CREATE. It is a local,
    // so the pointer must not be kept after those messages. Position and size are the resolved
    // ones, 640 rather than CW_USEDEFAULT, while the style is the caller's own, WS_VISIBLE
    // included.
    CREATESTRUCTA create{};
    create.lpCreateParams = lpParam;
    create.hInstance = hInstance;
    create.hMenu = hMenu;
    create.hwndParent = hWndParent;
    create.cy = outer.bottom - outer.top;
    create.cx = outer.right - outer.left;
    create.y = outer.top;
    create.x = outer.left;
    create.style = static_cast<LONG>(dwStyle);
    create.lpszName = lpWindowName;
    create.lpszClass = lpClassName;
    create.dwExStyle = dwExStyle;

    const WindowPtr window = Guarded<WindowPtr>(
        nullptr, [&] { return MakeWindow(driver, windowClass, create, outer, positioned); });
    if (window == nullptr) return nullptr;
    const HWND handle = window->Handle;
    if (!SendCreateMessages(window, create)) return nullptr;
    // Showing sends WM_SHOWWINDOW, whose handler may destroy the window, hence the last check
    // before the handle is returned.
    if (dwStyle & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return IsWindow(handle) ? handle : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return FALSE;
    // Reached when a handler calls DestroyWindow again during destruction; the outer call finishes
    // the work.
    if (window->Destroying) return TRUE;
    std::vector<WindowPtr> windows;
    // A copy of the list is needed because destroying owned windows changes the original. It is
    // taken before anything is marked, so when memory runs out the window stays whole and the call
    // can be repeated.
    if (!Guarded<bool>(false, [&] {
            windows = AllWindows();
            return true;
        }))
        return FALSE;
    // Set before the owned windows go, since their handlers may call DestroyWindow on this owner.
    // An owned window that disappears meanwhile is still in the copy, but its handle is no longer
    // found and the call does nothing.
    window->Destroying = true;
    // Owned windows go first, as on Win32.
    for (const WindowPtr& other : windows)
        if (other->Owner == hWnd) DestroyWindow(other->Handle);
    // Hidden directly through the driver, so unlike ShowWindow with SW_HIDE this sends no
    // WM_SHOWWINDOW.
    if (window->Style & WS_VISIBLE) {
        window->Style &= ~WS_VISIBLE;
        CurrentDriver().Hide(*window, false);
    }
    // Done before WM_DESTROY, so the handler no longer finds this window holding the focus.
    ClearActiveAndFocus(hWnd);
    FinishDestroy(window);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) {
    return FindWindowQuietly(hWnd) != nullptr ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
    WindowPtr window = FindWindowQuietly(hWnd);
    // Only the window's own bit counts; whether its owner is visible is not considered.
    return window != nullptr && (window->Style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    // The result tells whether the window was visible before, not whether the call worked: showing
    // a hidden window returns FALSE, and so does failing to show it.
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return FALSE;
    Driver& driver = CurrentDriver();
    const bool wasVisible = (window->Style & WS_VISIBLE) != 0;
    if (nCmdShow == SW_HIDE) {
        if (!wasVisible) return FALSE;
        Send(window, WM_SHOWWINDOW, FALSE, 0);
        // TRUE even though the handler destroyed the window, because it was visible when the call
        // began.
        if (!IsWindow(hWnd)) return TRUE;
        window->Style &= ~WS_VISIBLE;
        driver.Hide(*window, true);
        return TRUE;
    }
    // Once a window is visible, any command other than SW_HIDE leaves it as it is and sends
    // nothing.
    if (wasVisible) return TRUE;
    if (!driver.Exists(*window)) return FALSE;  // never made, or destroyed from outside
    Send(window, WM_SHOWWINDOW, TRUE, 0);
    if (!IsWindow(hWnd)) return FALSE;
    window->Style |= WS_VISIBLE;
    // As on Win32, a window shown has all of its client area to paint. The
    // paint comes once the display has shown the window, through the message
    // loop like any other. Without the memory for that it stays hidden.
    const bool shown = Guarded<bool>(false, [&] {
        // The null rectangle stands for the whole client area. This comes before Show, so if it
        // throws, the display has not been asked to show anything.
        AddToUpdate(*window, nullptr, true);
        // The second argument asks for activation: true for SW_SHOW, false for the three commands
        // that show without activating.
        driver.Show(*window, nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
                                 nCmdShow != SW_SHOWMINNOACTIVE);
        return true;
    });
    if (!shown) window->Style &= ~WS_VISIBLE;
    return FALSE;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return 0;
    switch (Msg) {
        case WM_NCCREATE: {
            // FALSE, and CreateWindowEx fails, when the text cannot be had.
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            // The TRUE matters beyond this function: SendCreateMessages takes zero from
            // WM_NCCREATE as a refusal.
            return Guarded<LRESULT>(FALSE, [&] {
                ApplyText(*window, create != nullptr ? create->lpszName : nullptr);
                return TRUE;
            });
        }
        // A procedure that handles WM_CLOSE without passing it on keeps its window open, which is
        // how a program can ask before closing.
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4. Posted, as Win32 does, so the key's own message has
            // been handled before the window may go.
            if (wParam == VK_F4 && (HIWORD(lParam) & KF_ALTDOWN))
                PostMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        // For example 0xF063 masked with 0xFFF0 gives 0xF060, which is SC_CLOSE. It is sent on as
        // WM_CLOSE, so the program can still decline.
        case WM_SYSCOMMAND:
            // The low four bits are the system's own.
            if ((wParam & 0xFFF0) == SC_CLOSE) return Send(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_ERASEBKGND: {
            // Without a class brush nothing is erased, and 0 tells the sender so.
            if (window->Class->Background == nullptr) return 0;
            RECT client = window->ClientRect();
            FillRect(reinterpret_cast<HDC>(wParam), &client, window->Class->Background);
            return 1;
        }
        // Nothing is drawn, but the BeginPaint and EndPaint pair validates the update region.
        // Without it WM_PAINT would keep coming.
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(hWnd, &paint);
            EndPaint(hWnd, &paint);
            return 0;
        }
        case WM_SETTEXT:
            return Guarded<LRESULT>(FALSE, [&] {
                ApplyText(*window, reinterpret_cast<const char*>(lParam));
                return TRUE;
            });
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<char*>(lParam);
            // A zero size has no room even for the terminator, and wParam - 1 would wrap round to
            // a huge count.
            if (buffer == nullptr || wParam == 0) return 0;
            // wParam counts the terminator, the result does not: "Hello" into a buffer of 4 stores
            // "Hel" plus the zero byte and returns 3.
            const size_t copied = std::min<size_t>(window->Text.size(), wParam - 1);
            std::memcpy(buffer, window->Text.data(), copied);
            buffer[copied] = '\0';
            return static_cast<LRESULT>(copied);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(window->Text.size());
        case WM_SETICON: {
            // ICON_SMALL2 can be asked for with WM_GETICON but not set.
            if (wParam != ICON_BIG && wParam != ICON_SMALL) return 0;
            // Without memory for the small icon made from a big one, or for
            // the display's copy, the window keeps the icons it had.
            return Guarded<LRESULT>(0, [&] {
                const HICON previousBig = window->BigIcon, previousSmall = window->SmallIcon;
                HICON& slot = wParam == ICON_BIG ? window->BigIcon : window->SmallIcon;
                const HICON previous = slot;
                slot = reinterpret_cast<HICON>(lParam);
                const HICON previousMade = window->SmallIcon2;
                try {
                    // A small icon is made only while there is a big one and the program has set
                    // no small one. Setting ICON_SMALL therefore drops the made icon, and clearing
                    // it again makes a new one.
                    window->SmallIcon2 = window->BigIcon != nullptr && window->SmallIcon == nullptr
                                             ? SmallIconFor(window->BigIcon, false)
                                             : nullptr;
                    CurrentDriver().SetIcon(*window);
                } catch (...) {
                    // If SmallIconFor itself threw, SmallIcon2 is still the earlier icon, which is
                    // about to be restored and must not be destroyed.
                    if (window->SmallIcon2 != previousMade && window->SmallIcon2 != nullptr)
                        DestroyIcon(window->SmallIcon2);
                    window->BigIcon = previousBig;
                    window->SmallIcon = previousSmall;
                    window->SmallIcon2 = previousMade;
                    throw;
                }
                // The earlier made icon goes only after the driver has accepted the new set, since
                // until then a failure would need it back.
                if (previousMade != nullptr) DestroyIcon(previousMade);
                // The replaced icon is handed back and not destroyed, so it remains the program's
                // to dispose of.
                return reinterpret_cast<LRESULT>(previous);
            });
        }
        case WM_GETICON:
            switch (wParam) {
                case ICON_BIG:
                    return reinterpret_cast<LRESULT>(window->BigIcon);
                // Null when the program set no small icon, even if one was made from the big icon;
                // ICON_SMALL2 covers that case.
                case ICON_SMALL:
                    return reinterpret_cast<LRESULT>(window->SmallIcon);
                case ICON_SMALL2:
                    // The small icon the window shows.
                    return reinterpret_cast<LRESULT>(WindowSmallIcon(*window));
                default:
                    return 0;
            }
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
    // A shift by the client origin, frame excluded: with the origin at (104, 74), client point (2,
    // 5) becomes (106, 79).
    lpPoint->x += window->ClientOrigin.x;
    lpPoint->y += window->ClientOrigin.y;
    return TRUE;
}

// The program's request takes effect in the layer at once (and WM_MOVE and
// WM_SIZE are sent) as on Win32; what the display reports, which may differ
// if a window manager had its say, corrects it when it comes.
BOOL WINAPI SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return FALSE;
    Driver& driver = CurrentDriver();
    // Supplies whichever of position and size the flags say to keep, so the sums below work the
    // same for a move, a resize or both.
    const RECT outer = window->OuterRect();
    const RECT& frame = window->Frame;
    const bool move = !(uFlags & SWP_NOMOVE), size = !(uFlags & SWP_NOSIZE);
    const int x = move ? X : outer.left, y = move ? Y : outer.top;
    const int width = size ? std::max(cx, 0) : outer.right - outer.left;
    const int height = size ? std::max(cy, 0) : outer.bottom - outer.top;
    // The caller's size includes the frame. With a frame of 4 left, right and bottom and 24 on
    // top, 640 by 480 leaves a client area of 632 by 452.
    const SIZE client{ClampSize(width - frame.left - frame.right, driver.LargestSize()),
                      ClampSize(height - frame.top - frame.bottom, driver.LargestSize())};
    // With nothing to change, or no window on the display, the geometry is skipped, but the show
    // and hide flags below still apply.
    if ((move || size) && driver.Exists(*window)) {
        // An empty optional tells the driver to leave that part alone, which is different from
        // passing the current value.
        std::optional<POINT> moveTo;
        std::optional<WindowSize> resizeTo;
        if (move) moveTo = POINT{x, y};
        if (size) resizeTo = WindowSize{client, SIZE{width, height}};
        // Without memory for the layer's side, what the display reports
        // later brings it up to date.
        const bool placed = Guarded<bool>(false, [&] {
            driver.Place(*window, moveTo, resizeTo);
            // Takes the client area's origin, not the outer corner: with the frame above, an outer
            // (100, 50) becomes (104, 74). It follows Place, so if the driver throws, the layer
            // keeps its old geometry.
            SetClientGeometry(window, POINT{x + frame.left, y + frame.top}, client);
            return true;
        });
        if (!placed) return FALSE;
    }
    // A WM_MOVE or WM_SIZE handler may have destroyed the window. The placing itself succeeded, so
    // the answer is still TRUE.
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
    // Goes through the window procedure, so a program can intercept the change; the result is
    // whatever the procedure answers. Null is sent as an empty string.
    return Send(window, WM_SETTEXT, 0,
                reinterpret_cast<LPARAM>(lpString != nullptr ? lpString : ""))
               ? TRUE
               : FALSE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    WindowPtr window = FindWindow(hWnd);
    // A negative count must stop here, because as a WPARAM it would become an enormous buffer
    // size.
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
    // A return of 0 is ambiguous: it may be a failure or a previous value that was zero.
    if (window == nullptr) return 0;
    LONG_PTR previous = 0;
    switch (nIndex) {
        case GWLP_USERDATA:
            previous = window->UserData;
            window->UserData = dwNewLong;
            return previous;
        // Takes effect for this window alone. The returned procedure is what a subclassing program
        // needs to pass messages on to.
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
            // WS_VISIBLE is kept from the current style, whatever the caller passes, because
            // ShowWindow relies on it to know the real state. Clearing it here would make a shown
            // window count as hidden.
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
        // WS_VISIBLE in the result reflects whether the window is shown now, not what was asked
        // for at creation.
        case GWL_STYLE:
            return static_cast<LONG_PTR>(window->Style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(window->ExStyle);
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

ULONG_PTR WINAPI GetClassLongPtrA(HWND hWnd, int nIndex) {
    WindowPtr window = FindWindow(hWnd);
    // These values belong to the class and are shared by its windows; icons set on one window with
    // WM_SETICON do not appear here.
    if (window == nullptr) return 0;
    switch (nIndex) {
        case GCLP_HICON:
            return reinterpret_cast<ULONG_PTR>(window->Class->Icon);
        case GCLP_HICONSM:
            return reinterpret_cast<ULONG_PTR>(window->Class->SmallIcon);
        case GCLP_HCURSOR:
            return reinterpret_cast<ULONG_PTR>(window->Class->Cursor);
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

HWND WINAPI SetFocus(HWND hWnd) {
    // Read first, because the calls below replace it.
    const HWND previous = FocusedWindow();
    if (hWnd == nullptr) {
        if (previous != nullptr) ClearActiveAndFocus(previous);
        return previous;
    }
    WindowPtr window = FindWindow(hWnd);
    // A disabled window cannot take the focus; the current one keeps it and the caller gets null.
    if (window == nullptr || !window->Enabled) return nullptr;
    CurrentDriver().Focus(*window);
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
    // The two flags have opposite senses, so equal means changed: a disabled window being enabled
    // gives true and true, while enabling an enabled one gives false and true and sends no
    // WM_ENABLE.
    const bool changed = wasDisabled == window->Enabled;
    if (changed) Send(window, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    // Tested after WM_ENABLE, since its handler may have enabled the window again or moved the
    // focus elsewhere.
    if (!window->Enabled && FocusedWindow() == hWnd) ClearActiveAndFocus(hWnd);
    return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    WindowPtr window = FindWindowQuietly(hWnd);
    // A handle that names no window counts as not enabled.
    return window != nullptr && window->Enabled ? TRUE : FALSE;
}

}  // extern "C"
