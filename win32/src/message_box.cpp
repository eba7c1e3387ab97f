// MessageBox: a modal dialog (the driver's, driver.h) with the caption, the
// text and an OK button. Like Win32's, its loop goes on dispatching the
// thread's messages, so the program's other windows keep painting; the owner
// window takes no input meanwhile. The text also goes to stderr, where it
// stays readable when there is no display at all.
#include <windows.h>

#include <cstdio>
#include <string>

#include "api_edge.h"
#include "driver.h"
#include "message_queue.h"

using namespace win32;

namespace {

// Runs the dialog's modal loop; true, with its exit code, if it met a WM_QUIT.
bool RunModal(const MessageDialog& dialog, int& quitCode) {
    while (!dialog.Done()) {
        MSG msg;
        while (!dialog.Done() && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quitCode = static_cast<int>(msg.wParam);
                return true;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!dialog.Done()) WaitForActivity(-1);
    }
    return false;
}

int ShowMessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT) {
    const std::string text = lpText != nullptr ? lpText : "";
    const std::string caption = lpCaption != nullptr ? lpCaption : "Error";  // Win32's default
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    Driver& driver = OpenDriver();
    if (!HasDisplay(driver)) return IDOK;

    int quitCode = 0;
    bool quit = false;
    {
        // The owner takes no input while the box shows, and is enabled
        // again however the box ends.
        struct DisabledOwner {
            HWND Owner;
            bool Disabled;
            ~DisabledOwner() {
                if (Disabled && IsWindow(Owner)) EnableWindow(Owner, TRUE);
            }
        } owner{hWnd, IsWindow(hWnd) && IsWindowEnabled(hWnd)};
        if (owner.Disabled) EnableWindow(hWnd, FALSE);
        const std::unique_ptr<MessageDialog> dialog = driver.OpenMessageDialog(hWnd, caption, text);
        quit = RunModal(*dialog, quitCode);
    }
    // A WM_QUIT ends the box and is left for the program's own loop, as on Win32.
    if (quit) PostQuitMessage(quitCode);
    return IDOK;
}

}  // namespace

extern "C" {

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    return Guarded(0, [&] { return ShowMessageBox(hWnd, lpText, lpCaption, uType); });
}

}  // extern "C"
