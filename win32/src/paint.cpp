// Painting: update regions, BeginPaint/EndPaint, window device contexts.
//
// The layer keeps each window's update region itself, as Win32 does: Expose
// events and InvalidateRect add to it, BeginPaint and ValidateRect take from
// it, and the message queue synthesises WM_PAINT while it is not empty. A
// window DC draws straight onto the window through the driver's canvas
// (driver.h), clipped to the client area and, for BeginPaint's DC, to the
// region being painted.
#include <windows.h>

#include <optional>
#include <utility>

#include "api_edge.h"
#include "gdi_objects.h"
#include "message_queue.h"
#include "window_objects.h"
#include "driver.h"

using namespace win32;

namespace win32 {

// A DC that draws into a window's client area, limited to Clip (client
// coordinates). BeginPaint's DC clips to the paint region, GetDC's to the
// client area as it was when the DC was made.
struct WindowDc : DeviceContext {
    WindowDc(const WindowPtr& window, ClientRegion clip, bool forPaint)
        : DeviceContext(OBJ_DC), Hwnd(window->Handle), ForPaint(forPaint), Clip(std::move(clip)) {
        Clip.Intersect(window->ClientRect());
        Canvas = CurrentDriver().Canvas(*window, Clip);
    }
    ~WindowDc() override { SendPendingFill(); }

    // The window, if it still exists and can be drawn into.
    WindowPtr Target() const {
        WindowPtr window = FindWindowQuietly(Hwnd);
        return window != nullptr && CurrentDriver().Exists(*window) ? window : nullptr;
    }

    // A fill is held back until the next drawing call or the DC's end: the
    // erase that starts a paint is usually covered at once by the paint's
    // copy of its buffer, and a fill the copy covers is dropped unsent. That
    // saves the server a whole-window fill per paint and the user a flash of
    // the background colour. What reaches the screen is the same.
    int Fill(const RECT& rect, COLORREF color) override {
        WindowPtr window = Target();
        if (window == nullptr) return 0;
        RECT area;
        const RECT box = Clip.Bounds();
        if (!IntersectRect(&area, &rect, &box)) return 1;
        FlushFill();
        Pending = PendingFill{area, color};
        return 1;
    }

    BOOL CopyFrom(int x, int y, int cx, int cy, const Bitmap& source, int sx, int sy) override {
        WindowPtr window = Target();
        if (window == nullptr) return FALSE;
        const RECT box = Clip.Bounds();
        // Only the clip's bounding box goes to the display; the canvas's clip
        // trims the rest exactly.
        if (!ClipBlit(x, y, cx, cy, sx, sy, source.Width, source.Height, window->ClientSize.cx,
                      window->ClientSize.cy, &box))
            return TRUE;
        const RECT copied{x, y, x + cx, y + cy};
        if (Pending && Covers(copied, Pending->Area))
            Pending.reset();
        else
            FlushFill();
        return Canvas->Put(source, sx, sy, x, y, cx, cy) ? TRUE : FALSE;
    }

    // Sends the fill held back, if any; called before any other drawing and
    // when the DC ends.
    void SendPendingFill() {
        if (Pending && Target() != nullptr) FlushFill();
        Pending.reset();
    }

    const HWND Hwnd;
    const bool ForPaint;
    ClientRegion Clip;
    std::unique_ptr<WindowCanvas> Canvas;

private:
    struct PendingFill {
        RECT Area;  // inside Clip's bounding box
        COLORREF Color;
    };

    static bool Covers(const RECT& outer, const RECT& inner) {
        return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
               outer.bottom >= inner.bottom;
    }

    // Sends the held fill to a window known to exist.
    void FlushFill() {
        if (!Pending) return;
        Canvas->Fill(Pending->Area, Pending->Color);
        Pending.reset();
    }

    std::optional<PendingFill> Pending;
};

// GetDC(NULL): Win32's screen DC. Programs use it as a reference for
// compatible DCs and bitmaps; drawing on the whole screen is not offered, so
// it draws nothing.
struct ScreenDc : DeviceContext {
    ScreenDc() : DeviceContext(OBJ_DC) {}
    int Fill(const RECT&, COLORREF) override { return 1; }
    BOOL CopyFrom(int, int, int, int, const Bitmap&, int, int) override { return TRUE; }
};

// Sends WM_ERASEBKGND through a DC clipped to `region` and reports whether
// the window procedure erased.
bool SendErase(const WindowPtr& window, ClientRegion region) {
    const std::unique_ptr<WindowDc> dc(NewObject<WindowDc>(window, std::move(region), false));
    if (dc == nullptr) return false;
    return Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ToHandle<HDC>(dc.get())), 0) != 0;
}

}  // namespace win32

extern "C" {

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return nullptr;
    if (lpPaint == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *lpPaint = PAINTSTRUCT{};
    // The DC clips to a copy of the region: should it not be made, the
    // window keeps its region, and is painted again.
    auto* dc = Guarded<WindowDc*>(
        nullptr, [&] { return NewObject<WindowDc>(window, window->Update, true); });
    if (dc == nullptr) return nullptr;
    // Validate before erasing: what the erase handler invalidates again is
    // painted by a later WM_PAINT.
    const bool erase = window->EraseNeeded && !window->Update.Empty();
    window->Update.Clear();
    window->EraseNeeded = false;
    lpPaint->hdc = ToHandle<HDC>(dc);
    lpPaint->rcPaint = dc->Clip.Bounds();
    if (erase) {
        const bool erased =
            Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(lpPaint->hdc), 0) != 0;
        lpPaint->fErase = erased ? FALSE : TRUE;
    }
    return lpPaint->hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (lpPaint == nullptr) return TRUE;
    auto* dc = Lookup<WindowDc>(lpPaint->hdc);
    if (dc != nullptr && dc->ForPaint && dc->Hwnd == hWnd) {
        UnregisterObject(dc);
        delete dc;
    }
    // Start the picture on its way now rather than when the queue next waits.
    CurrentDriver().Flush();
    return TRUE;
}

HDC WINAPI GetDC(HWND hWnd) {
    if (hWnd == nullptr)
        return Guarded<HDC>(nullptr, [] { return ToHandle<HDC>(NewObject<ScreenDc>()); });
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return nullptr;
    return Guarded<HDC>(nullptr, [&] {
        return ToHandle<HDC>(
            NewObject<WindowDc>(window, ClientRegion(window->ClientRect()), false));
    });
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
    if (auto* dc = Lookup<WindowDc>(hDC); dc != nullptr && !dc->ForPaint && dc->Hwnd == hWnd) {
        UnregisterObject(dc);
        delete dc;
        return 1;
    }
    if (auto* dc = Lookup<ScreenDc>(hDC); dc != nullptr && hWnd == nullptr) {
        UnregisterObject(dc);
        delete dc;
        return 1;
    }
    return 0;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    return Guarded<BOOL>(FALSE, [&] {
        if (hWnd == nullptr) {
            for (const WindowPtr& window : AllWindows())
                if (window->Style & WS_VISIBLE) AddToUpdate(*window, nullptr, bErase != FALSE);
            return TRUE;
        }
        WindowPtr window = FindWindow(hWnd);
        if (window == nullptr) return FALSE;
        // A hidden window has nothing on screen to repaint.
        if (!(window->Style & WS_VISIBLE)) return TRUE;
        // Only the part inside the client area is taken.
        AddToUpdate(*window, lpRect, bErase != FALSE);
        return TRUE;
    });
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
    // Win32 documents ValidateRect(NULL, ...) as redrawing every window.
    if (hWnd == nullptr) return InvalidateRect(nullptr, nullptr, TRUE);
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return FALSE;
    if (lpRect == nullptr)
        window->Update.Clear();
    else if (!Guarded<bool>(false, [&] {
                 window->Update.Subtract(*lpRect);
                 return true;
             }))
        return FALSE;
    if (!window->HasUpdate()) window->EraseNeeded = false;
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return FALSE;
    const RECT box = window->Update.Bounds();
    if (lpRect != nullptr) *lpRect = box;
    const bool pending = !IsRectEmpty(&box);
    if (pending && bErase && window->EraseNeeded) {
        // Without the memory for its DC the erase waits for BeginPaint,
        // which erases what is still marked.
        if (Guarded<bool>(false, [&] { return SendErase(window, window->Update); }))
            window->EraseNeeded = false;
    }
    return pending ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
    if (FindWindow(hWnd) == nullptr) return FALSE;
    // Take in what the server has exposed meanwhile: Win32's region is always current.
    if (!Guarded<bool>(false, [] {
            ProcessEvents();
            return true;
        }))
        return FALSE;
    WindowPtr window = FindWindow(hWnd);
    if (window == nullptr) return FALSE;
    if (window->PaintDue()) Send(window, WM_PAINT, 0, 0);
    return TRUE;
}

}  // extern "C"
