// The main form: starts GDI+ when it is made and shuts it down when it
// closes, and answers every paint by drawing the radar chart in an off-screen
// bitmap that it copies to the window in one transfer.
#pragma once

#include <windows.h>

#include <vcl/Forms.h>

class TForm1 : public TForm {
public:  // published: the form resource binds OnClose to it by name
    void FormClose(TObject* Sender, TCloseAction& Action);

public:
    explicit TForm1(TComponent* Owner);
    void WndProc(TMessage& Message) override;

    // The class's name and the methods it publishes, for TForm.
    static const TClassInfo& ClassInfo();
};

// The main form, set when the application creates it.
extern TForm1* Form1;
// The token of the started GDI+, handed back to it at shut-down; 0 while GDI+
// is not started.
extern ULONG_PTR GdiplusToken;
