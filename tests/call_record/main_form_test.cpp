// The main form, its paint cycle and the program's entry as calls: what
// TForm1 and WinMain ask of Win32, GDI+ and the framework, in order and with
// every argument, where the picture cannot tell (a buffer larger than the
// client area, a fill or a copy of another size, the buffer destroyed after
// painting ends, GDI+ started and stopped). Runs on a display of its own with
// no window manager (run-on-xvfb.sh).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "TestSupport.h"
#include "Unit1.h"
#include "call_record.h"
#include "chart_calls.h"
#include "vcl/FormStream.h"

std::string CloseActionName(TCloseAction action) {
    static const char* const names[] = {"caNone", "caHide", "caFree", "caMinimize"};
    return names[action];
}

// The framework's enumeration is global, so its printer is too.
void PrintTo(TCloseAction action, std::ostream* os) {
    *os << CloseActionName(action);
}

namespace {

using call_record::ChartCalls;
using call_record::ColourRef;
using call_record::Recording;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A frame as a window manager's: 8 pixels wide, under a caption 23 high. It
// makes the client area smaller than the form's Width x Height, as it is
// wherever the form has a frame.
constexpr RECT kFrame{8, 31, 8, 8};

std::string Text(long value) {
    return std::to_string(value);
}

const char kStartup[] =
    "GdiplusStartup(&GdiplusToken, {version 1, callback null, suppress background thread 0, "
    "suppress external codecs 0}, null) -> token1";

class MainFormCalls : public ApplicationTest {
protected:
    MainFormCalls() { call_record::SetFrameWidths(kFrame); }
    ~MainFormCalls() override {
        // As the program ends: a close shuts GDI+ down.
        if (Form1 != nullptr && Form1->HandleAllocated())
            SendMessage(Form1->Handle(), WM_CLOSE, 0, 0);
        // A form that never had a window was never closed.
        if (GdiplusToken != 0) Gdiplus::GdiplusShutdown(GdiplusToken);
        GdiplusToken = 0;
        Form1 = nullptr;
        call_record::SetFrameWidths(RECT{0, 0, 0, 0});
    }

    // Shown, with every paint its showing asks for done.
    void ShowMainForm() {
        app_.CreateForm(Form1);
        ShowAndPaint(*Form1);
        UpdateWindow(Form1->Handle());
    }
    // The names the record gives to what the program is handed.
    void NameTheProgramsThings(Recording& record) {
        record.Name(GetModuleHandle(nullptr), "program");
        record.Name(&GdiplusToken, "&GdiplusToken");
        if (Form1 != nullptr) record.Name(Form1->Handle(), "form");
    }
    // Paints the whole window now, as uncovering it does.
    void Repaint() {
        InvalidateRect(Form1->Handle(), nullptr, TRUE);
        UpdateWindow(Form1->Handle());
    }
};

// ---- The paint cycle ------------------------------------------------------------

struct WindowSize {
    const char* Label;
    int Width, Height;
};

void PrintTo(const WindowSize& size, std::ostream* os) {
    *os << size.Label << " " << size.Width << " x " << size.Height;
}

const WindowSize kWindowSizes[] = {
    {"AsDesigned", 615, 582},
    {"LargerThanTheChart", 900, 700},
    {"CroppingTheChart", 250, 200},
};

class PaintCycleCalls : public MainFormCalls, public ::testing::WithParamInterface<WindowSize> {};

// One paint, as the record reads it: painting begins (the form erases with
// its colour), a buffer of the outer size, the client rectangle filled black,
// the chart drawn on the buffer's DC, one copy of the outer size, the buffer
// destroyed, painting ended with the same paint structure.
TEST_P(PaintCycleCalls, AreTheCyclesCallsInOrder) {
    const WindowSize size = GetParam();
    ShowMainForm();
    Form1->SetBounds(192, 107, size.Width, size.Height);
    app_.ProcessMessages();
    UpdateWindow(Form1->Handle());
    ASSERT_EQ(Form1->Width(), size.Width);
    ASSERT_EQ(Form1->Height(), size.Height);
    const std::string width = Text(size.Width), height = Text(size.Height);
    const std::string client = "(0, 0, " + Text(size.Width - kFrame.left - kFrame.right) + ", " +
                               Text(size.Height - kFrame.top - kFrame.bottom) + ")";

    Recording record;
    NameTheProgramsThings(record);
    Repaint();

    std::vector<std::string> expected = {
        "BeginPaint(form, paint1) -> dc1",
        "  TForm::WndProc(WM_ERASEBKGND, dc1, 0) -> 1",
        "    CreateSolidBrush(" + ColourRef(GetSysColor(COLOR_BTNFACE)) + ") -> brush1",
        "    FillRect(dc1, " + client + ", brush1)",
        "    DeleteObject(brush1)",
        "CreateCompatibleDC(null) -> dc2",
        "CreateDIBSection(dc2, " + width + " x " + height +
            ", 32 bits, top-down, BI_RGB, DIB_RGB_COLORS, no section, 0) -> bitmap1",
        "CreateSolidBrush(0x00000000) -> brush2",  // clBlack
        "FillRect(dc2, " + client + ", brush2)",
    };
    for (const std::string& call : ChartCalls("dc2 holding bitmap1")) expected.push_back(call);
    for (const std::string& call : {
             "BitBlt(dc1, 0, 0, " + width + ", " + height + ", dc2, 0, 0, SRCCOPY)",
             std::string("DeleteObject(bitmap1)"),
             std::string("DeleteObject(brush2)"),
             std::string("DeleteDC(dc2)"),
             std::string("EndPaint(form, paint1)"),
         })
        expected.push_back(call);
    EXPECT_THAT(record.Calls(), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PaintCycleCalls, ::testing::ValuesIn(kWindowSizes),
                         [](const auto& info) { return std::string(info.param.Label); });

// ---- Message routing ------------------------------------------------------------

struct RoutedMessage {
    const char* Label;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    const char* Recorded;  // as TForm::WndProc is recorded, without its result
};

void PrintTo(const RoutedMessage& message, std::ostream* os) {
    *os << message.Label;
}

const RoutedMessage kRoutedMessages[] = {
    {"Null", WM_NULL, 0, 0, "TForm::WndProc(0x0000, 0, 0)"},
    {"Move", WM_MOVE, 0, 0x00140010, "TForm::WndProc(0x0003, 0, 1310736)"},
    {"Size", WM_SIZE, 0, 0x00C80190, "TForm::WndProc(0x0005, 0, 13107600)"},
    {"Activate", WM_ACTIVATE, 1, 0, "TForm::WndProc(0x0006, 1, 0)"},
    {"KeyDown", WM_KEYDOWN, 'A', 1, "TForm::WndProc(0x0100, 65, 1)"},
    {"MouseMove", WM_MOUSEMOVE, 0, 0x00050005, "TForm::WndProc(0x0200, 0, 327685)"},
    {"ApplicationsOwn", WM_USER + 1, 7, 9, "TForm::WndProc(0x0401, 7, 9)"},
    {"Close", WM_CLOSE, 0, 0, "TForm::WndProc(WM_CLOSE, 0, 0)"},
};

class RoutingCalls : public MainFormCalls, public ::testing::WithParamInterface<RoutedMessage> {};

// Every message but WM_PAINT goes to the form as it came, once, and what the
// form answers is the answer.
TEST_P(RoutingCalls, EveryMessageButPaintGoesToTheForm) {
    ShowMainForm();
    Recording record;
    NameTheProgramsThings(record);
    TMessage message{GetParam().Msg, GetParam().WParam, GetParam().LParam, 12345};
    Form1->WndProc(message);
    EXPECT_THAT(record.TopLevelCalls(), ElementsAre(std::string(GetParam().Recorded) + " -> " +
                                                    Text(long(message.Result))));
}

INSTANTIATE_TEST_SUITE_P(Messages, RoutingCalls, ::testing::ValuesIn(kRoutedMessages),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST_F(MainFormCalls, PaintIsAnsweredByThePaintCycleAlone) {
    ShowMainForm();
    Recording record;
    NameTheProgramsThings(record);
    TMessage message{WM_PAINT, 0, 0, 12345};
    Form1->WndProc(message);
    EXPECT_EQ(message.Result, 0);
    EXPECT_THAT(record.CallsOf({"TForm::WndProc"}), IsEmpty());
    ASSERT_FALSE(record.Calls().empty());
    EXPECT_EQ(record.Calls().front(), "BeginPaint(form, paint1) -> dc1");
    EXPECT_EQ(record.Calls().back(), "EndPaint(form, paint1)");
}

// ---- GDI+ started and shut down ---------------------------------------------------

// Started inside the form's constructor, once the designed properties have
// been read from TFORM1: the form is not yet the application's Form1 and has
// no window, but already has its design.
TEST_F(MainFormCalls, GdiplusIsStartedDuringConstructionOnceTheDesignIsLoaded) {
    Recording record;
    NameTheProgramsThings(record);
    struct {
        bool Started = false, FormSet = false, Window = false, OnClose = false;
        std::string Caption;
        int Left = 0, Top = 0, Width = 0, Height = 0;
    } seen;
    record.Before("GdiplusStartup", [&] {
        auto* form = dynamic_cast<TForm*>(app_.Components(app_.ComponentCount() - 1));
        ASSERT_NE(form, nullptr);
        seen.Started = true;
        seen.FormSet = Form1 != nullptr;
        seen.Window = form->HandleAllocated();
        seen.OnClose = bool(form->OnClose());
        seen.Caption = form->Caption();
        seen.Left = form->Left(), seen.Top = form->Top();
        seen.Width = form->Width(), seen.Height = form->Height();
    });
    app_.CreateForm(Form1);

    EXPECT_THAT(record.CallsOf({"FindResourceA", "Gdiplus"}),
                ElementsAre("FindResourceA(program, \"TFORM1\", RT_RCDATA)", kStartup));
    ASSERT_TRUE(seen.Started);
    EXPECT_FALSE(seen.FormSet) << "started after the form was made";
    EXPECT_FALSE(seen.Window) << "started after the form's window was made";
    EXPECT_TRUE(seen.OnClose);
    EXPECT_EQ(seen.Caption, "Form1");
    EXPECT_EQ(seen.Left, 192);
    EXPECT_EQ(seen.Top, 107);
    EXPECT_EQ(seen.Width, 615);
    EXPECT_EQ(seen.Height, 582);
    EXPECT_NE(GdiplusToken, 0u);
}

// Over a whole life (made, shown, painted, two close requests): started once,
// shut down once, from the close, with the token start-up gave.
TEST_F(MainFormCalls, GdiplusIsStartedOnceAndShutDownOnceByTheClose) {
    Recording record;
    NameTheProgramsThings(record);
    ShowMainForm();
    record.Name(Form1->Handle(), "form");
    Repaint();
    PostMessage(Form1->Handle(), WM_CLOSE, 0, 0);
    PostMessage(Form1->Handle(), WM_CLOSE, 0, 0);
    app_.Run();

    EXPECT_THAT(record.CallsOf({"Gdiplus"}), ElementsAre(kStartup, "GdiplusShutdown(token1)"));
    const std::vector<std::string>& calls = record.Calls();
    const auto shutdown = std::find(calls.begin(), calls.end(), "  GdiplusShutdown(token1)");
    ASSERT_NE(shutdown, calls.end());
    ASSERT_NE(shutdown, calls.begin());
    EXPECT_EQ(*(shutdown - 1), "TForm::WndProc(WM_CLOSE, 0, 0) -> 0") << "shut down from the close";
    EXPECT_EQ(GdiplusToken, 0u);
}

class FormCloseCalls : public MainFormCalls, public ::testing::WithParamInterface<TCloseAction> {};

// FormClose hands the stored token back and leaves Action as it found it.
TEST_P(FormCloseCalls, ShutsGdiplusDownWithTheStoredTokenAndLeavesTheAction) {
    ShowMainForm();
    const ULONG_PTR stored = GdiplusToken;
    ASSERT_NE(stored, 0u);
    Recording record;
    record.Name(reinterpret_cast<const void*>(stored), "the stored token");
    TCloseAction action = GetParam();
    Form1->FormClose(Form1, action);
    EXPECT_EQ(action, GetParam());
    EXPECT_THAT(record.Calls(), ElementsAre("GdiplusShutdown(the stored token)"));
}

std::string ActionName(const ::testing::TestParamInfo<TCloseAction>& info) {
    return CloseActionName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Actions, FormCloseCalls,
                         ::testing::Values(caNone, caHide, caFree, caMinimize), ActionName);

// TFORM1 binds OnClose to FormClose by name, and the form's OnClose is the
// method the class publishes under that name.
TEST_F(MainFormCalls, OnCloseIsBoundToFormCloseByNameFromTheFormResource) {
    HMODULE module = GetModuleHandle(nullptr);
    HRSRC info = FindResource(module, "TFORM1", RT_RCDATA);
    ASSERT_NE(info, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, info)));
    const TStreamObject design =
        ParseFormStream(std::string_view(bytes, SizeofResource(module, info)));
    const TStreamProperty* onClose = nullptr;
    for (const TStreamProperty& property : design.Properties)
        if (property.Name == "OnClose") onClose = &property;
    ASSERT_NE(onClose, nullptr);
    EXPECT_EQ(onClose->Value.Kind, TStreamValue::TKind::Identifier);
    EXPECT_EQ(onClose->Value.Text, "FormClose");

    app_.CreateForm(Form1);
    const TCloseEvent handler = Form1->OnClose();
    EXPECT_EQ(handler.Object(), Form1);
    EXPECT_TRUE(handler.Method() == static_cast<TCloseEvent::TMethod>(&TForm1::FormClose));
}

// ---- The entry ------------------------------------------------------------------

// What ends the program early, and where. A system call fails as it can,
// with a result and the last error, and the framework raises its own error;
// the entry's other catches (a standard exception, any other object) have
// no system failure to reach them, so those are thrown from the framework's
// own C++ calls (ReadComponent, TForm::Show), never through a C function.
enum class Reached { NoForm, FormWithoutWindow, FormWithWindow };

struct EscapingError {
    const char* Label;
    std::function<void(Recording&)> Arrange;
    Reached Made;  // how far making the main form got
    const char* Shown;
};

void PrintTo(const EscapingError& error, std::ostream* os) {
    *os << error.Label;
}

const EscapingError kEscapingErrors[] = {
    {"FrameworkErrorFindingTheDesign",
     [](Recording& r) { r.FailNextCall("FindResourceA", ERROR_RESOURCE_NAME_NOT_FOUND); },
     Reached::NoForm, "Resource TFORM1 not found."},
    {"FrameworkErrorMakingTheWindow",
     [](Recording& r) { r.FailNextCall("CreateWindowExA", ERROR_NOT_ENOUGH_MEMORY); },
     Reached::FormWithoutWindow,
     "Cannot create the window of Form1: Not enough memory resources are available to process "
     "this command."},
    {"StandardErrorMakingTheForm",
     [](Recording& r) {
         r.Before("ReadComponent", [] { throw std::runtime_error("Lost the display"); });
     },
     Reached::NoForm, "Lost the display."},
    {"OtherObjectMakingTheForm", [](Recording& r) { r.Before("ReadComponent", [] { throw 42; }); },
     Reached::NoForm, ""},
    {"FrameworkErrorInTheLoop",
     [](Recording& r) { r.FailNextCall("GetMessageA", ERROR_INVALID_WINDOW_HANDLE); },
     Reached::FormWithWindow, "The message queue failed."},
    {"StandardErrorRunning",
     [](Recording& r) { r.Before("TForm::Show", [] { throw std::length_error("Too long"); }); },
     Reached::FormWithWindow, "Too long."},
    {"OtherObjectRunning", [](Recording& r) { r.Before("TForm::Show", [] { throw "a string"; }); },
     Reached::FormWithWindow, ""},
};

class EntryCalls : public MainFormCalls, public ::testing::WithParamInterface<EscapingError> {};

TEST_P(EntryCalls, ShowsTheErrorOnceAndEndsWithOne) {
    Recording record;
    GetParam().Arrange(record);
    const int code = WinMain(GetModuleHandle(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(Dialogs()[0].Text, GetParam().Shown);
    EXPECT_EQ(Dialogs()[0].Caption, "Error");
    EXPECT_EQ(Dialogs()[0].Type, UINT(MB_OK | MB_ICONERROR));
    // Over the main form once it has a window.
    switch (GetParam().Made) {
        case Reached::NoForm:
            EXPECT_EQ(Form1, nullptr);
            EXPECT_EQ(Dialogs()[0].Owner, nullptr);
            break;
        case Reached::FormWithoutWindow:
            ASSERT_NE(Form1, nullptr);
            EXPECT_FALSE(Form1->HandleAllocated());
            EXPECT_EQ(Dialogs()[0].Owner, nullptr);
            break;
        case Reached::FormWithWindow:
            ASSERT_NE(Form1, nullptr);
            ASSERT_TRUE(Form1->HandleAllocated());
            EXPECT_EQ(Dialogs()[0].Owner, Form1->Handle());
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, EntryCalls, ::testing::ValuesIn(kEscapingErrors),
                         [](const auto& info) { return std::string(info.param.Label); });

// Closed after its first paint, the program ends with 0, having started and
// shut down GDI+ once each and shown nothing.
TEST_F(MainFormCalls, EntryEndsWithZeroOnceTheFormIsClosed) {
    Recording record;
    NameTheProgramsThings(record);
    record.After("EndPaint", [] { PostMessage(Form1->Handle(), WM_CLOSE, 0, 0); });
    const int code = WinMain(GetModuleHandle(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_THAT(record.CallsOf({"Gdiplus"}), ElementsAre(kStartup, "GdiplusShutdown(token1)"));
}

}  // namespace
