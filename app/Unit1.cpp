#include "Unit1.h"

#include <gdiplus.h>

#include <memory>

#include "RadarChart.h"

TForm1* Form1 = nullptr;
ULONG_PTR GdiplusToken = 0;

namespace {

// Painting on a window, from BeginPaint to EndPaint. Painting ends also when
// the paint fails part-way, before the error reaches the exception display:
// EndPaint gives back the paint DC, which a failing paint would otherwise keep,
// one more on every paint the window is asked for while the error lasts.
class TPaintScope {
public:
    explicit TPaintScope(HWND Window) : window_(Window), dc_(BeginPaint(Window, &paint_)) {}
    ~TPaintScope() { End(); }
    TPaintScope(const TPaintScope&) = delete;
    TPaintScope& operator=(const TPaintScope&) = delete;

    HDC Dc() const { return dc_; }
    void End() {
        if (window_ == nullptr) return;
        EndPaint(window_, &paint_);
        window_ = nullptr;
    }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

}  // namespace

const TClassInfo& TForm1::ClassInfo() {
    static const TClassInfo info("TForm1", {{"FormClose", &TForm1::FormClose}});
    return info;
}

TForm1::TForm1(TComponent* Owner) : TForm(Owner, ClassInfo()) {
    Gdiplus::GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = FALSE;
    input.SuppressExternalCodecs = FALSE;
    Gdiplus::GdiplusStartup(&GdiplusToken, &input, nullptr);
}

void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
    // Two close requests can both arrive before the application has ended;
    // GDI+ must not be shut down twice with the same token.
    if (GdiplusToken == 0) return;
    Gdiplus::GdiplusShutdown(GdiplusToken);
    GdiplusToken = 0;
}

void TForm1::WndProc(TMessage& Message) {
    if (Message.Msg != WM_PAINT) {
        TForm::WndProc(Message);
        return;
    }
    TPaintScope paint(Handle());
    // Created for this paint alone; released before painting ends, also when
    // creating, sizing or filling it fails.
    std::unique_ptr<TBitmap> buffer(new TBitmap);
    buffer->SetWidth(Width());
    buffer->SetHeight(Height());
    buffer->Canvas()->Brush()->SetColor(clBlack);
    buffer->Canvas()->FillRect(ClientRect());
    DrawRadarChart(buffer->Canvas()->Handle());
    BitBlt(paint.Dc(), 0, 0, Width(), Height(), buffer->Canvas()->Handle(), 0, 0, SRCCOPY);
    buffer.reset();
    paint.End();
    Message.Result = 0;
}
