#include <algorithm>
#include <cstdio>
#include <exception>

#include "vcl/Forms.h"

namespace {

TApplication g_application(nullptr);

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
    failedPaints_.erase(std::remove(failedPaints_.begin(), failedPaints_.end(), Form),
                        failedPaints_.end());
}

void TApplication::PaintFailed(TForm* Form) {
    if (std::find(failedPaints_.begin(), failedPaints_.end(), Form) == failedPaints_.end())
        failedPaints_.push_back(Form);
}

void TApplication::RepaintFailedForms() {
    std::vector<TForm*> forms;
    forms.swap(failedPaints_);
    for (TForm* form : forms)
        if (form->HandleAllocated()) InvalidateRect(form->Handle(), nullptr, TRUE);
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
    // Once the user has seen the error, failed paints are tried again: one
    // try per dialog, never a loop. A dialog that could not be shown at all
    // (0) tries nothing, or a lasting failure would repaint for ever.
    if (messageBox_(owner, text.c_str(), caption, MB_OK | MB_ICONERROR) != 0) RepaintFailedForms();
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
