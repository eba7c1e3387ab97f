// Forms and the application: the window of a form, its designed properties
// read from the form resource, the default handling of its messages, and the
// application object that creates the forms, runs the message loop and shows
// exceptions.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/SysUtils.h"

// One window message as WndProc sees it; Result is what the window procedure
// returns.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// What closing a form does, as its OnClose handler leaves it: nothing, hide it,
// destroy it, or minimise it. Closing the main form with anything but caNone
// ends the application.
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = TClosure<TObject*, TCloseAction&>;

class TPropertyTable;

// A top-level window. The constructor reads the designed properties from the
// RT_RCDATA resource named after the class in upper case (TFORM1 for TForm1)
// and binds its events to the methods the class publishes. The window itself
// is made when first needed (Handle); until then the position, size and
// caption are kept here and given to the window when it is made. The main
// form's window destroyed by anything but the form ends the application.
//
// C++ cannot tell a base class's constructor the class being constructed, so
// each form class hands its TClassInfo to this constructor:
//
//   TForm1::TForm1(TComponent* Owner) : TForm(Owner, ClassInfo()) {}
class TForm : public TComponent {
public:
    TForm(TComponent* Owner, const TClassInfo& Class);
    ~TForm() override;

    // The name of the form's class (TForm1), which names its resource and window class.
    const std::string& ClassName() const { return class_->Name(); }

    // Every message of the window passes through here, inside the framework's
    // message dispatch, which hands any exception to Application.
    virtual void WndProc(TMessage& Message);

    // Asks the form to close: OnClose decides what happens (see TCloseAction).
    void Close();
    void Show();
    void Hide();
    bool Visible() const;

    // The window, made now if it does not exist yet. Raises EOSError if the
    // system cannot make it.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }

    // The outer rectangle, frame and caption included, in screen coordinates.
    int Left() const;
    void SetLeft(int Left);
    int Top() const;
    void SetTop(int Top);
    int Width() const;
    void SetWidth(int Width);
    int Height() const;
    void SetHeight(int Height);
    void SetBounds(int Left, int Top, int Width, int Height);

    // The client area, which only the window knows: these make the window.
    TRect ClientRect();
    int ClientWidth() { return ClientRect().Width(); }
    int ClientHeight() { return ClientRect().Height(); }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& Caption);
    // The background that erasing fills the client area with.
    TColor Color() const { return color_; }
    void SetColor(TColor Color);
    TFont* Font() { return &font_; }

    bool OldCreateOrder() const { return oldCreateOrder_; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    int TextHeight() const { return textHeight_; }

    TCloseEvent OnClose() const { return onClose_; }

protected:
    virtual void DoClose(TCloseAction& Action);
    // Destroys the form once the current message has been handled (caFree).
    void Release();

private:
    friend LRESULT CALLBACK FormWindowProc(HWND, UINT, WPARAM, LPARAM);

    void DefineProperties(TPropertyTable& Table);
    void CreateHandle();
    RECT WindowRect() const;
    void EraseBackground(TMessage& Message);

    const TClassInfo* class_;
    HWND handle_ = nullptr;
    bool destroying_ = false;  // in the destructor, which destroys the window
    int left_ = 0;
    int top_ = 0;
    int width_ = 320;
    int height_ = 240;
    std::string caption_;
    TColor color_ = clBtnFace;
    TFont font_;
    bool oldCreateOrder_ = false;
    int pixelsPerInch_ = 96;
    int textHeight_ = 13;
    TCloseEvent onClose_;
};

class TApplication : public TComponent {
public:
    // The function that shows the exception dialog: MessageBox, or a stand-in
    // that a test puts in its place to watch the dialogs.
    using TMessageBoxFunction = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);

    explicit TApplication(TComponent* Owner);
    ~TApplication() override;

    void Initialize();

    // Creates a form of class TFormClass owned by the application and stores
    // it in Reference. The first form created is the main form; its window is
    // made at once, so that a system that cannot show it fails here.
    template <class TFormClass>
    void CreateForm(TFormClass*& Reference) {
        Reference = nullptr;
        TFormClass* form = new TFormClass(this);
        Reference = form;
        if (mainForm_ == nullptr) {
            form->Handle();
            mainForm_ = form;
        }
    }

    // Shows the main form and handles messages until the application ends.
    void Run();
    // Handles every message waiting in the queue, then returns.
    void ProcessMessages();
    // Ends the application: the message loop returns once it sees the quit
    // message this posts.
    void Terminate();
    bool Terminated() const { return terminated_; }

    TForm* MainForm() const { return mainForm_; }
    const std::string& Title() const { return title_; }
    // The application's icon, which its forms' windows show: the program's
    // icon resource MAINICON at the system's big and small icon sizes, or
    // the system's application icon if the program has none.
    HICON Icon();
    HICON SmallIcon();
    void SetTitle(std::string Title) { title_ = std::move(Title); }

    // Shows the message of E in an error dialog titled with Title. Only one
    // such dialog is open at a time: an exception raised while one is showing
    // (the dialog handles messages, which may fail again) is written to
    // standard error only. When the dialog closes, every form whose paint
    // failed meanwhile is invalidated as a whole, so it is painted again
    // whether or not what made it fail is over: one try per failure. Should
    // that try fail the same way at the same size, the failure is not shown
    // again until something has changed (see HandlePaintException).
    void ShowException(const Exception* E);
    // Shows the exception being handled; call it inside a catch block.
    // Exceptions of other kinds are shown by their what(), others with an
    // empty message. Never throws.
    void HandleException(TObject* Sender);
    // HandleException for a paint of Form that failed. A failure the user has
    // seen, whose one try after the dialog failed again with the same message
    // at the same outer size, is not shown again: it waits for a new size,
    // the form shown again or a paint that works. Showing it would bring the
    // dialog back at every OK, and the form is disabled while it shows.
    void HandlePaintException(TForm* Form);

    void SetMessageBoxFunction(TMessageBoxFunction Function) { messageBox_ = Function; }

private:
    friend class TForm;
    friend LRESULT CALLBACK FormWindowProc(HWND, UINT, WPARAM, LPARAM);
    void FormDestroyed(TForm* Form);
    // Forms whose paint failed are painted anew once the error dialog closes.
    void RepaintFailedForms();
    // Form painted, or was shown again: whatever failed before is over.
    void ForgetPaintFailure(TForm* Form);
    // Handles one message; false once the quit message has arrived.
    bool ProcessMessage(MSG& Message);
    void Dispatch(const MSG& Message);

    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool showingException_ = false;
    // The last failed paint of a form: its message, the outer size it had,
    // and whether the one try after its dialog has been asked for.
    struct TPaintFailure {
        TForm* Form;
        std::string Text;
        int Width, Height;
        bool Retried;
    };
    std::vector<TPaintFailure> failedPaints_;
    std::string title_;
    TMessageBoxFunction messageBox_;
    HICON icon_ = nullptr;
    HICON smallIcon_ = nullptr;
};

// Where the exception display of Width x Height goes, given its owner's outer
// rectangle (none: null) and the work area of the owner's monitor: centred
// on the part of the owner in that area, and always inside it. An owner as
// wide or as tall as the area tells nothing by its middle (a desktop larger
// than the screen that shows it only makes that worse); there the pointer,
// where it lies on the owner, tells where the user looks.
TRect PlaceExceptionDialog(const RECT* Owner, const RECT& WorkArea, POINT Pointer, int Width,
                           int Height);

// The application object: lives for the whole run of the program.
extern TApplication* Application;
