// The program's main form, TForm1, driven in-process: its design, GDI+
// started and shut down once, and the paint cycle, whose failure must end
// painting and show one error. Runs on a display of its own with no window
// manager (run-on-xvfb.sh).
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestSupport.h"
#include "Unit1.h"
#include "win32_testing.h"

namespace {

// GDI+ answers a call only while it is started.
bool GdiplusStarted() {
    const Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0, 0, 0));
    return brush.GetLastStatus() == Gdiplus::Ok;
}

// TForm1 as it is, but noting the DC that each paint erases, which is the
// one BeginPaint gave it, and counting the paints that got through.
class TPaintWatch : public TForm1 {
public:
    using TForm1::TForm1;
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_ERASEBKGND) paintDc = reinterpret_cast<HDC>(Message.WParam);
        TForm1::WndProc(Message);
        if (Message.Msg == WM_PAINT) ++painted;
    }
    HDC paintDc = nullptr;
    int painted = 0;
};

class MainForm : public ApplicationTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(GdiplusStarted()) << "a test before this one left GDI+ started";
        CreateMainForm();
    }
    virtual void CreateMainForm() { app_.CreateForm(Form1); }
    void TearDown() override {
        Win32TestSetPixelLimit(0);
        // As the program ends: a close shuts GDI+ down.
        if (Form1 != nullptr) SendMessage(Form1->Handle(), WM_CLOSE, 0, 0);
        Form1 = nullptr;
    }

    // Paints the whole window now, as the first showing does.
    void Repaint() {
        InvalidateRect(Form1->Handle(), nullptr, TRUE);
        UpdateWindow(Form1->Handle());
    }
    bool UpdateRegionEmpty() {
        RECT region;
        return !GetUpdateRect(Form1->Handle(), &region, FALSE);
    }
};

TEST_F(MainForm, IsTheDesignedForm) {
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(app_.MainForm(), Form1);
    EXPECT_EQ(Form1->Name(), "Form1");
    EXPECT_EQ(Form1->Caption(), "Form1");
    EXPECT_EQ(Form1->Color(), clBtnFace);
    EXPECT_EQ(Form1->Font()->Charset(), 1);  // DEFAULT_CHARSET
    EXPECT_EQ(Form1->Font()->Color(), clWindowText);
    EXPECT_EQ(Form1->Font()->Height(), -11);
    EXPECT_EQ(Form1->Font()->Name(), "MS Sans Serif");
    EXPECT_TRUE(Form1->Font()->Style().Empty());
    EXPECT_FALSE(Form1->OldCreateOrder());
    EXPECT_EQ(Form1->PixelsPerInch(), 96);
    EXPECT_EQ(Form1->TextHeight(), 13);
    ASSERT_TRUE(Form1->OnClose());
    EXPECT_EQ(Form1->OnClose().Object(), Form1);
}

TEST_F(MainForm, WindowIsTitledForm1At192x107Sized615x582) {
    char title[32] = {};
    GetWindowText(Form1->Handle(), title, sizeof title);
    EXPECT_STREQ(title, "Form1");
    RECT outer;
    ASSERT_TRUE(GetWindowRect(Form1->Handle(), &outer));
    EXPECT_EQ(outer.left, 192);
    EXPECT_EQ(outer.top, 107);
    EXPECT_EQ(outer.right, 192 + 615);
    EXPECT_EQ(outer.bottom, 107 + 582);
}

TEST_F(MainForm, StartsGdiplusAndAClosingShutsItDown) {
    EXPECT_NE(GdiplusToken, 0u);
    EXPECT_TRUE(GdiplusStarted());
    SendMessage(Form1->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(GdiplusToken, 0u);
    EXPECT_FALSE(GdiplusStarted());
    app_.ProcessMessages();
    EXPECT_TRUE(app_.Terminated());
}

TEST_F(MainForm, ASecondCloseRequestIsHarmless) {
    // Both requests are queued before the first is handled, as two clicks on
    // the close button are.
    PostMessage(Form1->Handle(), WM_CLOSE, 0, 0);
    PostMessage(Form1->Handle(), WM_CLOSE, 0, 0);
    app_.Run();
    EXPECT_TRUE(app_.Terminated());
    EXPECT_EQ(GdiplusToken, 0u) << "the token is not handed back twice";
    EXPECT_FALSE(GdiplusStarted());
    SendMessage(Form1->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(MainForm, PaintingValidatesTheWindow) {
    ShowAndPaint(*Form1);
    Repaint();
    EXPECT_TRUE(UpdateRegionEmpty());
    EXPECT_TRUE(Dialogs().empty());
}

struct PaintFailure {
    const char* Label;
    std::function<void()> Cause;
    std::function<void()> Remove;
    // A size of the window other than Cause's at which the paint fails too.
    std::function<void()> OtherFailingSize;
};

void PrintTo(const PaintFailure& failure, std::ostream* os) {
    *os << failure.Label;
}

const PaintFailure kPaintFailures[] = {
    // 32767 x 32767 x 4 bytes: beyond what a 32-bit process can address.
    {"BufferTooLarge", [] { Form1->SetBounds(0, 0, 32767, 32767); },
     [] { Form1->SetBounds(192, 107, 615, 582); }, [] { Form1->SetBounds(0, 0, 32767, 30000); }},
    {"NoMemoryForTheBuffer", [] { Win32TestSetPixelLimit(1); }, [] { Win32TestSetPixelLimit(0); },
     [] { Form1->SetBounds(192, 107, 700, 600); }},
};

class PaintCycleFailure : public MainForm, public ::testing::WithParamInterface<PaintFailure> {
protected:
    void CreateMainForm() override {
        app_.CreateForm(watch_);
        Form1 = watch_;
    }
    TPaintWatch* watch_ = nullptr;
};

TEST_P(PaintCycleFailure, EndsPaintingShowsOneErrorAndPaintsAgainOnceItIsSeen) {
    ShowAndPaint(*Form1);
    GetParam().Cause();
    // What the dialog's modal loop sees while the error shows: the failed
    // paint is not asked for again, so the loop runs dry.
    bool validWhileShown = false;
    int handledWhileShown = -1;
    WhileDialogShows([&] {
        validWhileShown = UpdateRegionEmpty();
        handledWhileShown = PumpMessages(100);
    });
    Repaint();
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_NE(Dialogs()[0].Text.find("Out of system resources"), std::string::npos)
        << Dialogs()[0].Text;
    ASSERT_NE(watch_->paintDc, nullptr);
    EXPECT_EQ(GetObjectType(watch_->paintDc), 0u) << "a failed paint still ends painting";
    EXPECT_TRUE(validWhileShown);
    EXPECT_LT(handledWhileShown, 100) << "the failed paint came back at once, for ever";
    EXPECT_EQ(Dialogs().size(), 1u);

    // Closing the dialog asks for the whole window again.
    RECT update{}, client{};
    ASSERT_TRUE(GetUpdateRect(Form1->Handle(), &update, FALSE))
        << "nothing will repaint what the failed paint left";
    GetClientRect(Form1->Handle(), &client);
    EXPECT_TRUE(update.left == 0 && update.top == 0 && update.right == client.right &&
                update.bottom == client.bottom)
        << update.left << "," << update.top << "-" << update.right << "," << update.bottom;

    // Once the buffer can be had, that request paints, with no other help.
    GetParam().Remove();
    app_.ProcessMessages();
    EXPECT_EQ(Dialogs().size(), 1u);
    EXPECT_TRUE(UpdateRegionEmpty());
}

// While the failure lasts, closing the dialog brings one try; when that fails
// the same way at the same size, the error is not shown again and nothing
// asks for another paint, so the dialog does not come back at every OK. An
// exposure tries again without a dialog; a new size shows the error anew.
TEST_P(PaintCycleFailure, ATryThatFailsAgainWaitsForAChange) {
    ShowAndPaint(*Form1);
    GetParam().Cause();
    Repaint();
    ASSERT_EQ(Dialogs().size(), 1u);
    ASSERT_FALSE(UpdateRegionEmpty()) << "no try after the dialog";
    PumpMessages(100);
    EXPECT_EQ(Dialogs().size(), 1u) << "the try failed and showed the error again";
    EXPECT_TRUE(UpdateRegionEmpty()) << "the failed try asked for yet another";

    Repaint();
    EXPECT_EQ(Dialogs().size(), 1u) << "an exposure brought the dialog back";
    EXPECT_TRUE(UpdateRegionEmpty());

    GetParam().OtherFailingSize();
    PumpMessages(100);
    EXPECT_EQ(Dialogs().size(), 2u) << "a new size that fails too showed nothing";
    PumpMessages(100);
    EXPECT_EQ(Dialogs().size(), 2u);

    // Once the buffer can be had, the next exposure (or size) paints.
    const int painted = watch_->painted;
    GetParam().Remove();
    Repaint();
    EXPECT_EQ(Dialogs().size(), 2u);
    EXPECT_TRUE(UpdateRegionEmpty());
    EXPECT_GT(watch_->painted, painted) << "the paint does not work again";
}

INSTANTIATE_TEST_SUITE_P(Unit1, PaintCycleFailure, ::testing::ValuesIn(kPaintFailures),
                         [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
