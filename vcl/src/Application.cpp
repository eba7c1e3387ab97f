#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "vcl/Forms.h"

namespace {

TApplication g_application(nullptr);

bool Holds(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

#ifdef _WIN32
// Windows centres a message box on its owner's monitor, which is not where
// the user sees it when the monitor is a desktop larger than the screen
// showing it (a virtual desktop). This hook moves the box to its place
// before it is first shown; one box at a time, like the dialog itself.
HHOOK g_placeHook = nullptr;
HWND g_placeOwner = nullptr;

LRESULT CALLBACK PlaceBox(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK hook = g_placeHook;
    if (code == HCBT_ACTIVATE) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        char className[16] = "";
        GetClassNameA(box, className, sizeof className);
        if (std::strcmp(className, "#32770") == 0) {
            POINT pointer{INT_MIN, INT_MIN};
            if (!GetCursorPos(&pointer)) pointer = POINT{INT_MIN, INT_MIN};
            RECT owner{};
            const bool hasOwner = g_placeOwner != nullptr && GetWindowRect(g_placeOwner, &owner);
            const HMONITOR monitor = hasOwner
                                         ? MonitorFromWindow(g_placeOwner, MONITOR_DEFAULTTONEAREST)
                                         : MonitorFromPoint(pointer, MONITOR_DEFAULTTOPRIMARY);
            MONITORINFO info{};
            info.cbSize = sizeof info;
            RECT rect{};
            if (GetMonitorInfoA(monitor, &info) && GetWindowRect(box, &rect)) {
                const TRect place =
                    PlaceExceptionDialog(hasOwner ? &owner : nullptr, info.rcWork, pointer,
                                         rect.right - rect.left, rect.bottom - rect.top);
                SetWindowPos(box, nullptr, place.left, place.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            UnhookWindowsHookEx(hook);
            g_placeHook = nullptr;
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}
#endif

// The message of the exception being handled, as ShowException shows it
// (before its full stop).
std::string CurrentMessage() {
    try {
        throw;
    } catch (const Exception& error) {
        return error.Message();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return std::string();
    }
}

HICON LoadApplicationIcon(int widthMetric, int heightMetric) {
    // Shared: the system frees it with the program, and a second load is the
    // same icon.
    HANDLE icon =
        LoadImage(GetModuleHandle(nullptr), "MAINICON", IMAGE_ICON, GetSystemMetrics(widthMetric),
                  GetSystemMetrics(heightMetric), LR_SHARED);
    return icon != nullptr ? static_cast<HICON>(icon) : LoadIcon(nullptr, IDI_APPLICATION);
}

}  // namespace

TApplication* Application = &g_application;

TApplication::TApplication(TComponent* Owner) : TComponent(Owner), messageBox_(&MessageBoxA) {}

TApplication::~TApplication() {
    // The forms tell this object that they go (FormDestroyed), so they must go
    // while it is still whole, not in ~TComponent.
    DestroyComponents();
}

void TApplication::Initialize() {}

HICON TApplication::Icon() {
    if (icon_ == nullptr) icon_ = LoadApplicationIcon(SM_CXICON, SM_CYICON);
    return icon_;
}

HICON TApplication::SmallIcon() {
    if (smallIcon_ == nullptr) smallIcon_ = LoadApplicationIcon(SM_CXSMICON, SM_CYSMICON);
    return smallIcon_;
}

void TApplication::Run() {
    if (mainForm_ != nullptr) mainForm_->Show();
    MSG message;
    while (!terminated_) {
        const BOOL got = GetMessage(&message, nullptr, 0, 0);
        if (got == -1) throw EOSError("The message queue failed", GetLastError());
        if (got == 0) {
            terminated_ = true;
            break;
        }
        Dispatch(message);
    }
}

void TApplication::ProcessMessages() {
    MSG message;
    while (ProcessMessage(message)) {
    }
}

bool TApplication::ProcessMessage(MSG& Message) {
    if (!PeekMessage(&Message, nullptr, 0, 0, PM_REMOVE)) return false;
    if (Message.message == WM_QUIT) {
        terminated_ = true;
        return false;
    }
    Dispatch(Message);
    return true;
}

void TApplication::Dispatch(const MSG& Message) {
    // Form window procedures catch their own exceptions; this catches those of
    // any other window's.
    try {
        TranslateMessage(&Message);
        DispatchMessage(&Message);
    } catch (...) {
        HandleException(this);
    }
}

void TApplication::Terminate() {
    PostQuitMessage(0);
}

void TApplication::FormDestroyed(TForm* Form) {
    if (mainForm_ == Form) mainForm_ = nullptr;
    ForgetPaintFailure(Form);
}

void TApplication::ForgetPaintFailure(TForm* Form) {
    failedPaints_.erase(std::remove_if(failedPaints_.begin(), failedPaints_.end(),
                                       [Form](const TPaintFailure& f) { return f.Form == Form; }),
                        failedPaints_.end());
}

void TApplication::HandlePaintException(TForm* Form) {
    if (!std::current_exception()) return;
    try {
        std::string text = CurrentMessage();
        RECT outer{};
        if (Form->HandleAllocated()) GetWindowRect(Form->Handle(), &outer);
        const int width = outer.right - outer.left, height = outer.bottom - outer.top;
        auto failure = std::find_if(failedPaints_.begin(), failedPaints_.end(),
                                    [Form](const TPaintFailure& f) { return f.Form == Form; });
        if (failure == failedPaints_.end()) {
            failedPaints_.push_back({Form, std::move(text), width, height, false});
        } else if (failure->Retried && failure->Text == text && failure->Width == width &&
                   failure->Height == height) {
            // Seen and tried again already; an exposure (the dialog's own
            // going among them) is no reason to show it once more.
            return;
        } else {
            *failure = {Form, std::move(text), width, height, false};
        }
    } catch (...) {
        // No memory to note it: show it, and the next failure is noted anew.
    }
    HandleException(Form);
}

void TApplication::RepaintFailedForms() {
    for (TPaintFailure& failure : failedPaints_) {
        if (failure.Retried) continue;
        failure.Retried = true;
        if (failure.Form->HandleAllocated()) InvalidateRect(failure.Form->Handle(), nullptr, TRUE);
    }
}

void TApplication::ShowException(const Exception* E) {
    std::string text = E != nullptr ? E->Message() : std::string();
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    const char* caption = title_.empty() ? "Error" : title_.c_str();
    if (showingException_) {
        // The dialog already showing runs a message loop; a second error from
        // it would open dialog after dialog. It goes to standard error alone.
        std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
        return;
    }
    showingException_ = true;
    struct TShowing {
        bool& Flag;
        ~TShowing() { Flag = false; }
    } showing{showingException_};
    HWND owner =
        mainForm_ != nullptr && mainForm_->HandleAllocated() ? mainForm_->Handle() : nullptr;
#ifdef _WIN32
    g_placeOwner = owner;
    g_placeHook = SetWindowsHookExA(WH_CBT, PlaceBox, nullptr, GetCurrentThreadId());
#endif
    const int answer = messageBox_(owner, text.c_str(), caption, MB_OK | MB_ICONERROR);
#ifdef _WIN32
    if (g_placeHook != nullptr) UnhookWindowsHookEx(g_placeHook);
    g_placeHook = nullptr;
#endif
    // Once the user has seen the error, failed paints are tried again: one
    // try per failure, never a loop. A dialog that could not be shown at all
    // (0) tries nothing, or a lasting failure would repaint for ever.
    if (answer != 0) RepaintFailedForms();
}

TRect PlaceExceptionDialog(const RECT* Owner, const RECT& WorkArea, POINT Pointer, int Width,
                           int Height) {
    RECT visible = WorkArea;
    if (Owner != nullptr) {
        const RECT part{std::max(Owner->left, WorkArea.left), std::max(Owner->top, WorkArea.top),
                        std::min(Owner->right, WorkArea.right),
                        std::min(Owner->bottom, WorkArea.bottom)};
        if (part.right > part.left && part.bottom > part.top) visible = part;
    }
    POINT centre{visible.left + (visible.right - visible.left) / 2,
                 visible.top + (visible.bottom - visible.top) / 2};
    if (Owner != nullptr &&
        (Owner->right - Owner->left >= WorkArea.right - WorkArea.left ||
         Owner->bottom - Owner->top >= WorkArea.bottom - WorkArea.top) &&
        Holds(visible, Pointer))
        centre = Pointer;
    const LONG x =
        std::max(WorkArea.left, std::min<LONG>(centre.x - Width / 2, WorkArea.right - Width));
    const LONG y =
        std::max(WorkArea.top, std::min<LONG>(centre.y - Height / 2, WorkArea.bottom - Height));
    return TRect(x, y, x + Width, y + Height);
}

void TApplication::HandleException(TObject* /*Sender*/) {
    if (!std::current_exception()) return;
    try {
        try {
            throw;
        } catch (const Exception& error) {
            ShowException(&error);
        } catch (const std::exception& error) {
            const Exception shown(error.what());
            ShowException(&shown);
        } catch (...) {
            const Exception shown("");
            ShowException(&shown);
        }
    } catch (...) {
        // Showing failed too (out of memory): say so where it cannot fail.
        std::fputs("An exception occurred while showing an exception\n", stderr);
    }
}
