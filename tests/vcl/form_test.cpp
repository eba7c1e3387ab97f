// Forms and the application object: designed properties read from the form
// resource, the window made from them, closing, erasing, and exceptions raised
// while a message is handled. Runs on a display of its own (run-on-xvfb.sh)
// with no window manager, so the window is exactly where it is put.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "vcl/Forms.h"

namespace {

// A message that makes the test form run its `OnMessage`.
constexpr UINT kRunTestCode = WM_APP + 1;

class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent* Owner, const TClassInfo& Class = ClassInfo())
        : TForm(Owner, Class) {}

    static std::vector<TPublishedMethod> Methods() {
        return {{"FormClose", &TTestForm::FormClose}, {"FormClick", &TTestForm::FormClick}};
    }
    static const TClassInfo& ClassInfo() {
        static const TClassInfo info("TTestForm", Methods());
        return info;
    }

    void FormClose(TObject* Sender, TCloseAction& Action) {
        closeSenders.push_back(Sender);
        actionsOffered.push_back(Action);
        Action = actionToTake;
    }
    void FormClick(TObject* /*Sender*/) {}

    void WndProc(TMessage& Message) override {
        if (Message.Msg == kRunTestCode) {
            OnMessage();
            Message.Result = 1;
            return;
        }
        if (Message.Msg == WM_PAINT && failPaint) {
            // As a paint whose buffer cannot be had: painting ends, then the error.
            PAINTSTRUCT paint;
            BeginPaint(Handle(), &paint);
            EndPaint(Handle(), &paint);
            throw EOutOfResources(paintError);
        }
        TForm::WndProc(Message);
    }

    std::vector<TObject*> closeSenders;
    std::vector<TCloseAction> actionsOffered;
    TCloseAction actionToTake = caHide;
    std::function<void()> OnMessage = [] {};
    bool failPaint = false;
    std::string paintError = "Cannot paint";
};

// The window's update region: its bounding box, empty when nothing is to paint.
RECT UpdateBox(HWND window) {
    RECT box{};
    if (!GetUpdateRect(window, &box, FALSE)) box = RECT{};
    return box;
}

bool IsWholeClientArea(HWND window, const RECT& box) {
    RECT client{};
    GetClientRect(window, &client);
    return box.left == 0 && box.top == 0 && box.right == client.right &&
           box.bottom == client.bottom && client.right > 0 && client.bottom > 0;
}

using FormTest = ApplicationTest;

// ---- Designed properties ----------------------------------------------------------

TEST_F(FormTest, ConstructorReadsTheDesignedProperties) {
    TTestForm form(nullptr);
    EXPECT_EQ(form.Name(), "TestForm1");
    EXPECT_EQ(form.Left(), 192);
    EXPECT_EQ(form.Top(), 107);
    EXPECT_EQ(form.Width(), 615);
    EXPECT_EQ(form.Height(), 582);
    EXPECT_EQ(form.Caption(), "Test form");
    EXPECT_EQ(form.Color(), clRed);
    EXPECT_EQ(form.Font()->Charset(), 0);  // ANSI_CHARSET
    EXPECT_EQ(form.Font()->Color(), clBlue);
    EXPECT_EQ(form.Font()->Height(), -13);
    EXPECT_EQ(form.Font()->Name(), "Courier New");
    EXPECT_EQ(form.Font()->Style(), TFontStyles() << fsBold << fsUnderline);
    EXPECT_TRUE(form.OldCreateOrder());
    EXPECT_EQ(form.PixelsPerInch(), 120);
    EXPECT_EQ(form.TextHeight(), 16);
    EXPECT_FALSE(form.HandleAllocated()) << "the window is made when first needed";
}

TEST_F(FormTest, OnCloseIsBoundToThePublishedMethodOfThisForm) {
    TTestForm form(nullptr);
    ASSERT_TRUE(form.OnClose());
    EXPECT_EQ(form.OnClose().Object(), &form);
    TCloseAction action = caHide;
    form.OnClose()(&form, action);
    EXPECT_EQ(form.closeSenders, std::vector<TObject*>{&form});
}

struct BadResource {
    const char* ClassName;  // its resource is the name in upper case
    const char* Message;
};

void PrintTo(const BadResource& bad, std::ostream* os) {
    *os << bad.ClassName;
}

const BadResource kBadResources[] = {
    {"TMisspelt", "Error reading Form1.Widht on line 5: Property Widht does not exist"},
    {"TWrongKind", "Error reading Form1.Width on line 2: Integer expected, found a string"},
    {"TOutOfRange", "Error reading Form1.Height on line 3: Value 40000 out of range (0..32767)"},
    {"TUnknownHandler",
     "Error reading Form1.OnClose on line 2: Method FormClos does not exist in TUnknownHandler"},
    {"TWrongHandler",
     "Error reading Form1.OnClose on line 2: Method FormClick has the wrong parameters for "
     "OnClose"},
    {"TUnknownColour", "Error reading Form1.Color on line 2: Unknown identifier clBtnFase"},
    {"TWrongClass",
     "Error reading Form1 on line 1: Class TForm2 found where TWrongClass was expected"},
    {"TMalformed", "Error reading Form1.Caption on line 2: Unterminated string"},
    {"TNoSuchForm", "Resource TNOSUCHFORM not found"},
};

class RefusesBadResource : public ApplicationTest,
                           public ::testing::WithParamInterface<BadResource> {};

TEST_P(RefusesBadResource, WithAMessageNamingPropertyAndLine) {
    const TClassInfo info(GetParam().ClassName, TTestForm::Methods());
    try {
        TTestForm form(nullptr, info);
        FAIL() << "constructed without an error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, RefusesBadResource, ::testing::ValuesIn(kBadResources),
                         [](const auto& info) { return std::string(info.param.ClassName); });

TEST_F(FormTest, AFormThatFailsToConstructLeavesItsOwner) {
    const TClassInfo info("TMisspelt", TTestForm::Methods());
    TTestForm* form = nullptr;
    EXPECT_THROW(form = new TTestForm(&app_, info), EReadError);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(app_.ComponentCount(), 0);
}

// ---- The window ---------------------------------------------------------------------

TEST_F(FormTest, WindowIsMadeFromTheDesign) {
    TTestForm form(nullptr);
    HWND window = form.Handle();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindow(window));
    char title[64] = {};
    GetWindowText(window, title, sizeof title);
    EXPECT_STREQ(title, "Test form");
    RECT outer;
    ASSERT_TRUE(GetWindowRect(window, &outer));
    EXPECT_EQ(outer.left, 192);
    EXPECT_EQ(outer.top, 107);
    EXPECT_EQ(outer.right - outer.left, 615);
    EXPECT_EQ(outer.bottom - outer.top, 582);
    // With no window manager there is no frame: the client area is the window.
    EXPECT_EQ(form.ClientWidth(), 615);
    EXPECT_EQ(form.ClientHeight(), 582);
}

// The form's window class carries the application's icon, big and small, as
// the program's MAINICON resource gives it at the system's sizes (shared
// loads of the same resource and size are the same handle), and the arrow.
TEST_F(FormTest, TheWindowClassHasTheApplicationsIconAndTheArrow) {
    TTestForm form(nullptr);
    HWND window = form.Handle();
    ASSERT_NE(window, nullptr);
    HINSTANCE module = GetModuleHandle(nullptr);
    const HANDLE big = LoadImage(module, "MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                 GetSystemMetrics(SM_CYICON), LR_SHARED);
    const HANDLE small = LoadImage(module, "MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                   GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(Application->Icon(), big);
    EXPECT_EQ(Application->SmallIcon(), small);
    EXPECT_EQ(GetClassLongPtr(window, GCLP_HICON), reinterpret_cast<ULONG_PTR>(big));
    EXPECT_EQ(GetClassLongPtr(window, GCLP_HICONSM), reinterpret_cast<ULONG_PTR>(small));
    EXPECT_EQ(GetClassLongPtr(window, GCLP_HCURSOR),
              reinterpret_cast<ULONG_PTR>(LoadCursor(nullptr, IDC_ARROW)));
}

TEST_F(FormTest, PositionAndSizeFollowTheWindow) {
    TTestForm form(nullptr);
    form.Handle();
    form.SetBounds(10, 20, 300, 200);
    app_.ProcessMessages();
    RECT outer;
    GetWindowRect(form.Handle(), &outer);
    EXPECT_EQ(outer.left, 10);
    EXPECT_EQ(outer.top, 20);
    EXPECT_EQ(outer.right, 310);
    EXPECT_EQ(outer.bottom, 220);
    EXPECT_EQ(form.Left(), 10);
    EXPECT_EQ(form.Width(), 300);
    form.SetCaption("Renamed");
    char title[64] = {};
    GetWindowText(form.Handle(), title, sizeof title);
    EXPECT_STREQ(title, "Renamed");
}

TEST_F(FormTest, DestroyingTheFormDestroysItsWindow) {
    TTestForm* form = nullptr;
    app_.CreateForm(form);
    HWND window = form->Handle();
    delete form;
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app_.MainForm(), nullptr);
    EXPECT_EQ(app_.ComponentCount(), 0);
}

TEST_F(FormTest, EraseFillsTheClientAreaWithTheFormsColour) {
    TTestForm form(nullptr);
    form.SetBounds(0, 0, 40, 30);
    TBitmap target;
    target.SetSize(50, 40);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(TRect(0, 0, 50, 40));

    const LRESULT erased = SendMessage(form.Handle(), WM_ERASEBKGND,
                                       reinterpret_cast<WPARAM>(target.Canvas()->Handle()), 0);
    EXPECT_NE(erased, 0) << "erasing reports that it erased";
    const auto pixel = [&](int x, int y) {
        return static_cast<const uint32_t*>(target.ScanLine(y))[x] & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(0, 0), 0xFF0000u) << "clRed";
    EXPECT_EQ(pixel(39, 29), 0xFF0000u);
    EXPECT_EQ(pixel(40, 29), 0xFFFFFFu) << "nothing beyond the client area";
    EXPECT_EQ(pixel(39, 30), 0xFFFFFFu);
}

// A size change of any kind repaints the whole client area, as a framework
// form's does: shrinking uncovers nothing, yet what was painted at the old
// size (or failed to be) must not stay.
struct SizeChange {
    const char* Label;
    int Width, Height;
};

void PrintTo(const SizeChange& change, std::ostream* os) {
    *os << change.Label;
}

const SizeChange kSizeChanges[] = {
    {"Narrower", 400, 582}, {"Shorter", 615, 300}, {"Smaller", 300, 200}, {"Larger", 700, 650}};

class ResizingAForm : public ApplicationTest, public ::testing::WithParamInterface<SizeChange> {};

TEST_P(ResizingAForm, InvalidatesItsWholeClientArea) {
    TTestForm form(nullptr);
    ShowAndPaint(form);
    const RECT before = UpdateBox(form.Handle());
    ASSERT_TRUE(IsRectEmpty(&before)) << "the first paint left something to paint";
    form.SetBounds(192, 107, GetParam().Width, GetParam().Height);
    const RECT after = UpdateBox(form.Handle());
    EXPECT_TRUE(IsWholeClientArea(form.Handle(), after))
        << after.left << "," << after.top << "-" << after.right << "," << after.bottom;
}

INSTANTIATE_TEST_SUITE_P(Forms, ResizingAForm, ::testing::ValuesIn(kSizeChanges),
                         [](const auto& info) { return std::string(info.param.Label); });

// ---- Closing --------------------------------------------------------------------------

TEST_F(FormTest, ClosingTheMainFormRunsOnCloseThenEndsTheApplication) {
    TTestForm* form = nullptr;
    app_.CreateForm(form);
    ASSERT_EQ(app_.MainForm(), form);
    SendMessage(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(form->closeSenders, std::vector<TObject*>{form});
    EXPECT_EQ(form->actionsOffered, std::vector<TCloseAction>{caHide});
    EXPECT_TRUE(IsWindow(form->Handle())) << "closing is not destroying";
    app_.ProcessMessages();
    EXPECT_TRUE(app_.Terminated());
}

TEST_F(FormTest, RunReturnsWhenTheMainFormIsClosed) {
    TTestForm* form = nullptr;
    app_.CreateForm(form);
    PostMessage(form->Handle(), WM_CLOSE, 0, 0);
    app_.Run();
    EXPECT_TRUE(app_.Terminated());
    EXPECT_TRUE(form->Visible()) << "Run shows the main form";
    EXPECT_EQ(form->closeSenders.size(), 1u);
}

// The main form's window destroyed from outside the form (DestroyWindow on
// its handle, as the Win32 layer does for a window another program
// destroyed) ends the application without OnClose; another form's does not.
TEST_F(FormTest, TheMainFormsWindowDestroyedFromOutsideEndsTheApplication) {
    TTestForm* main = nullptr;
    TTestForm* other = nullptr;
    app_.CreateForm(main);
    app_.CreateForm(other);
    DestroyWindow(other->Handle());
    app_.ProcessMessages();
    EXPECT_FALSE(app_.Terminated()) << "another form's window ended the application";
    DestroyWindow(main->Handle());
    EXPECT_FALSE(main->HandleAllocated());
    app_.ProcessMessages();
    EXPECT_TRUE(app_.Terminated());
    EXPECT_TRUE(main->closeSenders.empty()) << "nobody asked the form to close";
}

TEST_F(FormTest, OnCloseCanRefuse) {
    TTestForm* form = nullptr;
    app_.CreateForm(form);
    form->actionToTake = caNone;
    SendMessage(form->Handle(), WM_CLOSE, 0, 0);
    app_.ProcessMessages();
    EXPECT_FALSE(app_.Terminated());
    EXPECT_EQ(form->closeSenders.size(), 1u);
}

TEST_F(FormTest, ClosingAnotherFormHidesIt) {
    TTestForm* main = nullptr;
    TTestForm* other = nullptr;
    app_.CreateForm(main);
    app_.CreateForm(other);
    other->Show();
    ASSERT_TRUE(other->Visible());
    SendMessage(other->Handle(), WM_CLOSE, 0, 0);
    app_.ProcessMessages();
    EXPECT_FALSE(other->Visible());
    EXPECT_FALSE(app_.Terminated());
}

TEST_F(FormTest, ClosingWithCaFreeDestroysTheFormOnceItsMessageIsDone) {
    TTestForm* main = nullptr;
    TTestForm* other = nullptr;
    app_.CreateForm(main);
    app_.CreateForm(other);
    other->actionToTake = caFree;
    HWND window = other->Handle();
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(app_.ComponentCount(), 2) << "still there while its message is handled";
    app_.ProcessMessages();
    EXPECT_EQ(app_.ComponentCount(), 1);
    EXPECT_FALSE(IsWindow(window));
}

// ---- Exceptions while a message is handled ------------------------------------------------

struct Failure {
    const char* Label;
    std::function<void()> Raise;
    const char* Shown;
};

void PrintTo(const Failure& failure, std::ostream* os) {
    *os << failure.Label;
}

const Failure kFailures[] = {
    {"FrameworkException", [] { throw EOutOfResources("Out of memory"); }, "Out of memory."},
    {"EndsWithAPeriod", [] { throw Exception("Done."); }, "Done."},
    {"EndsWithPunctuationBeforePeriod", [] { throw Exception("Stop!"); }, "Stop!"},
    {"StandardException", [] { throw std::runtime_error("disk full"); }, "disk full."},
    {"SomethingElse", [] { throw 42; }, ""},
};

class ShowsAnExceptionFromWndProc : public ApplicationTest,
                                    public ::testing::WithParamInterface<Failure> {};

TEST_P(ShowsAnExceptionFromWndProc, InOneErrorDialog) {
    TTestForm* form = nullptr;
    app_.CreateForm(form);
    app_.SetTitle("Radar");
    form->OnMessage = GetParam().Raise;
    // The exception stays inside the window procedure: the call returns.
    EXPECT_EQ(SendMessage(form->Handle(), kRunTestCode, 0, 0), 0);
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(Dialogs()[0].Text, GetParam().Shown);
    EXPECT_EQ(Dialogs()[0].Caption, "Radar");
    EXPECT_EQ(Dialogs()[0].Type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_FALSE(app_.Terminated()) << "the application goes on";
}

INSTANTIATE_TEST_SUITE_P(Forms, ShowsAnExceptionFromWndProc, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST_F(FormTest, AnExceptionWhileTheDialogIsOpenGoesToStandardErrorOnly) {
    TTestForm* form = nullptr;
    app_.CreateForm(form);
    form->OnMessage = [] { throw Exception("First failure"); };
    // What the dialog's own message loop would do: handle a message that fails.
    WhileDialogShows([form] {
        form->OnMessage = [] { throw Exception("Second failure"); };
        SendMessage(form->Handle(), kRunTestCode, 0, 0);
    });
    ::testing::internal::CaptureStderr();
    SendMessage(form->Handle(), kRunTestCode, 0, 0);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(Dialogs()[0].Text, "First failure.");
    EXPECT_NE(errors.find("Second failure."), std::string::npos) << errors;

    // Once the dialog is closed, the next exception gets a dialog again.
    form->OnMessage = [] { throw Exception("Third failure"); };
    SendMessage(form->Handle(), kRunTestCode, 0, 0);
    ASSERT_EQ(Dialogs().size(), 2u);
    EXPECT_EQ(Dialogs()[1].Text, "Third failure.");
}

// A paint that failed was validated all the same; once the user has closed
// the error dialog the form is painted again, also when the paint failed
// inside the dialog's loop while another error showed. Other failures leave
// the window as it is.
struct FailureBeforeDialogCloses {
    const char* Label;
    bool PaintFails;         // the paint that shows the dialog
    bool PaintFailsInside;   // a paint inside the dialog's loop
    bool RepaintAfterwards;  // the form is to be painted once the dialog closes
};

void PrintTo(const FailureBeforeDialogCloses& failure, std::ostream* os) {
    *os << failure.Label;
}

const FailureBeforeDialogCloses kFailuresBeforeClose[] = {
    {"Paint", true, false, true},
    {"PaintWhileAPaintErrorShows", true, true, true},
    {"PaintWhileAnotherErrorShows", false, true, true},
    {"AnotherMessage", false, false, false},
};

class AfterTheErrorDialog : public ApplicationTest,
                            public ::testing::WithParamInterface<FailureBeforeDialogCloses> {};

TEST_P(AfterTheErrorDialog, TheFormIsPaintedAgainIfAPaintFailed) {
    const FailureBeforeDialogCloses& failure = GetParam();
    TTestForm* form = nullptr;
    app_.CreateForm(form);
    ShowAndPaint(*form);
    const HWND window = form->Handle();
    bool validInside = false;
    WhileDialogShows([&] {
        if (failure.PaintFailsInside) {
            form->failPaint = true;
            InvalidateRect(window, nullptr, TRUE);
            UpdateWindow(window);
        }
        const RECT box = UpdateBox(window);
        validInside = IsRectEmpty(&box);
    });
    ::testing::internal::CaptureStderr();
    if (failure.PaintFails) {
        form->failPaint = true;
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
    } else {
        form->OnMessage = [] { throw Exception("Not a paint"); };
        SendMessage(window, kRunTestCode, 0, 0);
    }
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_TRUE(validInside) << "a failed paint was asked for again while its error showed";
    const RECT after = UpdateBox(window);
    if (failure.RepaintAfterwards)
        EXPECT_TRUE(IsWholeClientArea(window, after))
            << after.left << "," << after.top << "-" << after.right << "," << after.bottom;
    else
        EXPECT_TRUE(IsRectEmpty(&after)) << "repainted after an error that was not a paint's";

    // The try then paints once the failure is over, with no further dialog.
    form->failPaint = false;
    app_.ProcessMessages();
    const RECT painted = UpdateBox(window);
    EXPECT_TRUE(IsRectEmpty(&painted));
    EXPECT_EQ(Dialogs().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Forms, AfterTheErrorDialog, ::testing::ValuesIn(kFailuresBeforeClose),
                         [](const auto& info) { return std::string(info.param.Label); });

// Once the one try after the dialog has failed the same way, what brings the
// error back: not an exposure (the dialog's own going makes one), but a new
// size, the form shown again, a paint that worked in between, or another
// error. Each of them shows one dialog, and its try then waits again.
struct ChangeAfterAFailedTry {
    const char* Label;
    std::function<void(TTestForm&)> Change;
    bool ShowsTheErrorAgain;
};

void PrintTo(const ChangeAfterAFailedTry& change, std::ostream* os) {
    *os << change.Label;
}

void Repaint(TTestForm& form, const RECT* area = nullptr) {
    InvalidateRect(form.Handle(), area, TRUE);
    UpdateWindow(form.Handle());
}

const ChangeAfterAFailedTry kChangesAfterAFailedTry[] = {
    {"Exposure", [](TTestForm& form) { Repaint(form); }, false},
    {"PartialExposure",
     [](TTestForm& form) {
         const RECT corner{0, 0, 40, 30};
         Repaint(form, &corner);
     },
     false},
    {"NewWidth", [](TTestForm& form) { form.SetWidth(form.Width() + 10); }, true},
    {"NewHeight", [](TTestForm& form) { form.SetHeight(form.Height() - 10); }, true},
    {"ShownAgain",
     [](TTestForm& form) {
         form.Hide();
         form.Show();
     },
     true},
    {"PaintWorkedInBetween",
     [](TTestForm& form) {
         form.failPaint = false;
         Repaint(form);
         form.failPaint = true;
         Repaint(form);
     },
     true},
    {"AnotherError",
     [](TTestForm& form) {
         form.paintError = "Cannot paint either";
         Repaint(form);
     },
     true},
};

class AfterAFailedTry : public ApplicationTest,
                        public ::testing::WithParamInterface<ChangeAfterAFailedTry> {};

TEST_P(AfterAFailedTry, OnlyAChangeShowsTheErrorAgain) {
    TTestForm* form = nullptr;
    app_.CreateForm(form);
    ShowAndPaint(*form);
    const HWND window = form->Handle();
    ::testing::internal::CaptureStderr();
    form->failPaint = true;
    Repaint(*form);
    ASSERT_EQ(Dialogs().size(), 1u);
    ASSERT_TRUE(IsWholeClientArea(window, UpdateBox(window))) << "no try after the dialog";
    // Bounded: were the dialog to come back at every OK, this would never end.
    PumpMessages(100);
    ASSERT_EQ(Dialogs().size(), 1u) << "the try that failed the same way showed the error again";
    const RECT waiting = UpdateBox(window);
    EXPECT_TRUE(IsRectEmpty(&waiting)) << "the failed try asked for yet another";

    GetParam().Change(*form);
    RECT update{};
    for (int waited = 0; waited < 5000 && GetUpdateRect(window, &update, FALSE); ++waited) {
        PumpMessages(100);
        Sleep(1);
    }
    const size_t expected = GetParam().ShowsTheErrorAgain ? 2 : 1;
    EXPECT_EQ(Dialogs().size(), expected);
    // And no loop after it: its try fails, and the form waits again.
    PumpMessages(100);
    EXPECT_EQ(Dialogs().size(), expected);
    const RECT after = UpdateBox(window);
    EXPECT_TRUE(IsRectEmpty(&after));
    EXPECT_TRUE(IsWindowEnabled(window)) << "no dialog is up, yet the form takes no input";
    ::testing::internal::GetCapturedStderr();
}

INSTANTIATE_TEST_SUITE_P(Forms, AfterAFailedTry, ::testing::ValuesIn(kChangesAfterAFailedTry),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST_F(FormTest, ErrorDialogBelongsToTheMainForm) {
    TTestForm* form = nullptr;
    app_.CreateForm(form);
    form->OnMessage = [] { throw Exception("x"); };
    SendMessage(form->Handle(), kRunTestCode, 0, 0);
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(Dialogs()[0].Owner, form->Handle());
    EXPECT_EQ(Dialogs()[0].Caption, "Error") << "no Title set";
}

}  // namespace
