// What the window tests share: a fresh application object for each test, and
// error dialogs recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Forms.h"

struct RecordedDialog {
    HWND Owner;
    std::string Text;
    std::string Caption;
    UINT Type;
};

inline std::vector<RecordedDialog>& Dialogs() {
    static std::vector<RecordedDialog> dialogs;
    return dialogs;
}

// Runs once inside the next dialog, as the messages its modal loop handles would.
inline std::function<void()>& DialogAction() {
    static std::function<void()> action;
    return action;
}
inline void WhileDialogShows(std::function<void()> action) {
    DialogAction() = std::move(action);
}

inline int WINAPI RecordDialog(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    Dialogs().push_back({owner, text, caption, type});
    if (auto action = std::exchange(DialogAction(), nullptr)) action();
    return IDOK;
}

// Puts a new application object in the place of the program's for the
// test, with dialogs recorded, and leaves no window or message behind.
class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest() : saved_(Application) {
        Application = &app_;
        app_.SetMessageBoxFunction(&RecordDialog);
        Dialogs().clear();
        DialogAction() = nullptr;
    }
    // Shows `form` and handles messages until its first paint is done: that
    // paint comes through the message loop once the X server (or Windows)
    // has shown the window.
    void ShowAndPaint(TForm& form) {
        form.Show();
        ProcessUntilPainted(form.Handle());
    }
    // Handles messages until `window` has nothing left to paint, for 5 s at most.
    void ProcessUntilPainted(HWND window) {
        RECT update;
        for (int waited = 0; waited < 5000; ++waited) {
            app_.ProcessMessages();
            if (!GetUpdateRect(window, &update, FALSE)) return;
            Sleep(1);
        }
    }
    ~ApplicationTest() override {
        while (app_.ComponentCount() > 0) delete app_.Components(app_.ComponentCount() - 1);
        // Whatever is left in the queue (a quit message, a posted close) would
        // reach the next test.
        MSG message;
        for (int i = 0; i < 1000 && PeekMessage(&message, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessage(&message);
        Application = saved_;
    }

    // Handles waiting messages, at most `limit`; returns how many there were.
    int PumpMessages(int limit) {
        MSG message;
        int handled = 0;
        while (handled < limit && PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            ++handled;
            if (message.message != WM_QUIT) DispatchMessage(&message);
        }
        return handled;
    }

    TApplication* saved_;
    TApplication app_{nullptr};
};
