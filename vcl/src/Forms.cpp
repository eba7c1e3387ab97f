#include "vcl/Forms.h"

#include <cstdint>
#include <set>

#include "vcl/FormReader.h"

namespace {

// A message a form posts itself to be destroyed once the message it is
// handling is done (the framework's own range, above WM_APP).
constexpr UINT CM_RELEASE = 0xB000 + 33;

// WM_MOVE and WM_SIZE carry positions and sizes in 16 bits, so a window has
// none beyond these.
constexpr int64_t kMinPosition = -32768, kMaxPosition = 32767;
constexpr int64_t kMaxExtent = 32767;

// The form stream of a form class, linked into the program as a resource.
std::string_view FormResource(const std::string& name) {
    HMODULE module = GetModuleHandle(nullptr);
    HRSRC info = FindResource(module, name.c_str(), RT_RCDATA);
    HGLOBAL data = info != nullptr ? LoadResource(module, info) : nullptr;
    const void* bytes = data != nullptr ? LockResource(data) : nullptr;
    if (bytes == nullptr) throw EResNotFound("Resource " + name + " not found");
    return {static_cast<const char*>(bytes), SizeofResource(module, info)};
}

// An EOSError for a failed system call, with the system's own words for it:
// "Cannot create the window of Form1: cannot open display ":5"". The bare
// code is given only where the system has no words for it; it stays in the
// exception's ErrorCode.
EOSError SystemError(const std::string& what) {
    const DWORD code = GetLastError();
    char text[512];
    DWORD length = FormatMessage(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
        nullptr, code, 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '.' ||
                          text[length - 1] == '\r' || text[length - 1] == '\n'))
        --length;
    std::string message = what;
    if (length > 0)
        message += ": " + std::string(text, length);
    else
        message += " (system error " + std::to_string(code) + ")";
    return EOSError(message, code);
}

}  // namespace

// The window procedure of every form: finds the form from its window and
// passes the message to its WndProc. No exception may leave a window
// procedure (the system's code that called it cannot unwind), so any that
// WndProc raises goes to the application's exception display here.
LRESULT CALLBACK FormWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    TForm* form = nullptr;
    if (msg == WM_NCCREATE) {
        // The first message that carries the creation parameters: the form.
        form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
        SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->handle_ = window;
    } else {
        form = reinterpret_cast<TForm*>(GetWindowLongPtr(window, GWLP_USERDATA));
    }
    // Messages that come before WM_NCCREATE (WM_GETMINMAXINFO) have no form yet.
    if (form == nullptr) return DefWindowProc(window, msg, wParam, lParam);

    // Shown again (also restored from a minimised state): a paint that
    // failed before deserves a try and, should it fail, a dialog.
    if (Application != nullptr &&
        ((msg == WM_SHOWWINDOW && wParam != 0) || (msg == WM_SIZE && wParam == SIZE_MINIMIZED)))
        Application->ForgetPaintFailure(form);

    TMessage message{msg, wParam, lParam, 0};
    try {
        form->WndProc(message);
        if (msg == WM_PAINT && Application != nullptr) Application->ForgetPaintFailure(form);
    } catch (...) {
        if (Application != nullptr) {
            // The failed paint ended and its region is valid, yet not painted:
            // nothing would ask for it again.
            if (msg == WM_PAINT)
                Application->HandlePaintException(form);
            else
                Application->HandleException(form);
        }
    }
    // After CM_RELEASE the form is gone and only the message is left to use;
    // at WM_NCDESTROY it still exists (it may be inside its destructor).
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtr(window, GWLP_USERDATA, 0);
        form->handle_ = nullptr;
    }
    return message.Result;
}

TForm::TForm(TComponent* Owner, const TClassInfo& Class) : TComponent(Owner), class_(&Class) {
    TPropertyTable table;
    DefineProperties(table);
    const TStreamObject design = ParseFormStream(FormResource(UpperCase(Class.Name())));
    SetName(ReadComponent(design, Class, this, table));
}

TForm::~TForm() {
    destroying_ = true;
    if (handle_ != nullptr) {
        // WM_NCDESTROY clears handle_; clear it anyway should the window be gone.
        DestroyWindow(handle_);
        handle_ = nullptr;
    }
    if (Application != nullptr) Application->FormDestroyed(this);
}

// The designed properties a form stream may set.
void TForm::DefineProperties(TPropertyTable& Table) {
    const auto asInt = [](int64_t value) { return static_cast<int>(value); };
    Table.Integer("Left", kMinPosition, kMaxPosition, [=](int64_t v) { SetLeft(asInt(v)); })
        .Integer("Top", kMinPosition, kMaxPosition, [=](int64_t v) { SetTop(asInt(v)); })
        .Integer("Width", 0, kMaxExtent, [=](int64_t v) { SetWidth(asInt(v)); })
        .Integer("Height", 0, kMaxExtent, [=](int64_t v) { SetHeight(asInt(v)); })
        .String("Caption", [this](const std::string& text) { SetCaption(text); })
        // RGB values, or system colours (high byte set).
        .Integer(
            "Color", clSystemColor, clWhite, [this](int64_t v) { SetColor(TColor(v)); },
            IdentToColor)
        .Integer(
            "Font.Charset", 0, 255, [this](int64_t v) { font_.SetCharset(BYTE(v)); },
            IdentToCharset)
        .Integer(
            "Font.Color", clSystemColor, clWhite, [this](int64_t v) { font_.SetColor(TColor(v)); },
            IdentToColor)
        .Integer("Font.Height", kMinPosition, kMaxPosition,
                 [=](int64_t v) { font_.SetHeight(asInt(v)); })
        .String("Font.Name", [this](const std::string& name) { font_.SetName(name); })
        .Set("Font.Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"},
             [this](uint32_t bits) { font_.SetStyle(TFontStyles::FromBits(bits)); })
        .Boolean("OldCreateOrder", [this](bool value) { oldCreateOrder_ = value; })
        .Event<TCloseEvent>("OnClose", [this](const TCloseEvent& handler) { onClose_ = handler; })
        .Integer("PixelsPerInch", 1, kMaxExtent, [=](int64_t v) { pixelsPerInch_ = asInt(v); })
        .Integer("TextHeight", 0, kMaxExtent, [=](int64_t v) { textHeight_ = asInt(v); });
}

// ---- The window ---------------------------------------------------------------

HWND TForm::Handle() {
    if (handle_ == nullptr) CreateHandle();
    return handle_;
}

void TForm::CreateHandle() {
    HINSTANCE instance = GetModuleHandle(nullptr);
    // One window class per form class, named after it, registered once.
    static std::set<std::string> registered;
    const std::string& className = class_->Name();
    if (registered.count(className) == 0) {
        WNDCLASSEX windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // A resize repaints the whole client area, as a framework form's does.
        // Shrinking uncovers nothing, so without these a paint that failed at
        // a larger size would never be made good by the size coming back.
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        windowClass.lpfnWndProc = FormWindowProc;
        windowClass.hInstance = instance;
        // No background brush: erasing is WM_ERASEBKGND's, with the form's Color.
        windowClass.hbrBackground = nullptr;
        // The arrow, or the pointer keeps whatever shape it had when it came
        // in (a resize arrow from the border); and the application's icon.
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.hIcon =
            Application != nullptr ? Application->Icon() : LoadIcon(nullptr, IDI_APPLICATION);
        windowClass.hIconSm = Application != nullptr ? Application->SmallIcon() : nullptr;
        windowClass.lpszClassName = className.c_str();
        if (RegisterClassEx(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            throw SystemError("Cannot register the window class " + className);
        registered.insert(className);
    }
    HWND window = CreateWindowEx(0, className.c_str(), caption_.c_str(), WS_OVERLAPPEDWINDOW, left_,
                                 top_, width_, height_, nullptr, nullptr, instance, this);
    if (window == nullptr) throw SystemError("Cannot create the window of " + Name());
    handle_ = window;
}

void TForm::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_CLOSE:
            // Not DefWindowProc, which would destroy the window: OnClose decides.
            Close();
            Message.Result = 0;
            return;
        case WM_ERASEBKGND:
            EraseBackground(Message);
            return;
        case CM_RELEASE:
            delete this;
            return;
        case WM_DESTROY:
            // The main form's window gone while the form lives (destroyed
            // from outside): the application cannot go on without it.
            if (!destroying_ && Application != nullptr && Application->MainForm() == this)
                Application->Terminate();
            Message.Result = 0;
            return;
        default:
            Message.Result = DefWindowProc(handle_, Message.Msg, Message.WParam, Message.LParam);
    }
}

void TForm::EraseBackground(TMessage& Message) {
    RECT client;
    GetClientRect(handle_, &client);
    TBrush brush;
    brush.SetColor(color_);
    FillRect(reinterpret_cast<HDC>(Message.WParam), &client, brush.Handle());
    Message.Result = 1;  // erased
}

// ---- Closing ------------------------------------------------------------------

void TForm::Close() {
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    if (Application != nullptr && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
        case caHide:
            Hide();
            break;
        case caFree:
            Release();
            break;
        // The Win32 subset has no minimised state: the form stays as it is.
        case caMinimize:
        case caNone:
            break;
    }
}

void TForm::DoClose(TCloseAction& Action) {
    if (onClose_) onClose_(this, Action);
}

void TForm::Release() {
    if (handle_ != nullptr) PostMessage(handle_, CM_RELEASE, 0, 0);
}

void TForm::Show() {
    ShowWindow(Handle(), SW_SHOW);
}

void TForm::Hide() {
    if (handle_ != nullptr) ShowWindow(handle_, SW_HIDE);
}

bool TForm::Visible() const {
    return handle_ != nullptr && IsWindowVisible(handle_);
}

// ---- Position, size, caption, colour ---------------------------------------------

RECT TForm::WindowRect() const {
    RECT rect{left_, top_, left_ + width_, top_ + height_};
    if (handle_ != nullptr) GetWindowRect(handle_, &rect);
    return rect;
}

int TForm::Left() const {
    return WindowRect().left;
}
int TForm::Top() const {
    return WindowRect().top;
}
int TForm::Width() const {
    const RECT rect = WindowRect();
    return rect.right - rect.left;
}
int TForm::Height() const {
    const RECT rect = WindowRect();
    return rect.bottom - rect.top;
}

void TForm::SetLeft(int Left) {
    SetBounds(Left, Top(), Width(), Height());
}
void TForm::SetTop(int Top) {
    SetBounds(Left(), Top, Width(), Height());
}
void TForm::SetWidth(int Width) {
    SetBounds(Left(), Top(), Width, Height());
}
void TForm::SetHeight(int Height) {
    SetBounds(Left(), Top(), Width(), Height);
}

void TForm::SetBounds(int Left, int Top, int Width, int Height) {
    left_ = Left;
    top_ = Top;
    width_ = Width;
    height_ = Height;
    if (handle_ != nullptr)
        SetWindowPos(handle_, nullptr, Left, Top, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

TRect TForm::ClientRect() {
    RECT client;
    GetClientRect(Handle(), &client);
    return TRect(client);
}

void TForm::SetCaption(const std::string& Caption) {
    caption_ = Caption;
    if (handle_ != nullptr) SetWindowText(handle_, caption_.c_str());
}

void TForm::SetColor(TColor Color) {
    color_ = Color;
    if (handle_ != nullptr) InvalidateRect(handle_, nullptr, TRUE);
}
