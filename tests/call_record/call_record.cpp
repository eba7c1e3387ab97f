#include "call_record.h"

#include <vcl/FormReader.h>
#include <vcl/Forms.h>

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace call_record {
namespace {

// One action a test has planned for one function. It is used up by the first matching call, so an
// action wanted twice must be added twice.
struct Hook {
    std::string Function;
    bool Before;
    std::function<void()> Action;
};

struct State {
    bool Recording = false;
    std::vector<std::string> Calls;
    std::map<const void*, std::string> Names;
    std::set<const void*> Given;  // named by the test: never forgotten
    // The last number given out for each kind. Numbers only go up during a recording: after dc1 is
    // forgotten the next new DC is dc2, even if it has the same handle value.
    std::map<std::string, int> Counters;
    std::vector<Hook> Hooks;
    std::optional<size_t> FailAt;
    Gdiplus::Status Failure = Gdiplus::Ok;
    std::optional<Gdiplus::Status> GdiplusAnswer;
    std::map<std::string, DWORD> FailNext;  // function -> the last error it fails with
    int Depth = 0;
    RECT Frame{0, 0, 0, 0};
};

State& Now() {
    static State state;
    return state;
}

// The kind matters only the first time a handle is seen. A brush recorded as brush1 when it was
// made still reads brush1 in DeleteObject, which asks for an "object".
std::string NameOf(const void* handle, const char* kind) {
    if (handle == nullptr) return "null";
    State& s = Now();
    const auto found = s.Names.find(handle);
    if (found != s.Names.end()) return found->second;
    std::string name = kind + std::to_string(++s.Counters[kind]);
    s.Names.emplace(handle, name);
    return name;
}

// Drops a deleted handle's name, because the system may give the same value to a new object, which
// must then get a new number. Names given by the test stay. A handle that has no name is simply
// ignored.
void Forget(const void* handle) {
    State& s = Now();
    if (s.Recording && s.Given.count(handle) == 0) s.Names.erase(handle);
}

// Runs at most one action per call, the earliest added that matches. Two actions for the same
// function and side therefore run on two successive calls.
void RunHook(const std::string& function, bool before) {
    State& s = Now();
    for (auto hook = s.Hooks.begin(); hook != s.Hooks.end(); ++hook) {
        if (hook->Function == function && hook->Before == before) {
            // The action is moved out and its entry erased before it runs. It may then add hooks,
            // which can move the vector's storage, or call the same function again without
            // starting itself a second time.
            const std::function<void()> action = std::move(hook->Action);
            s.Hooks.erase(hook);
            action();
            return;
        }
    }
}

template <class T>
std::string Text(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Nine significant digits are enough to tell any two float values apart, while short values stay
// short: 1.5 reads "1.5" and 0.1f reads "0.100000001".
std::string Real(Gdiplus::REAL value) {
    std::ostringstream out;
    out << std::setprecision(9) << value;
    return out.str();
}

// The digits argument is a minimum width, filled with zeros: 0x113 with 4 digits reads "0x0113".
// The buffer suits the 32-bit values passed here, which need at most 11 characters with the
// terminator.
std::string Hex(unsigned long value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*lX", digits, value);
    return text;
}

// The braced lists passed in are evaluated from left to right, which fixes the order in which new
// handles get their numbers. An argument list built another way could number them differently.
std::string Join(std::initializer_list<std::string> parts) {
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty()) joined += ", ";
        joined += part;
    }
    return joined;
}

// Reads count points from the array, so the two must agree. Two points read "{(1, 2), (3, 4)}",
// and a count of zero reads "{}".
std::string Points(const Gdiplus::GpPoint* points, INT count) {
    if (points == nullptr) return "null";
    std::string text = "{";
    for (INT i = 0; i < count; ++i)
        text += (i > 0 ? ", (" : "(") + Text(points[i].X) + ", " + Text(points[i].Y) + ")";
    return text + "}";
}

std::string Rect(const RECT* rect) {
    if (rect == nullptr) return "null";
    return "(" + Join({Text(rect->left), Text(rect->top), Text(rect->right), Text(rect->bottom)}) +
           ")";
}

std::string Message(UINT message) {
    switch (message) {
        case WM_PAINT:
            return "WM_PAINT";
        case WM_ERASEBKGND:
            return "WM_ERASEBKGND";
        case WM_CLOSE:
            return "WM_CLOSE";
        default:
            return Hex(message, 4);
    }
}

// A surface's DC, with the bitmap selected into it: the DC alone does not say
// which picture is drawn on.
std::string DcHolding(HDC dc) {
    const std::string name = NameOf(dc, "dc");
    HGDIOBJ bitmap = dc != nullptr ? GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
    return bitmap != nullptr ? name + " holding " + NameOf(bitmap, "bitmap") : name;
}

// One call of the program's: recorded on entry (unless it is one that is
// not), then the test's hooks; what it made is added once it has returned.
class Call {
public:
    template <class Arguments>
    Call(const char* function, Arguments arguments, bool recorded = true) : function_(function) {
        State& s = Now();
        // With no recording nothing else happens: entered_ stays false, which turns Made, Returns
        // and Done into no-ops and leaves both failures unset.
        if (!s.Recording) return;
        if (recorded) {
            index_ = s.Calls.size();
            // The arguments come as a callable, run only here. They are read before the real call,
            // while a handle about to be deleted still has its name and a message still has its
            // incoming values.
            s.Calls.push_back(std::string(2 * size_t(s.Depth), ' ') + function + "(" + arguments() +
                              ")");
            // index_ is the position of the line just added, so the planned failure matches one
            // call at most. It is cleared at once and kept in this Call, where Carry and
            // CarryMaking look for it.
            if (s.FailAt == index_) {
                s.FailAt.reset();
                failure_ = s.Failure;
            }
        }
        // Taken before the hook runs, so a FailNextCall made by this call's own Before action
        // applies to a later call.
        const auto refused = s.FailNext.find(function_);
        if (refused != s.FailNext.end()) {
            refused_ = refused->second;
            s.FailNext.erase(refused);
        }
        // Depth rises only after the hook. Calls the action makes are therefore level with this
        // one, and if the action throws, Depth needs no undoing, since the destructor of a
        // half-built Call does not run.
        RunHook(function_, true);
        ++s.Depth;
        entered_ = true;
    }
    // Restores the depth when the real function leaves by an exception and Done is never reached.
    // The After action does not run in that case.
    ~Call() {
        if (entered_) --Now().Depth;
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // Must come before Done, which clears entered_; after that no result is added. A null handle
    // gives " -> null".
    void Made(const void* handle, const char* kind) {
        if (entered_ && index_) Returns(NameOf(handle, kind));
    }
    void Returns(const std::string& result) {
        if (entered_ && index_) Now().Calls[*index_] += " -> " + result;
    }
    // After the call: the test's hook, then the status a GDI+ call answers.
    void Done() {
        if (!entered_) return;
        // The depth and the flag are settled before the hook runs. Calls the After action makes
        // are level with this one, and the destructor will not lower the depth again.
        --Now().Depth;
        entered_ = false;
        RunHook(function_, false);
    }
    // A Win32 call the test made fail: ended here, with the error set last,
    // for the caller to read. Otherwise false, and the call is carried out.
    bool Refused() {
        if (!refused_) return false;
        // Done comes first because the After action may make calls that change the last error. The
        // caller must return its failure value at once, without calling Done again.
        Done();
        SetLastError(*refused_);
        return true;
    }
    Gdiplus::Status Answer(Gdiplus::Status status) {
        Done();
        // The State is read after Done, so an After action that calls AnswerGdiplusCallsWith
        // already changes the answer of this same call.
        const State& s = Now();
        return s.Recording && s.GdiplusAnswer ? *s.GdiplusAnswer : status;
    }
    // A GDI+ call: carried out by flat(), unless the test made it fail.
    template <class Flat>
    Gdiplus::Status Carry(Flat flat) {
        // When a failure is planned flat() is not run at all, yet the After action still runs
        // through Answer.
        return Answer(failure_ ? *failure_ : flat());
    }
    // A GDI+ call that makes an object of kind into *made: carried out, or
    // failing with *made null.
    template <class Object, class Flat>
    Gdiplus::Status CarryMaking(Object** made, const char* kind, Flat flat) {
        // The line of a call failed on purpose gets no " -> " part, since Made is not reached.
        if (failure_) {
            if (made != nullptr) *made = nullptr;
            return Answer(*failure_);
        }
        const Gdiplus::Status status = flat();
        // Named before Answer, so that the After action sees the finished line. An object that was
        // made is recorded and handed over even when AnswerGdiplusCallsWith replaces the status.
        if (made != nullptr) Made(*made, kind);
        return Answer(status);
    }

private:
    std::string function_;
    std::optional<size_t> index_;
    std::optional<Gdiplus::Status> failure_;
    std::optional<DWORD> refused_;
    bool entered_ = false;
};

}  // namespace

Recording::Recording() {
    State& s = Now();
    // The frame widths are carried across the reset, as SetFrameWidths may be called before a
    // Recording exists.
    const RECT frame = s.Frame;
    s = State{};
    s.Frame = frame;
    s.Recording = true;
}

// Hooks and failures that were never used are dropped here, so they cannot reach the next
// recording. References obtained from Calls() must be done with by now, or copied.
Recording::~Recording() {
    State& s = Now();
    const RECT frame = s.Frame;
    s = State{};
    s.Frame = frame;
}

const std::vector<std::string>& Recording::Calls() const {
    return Now().Calls;
}

std::vector<std::string> Recording::CallsOf(std::initializer_list<std::string> Prefixes) const {
    std::vector<std::string> calls;
    for (const std::string& call : Now().Calls) {
        // A line is its indent followed by the function's name, so there is a non-blank character
        // to find.
        const size_t start = call.find_first_not_of(' ');
        for (const std::string& prefix : Prefixes) {
            if (call.compare(start, prefix.size(), prefix) == 0) {
                calls.push_back(call.substr(start));
                // Stops at the first prefix that fits, so a call matching both "Gdip" and
                // "GdipDraw" is listed once.
                break;
            }
        }
    }
    return calls;
}

std::vector<std::string> Recording::TopLevelCalls() const {
    std::vector<std::string> calls;
    for (const std::string& call : Now().Calls)
        if (call.compare(0, 1, " ") != 0) calls.push_back(call);
    return calls;
}

// Replaces a name the handle already has, but lines already recorded keep the old one. Being in
// Given, the name also survives the handle's deletion and would be read for a new object with the
// same value.
void Recording::Name(const void* Handle, const std::string& Name) {
    Now().Names[Handle] = Name;
    Now().Given.insert(Handle);
}

void Recording::Before(const std::string& Function, std::function<void()> Action) {
    Now().Hooks.push_back({Function, true, std::move(Action)});
}

void Recording::After(const std::string& Function, std::function<void()> Action) {
    Now().Hooks.push_back({Function, false, std::move(Action)});
}

void Recording::FailGdiplusCallAt(size_t Index, Gdiplus::Status Status) {
    Now().FailAt = Index;
    Now().Failure = Status;
}

void Recording::AnswerGdiplusCallsWith(Gdiplus::Status Status) {
    Now().GdiplusAnswer = Status;
}

// One entry is kept for each function: a second call before the first is used replaces its error.
void Recording::FailNextCall(const std::string& Function, DWORD Error) {
    Now().FailNext[Function] = Error;
}

// Works with or without a Recording and lasts until it is set again.
void SetFrameWidths(const RECT& Widths) {
    Now().Frame = Widths;
}

std::string Argb(Gdiplus::ARGB Value) {
    return Hex(Value, 8);
}

std::string ColourRef(COLORREF Value) {
    return Hex(Value, 8);
}

}  // namespace call_record

using namespace call_record;
using namespace Gdiplus;

// The stand-ins, under the names the program's archives call them by.
extern "C" {

// ---- Win32: the paint cycle, the buffer and the form ---------------------------

HDC WINAPI Recorded_BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    Call call("BeginPaint", [&] {
        return Join({NameOf(window, "window"), NameOf(paint, "paint")});
    });
    HDC dc = BeginPaint(window, paint);
    call.Made(dc, "dc");
    call.Done();
    return dc;
}

BOOL WINAPI Recorded_EndPaint(HWND window, const PAINTSTRUCT* paint) {
    Call call("EndPaint", [&] { return Join({NameOf(window, "window"), NameOf(paint, "paint")}); });
    // Read before the structure is handed on, so that the DC's name can be dropped once painting
    // has ended. The structure's own name goes too, since its address may well be used again for
    // the next paint.
    const HDC dc = paint != nullptr ? paint->hdc : nullptr;
    const BOOL ended = EndPaint(window, paint);
    Forget(dc);
    Forget(paint);
    call.Done();
    return ended;
}

HDC WINAPI Recorded_CreateCompatibleDC(HDC dc) {
    Call call("CreateCompatibleDC", [&] { return NameOf(dc, "dc"); });
    HDC made = CreateCompatibleDC(dc);
    call.Made(made, "dc");
    call.Done();
    return made;
}

BOOL WINAPI Recorded_DeleteDC(HDC dc) {
    Call call("DeleteDC", [&] { return NameOf(dc, "dc"); });
    const BOOL deleted = DeleteDC(dc);
    Forget(dc);
    call.Done();
    return deleted;
}

HBITMAP WINAPI Recorded_CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, VOID** bits,
                                         HANDLE section, DWORD offset) {
    Call call("CreateDIBSection", [&] {
        if (info == nullptr) return Join({NameOf(dc, "dc"), "null"});
        const BITMAPINFOHEADER& h = info->bmiHeader;
        // A negative biHeight means a top-down bitmap, so the size shows the height without its
        // sign and the direction is a separate word. A width of 300 and a height of -200 with 32
        // bits read "300 x 200, 32 bits, top-down".
        const std::string size =
            Text(h.biWidth) + " x " + Text(h.biHeight < 0 ? -h.biHeight : h.biHeight);
        return Join({NameOf(dc, "dc"), size, Text(h.biBitCount) + " bits",
                     h.biHeight < 0 ? "top-down" : "bottom-up",
                     h.biCompression == BI_RGB ? "BI_RGB" : Text(h.biCompression),
                     usage == DIB_RGB_COLORS ? "DIB_RGB_COLORS" : Text(usage),
                     section == nullptr ? "no section" : "a section", Text(offset)});
    });
    HBITMAP bitmap = CreateDIBSection(dc, info, usage, bits, section, offset);
    call.Made(bitmap, "bitmap");
    call.Done();
    return bitmap;
}

BOOL WINAPI Recorded_DeleteObject(HGDIOBJ object) {
    Call call("DeleteObject", [&] { return NameOf(object, "object"); });
    const BOOL deleted = DeleteObject(object);
    Forget(object);
    call.Done();
    return deleted;
}

HBRUSH WINAPI Recorded_CreateSolidBrush(COLORREF colour) {
    Call call("CreateSolidBrush", [&] { return ColourRef(colour); });
    HBRUSH brush = CreateSolidBrush(colour);
    call.Made(brush, "brush");
    call.Done();
    return brush;
}

int WINAPI Recorded_FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Call call("FillRect", [&] {
        return Join({NameOf(dc, "dc"), Rect(rect), NameOf(brush, "brush")});
    });
    const int filled = FillRect(dc, rect, brush);
    call.Done();
    return filled;
}

BOOL WINAPI Recorded_BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX,
                            int sourceY, DWORD operation) {
    Call call("BitBlt", [&] {
        return Join({NameOf(dc, "dc"), Text(x), Text(y), Text(width), Text(height),
                     NameOf(source, "dc"), Text(sourceX), Text(sourceY),
                     operation == SRCCOPY ? "SRCCOPY" : Hex(operation, 8)});
    });
    const BOOL copied = BitBlt(dc, x, y, width, height, source, sourceX, sourceY, operation);
    call.Done();
    return copied;
}

HRSRC WINAPI Recorded_FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    // A resource name may be a small integer stored in the pointer, which must not be read as
    // text. RT_RCDATA is such an integer itself, so it is tested first; another one reads like
    // "#101", and a real string is quoted.
    const auto id = [](LPCSTR text) {
        if (text == RT_RCDATA) return std::string("RT_RCDATA");
        if ((reinterpret_cast<ULONG_PTR>(text) >> 16) == 0)
            return "#" + Text(reinterpret_cast<ULONG_PTR>(text));
        return "\"" + std::string(text) + "\"";
    };
    Call call("FindResourceA", [&] {
        return Join({NameOf(module, "module"), id(name), id(type)});
    });
    if (call.Refused()) return nullptr;
    HRSRC found = FindResourceA(module, name, type);
    call.Done();
    return found;
}

// Not recorded: asked for again and again, it would say nothing of the cycle.
BOOL WINAPI Recorded_GetClientRect(HWND window, LPRECT rect) {
    Call call(
        "GetClientRect", [] { return std::string(); }, false);
    const BOOL got = GetClientRect(window, rect);
    const RECT& frame = Now().Frame;
    if (got && rect != nullptr) {
        // The frame is taken off the right and bottom, and the size stops at zero. With 8 on each
        // side a width of 400 becomes 384, while a width of 10 becomes 0 rather than -6.
        rect->right = std::max(rect->left, rect->right - frame.left - frame.right);
        rect->bottom = std::max(rect->top, rect->bottom - frame.top - frame.bottom);
    }
    call.Done();
    return got;
}

// Not recorded: here so that making a window can fail (FailNextCall).
HWND WINAPI Recorded_CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName,
                                     DWORD style, int x, int y, int width, int height, HWND parent,
                                     HMENU menu, HINSTANCE instance, LPVOID parameter) {
    Call call(
        "CreateWindowExA", [] { return std::string(); }, false);
    // Refused is asked before the real call, so a failed creation makes no window and sends no
    // messages.
    if (call.Refused()) return nullptr;
    HWND window = CreateWindowExA(exStyle, className, windowName, style, x, y, width, height,
                                  parent, menu, instance, parameter);
    call.Done();
    return window;
}

BOOL WINAPI Recorded_GetMessageA(LPMSG message, HWND window, UINT first, UINT last) {
    Call call(
        "GetMessageA", [] { return std::string(); }, false);
    // BOOL is an int, and GetMessage reports an error as -1, apart from 0 for WM_QUIT. A loop that
    // only tests for non-zero would take it for a message.
    if (call.Refused()) return -1;
    const BOOL got = GetMessageA(message, window, first, last);
    call.Done();
    return got;
}

// TForm::WndProc, as TForm1 passes a message on: the message, and what the
// form answered.
void Recorded_TFormWndProc(TForm* form, TMessage& message) {
    Call call("TForm::WndProc", [&] {
        // For WM_ERASEBKGND wParam carries the DC to erase, so it is shown by name; as a number it
        // would differ from run to run.
        const std::string wParam = message.Msg == WM_ERASEBKGND
                                       ? NameOf(reinterpret_cast<HDC>(message.WParam), "dc")
                                       : Text(message.WParam);
        return Join({Message(message.Msg), wParam, Text(message.LParam)});
    });
    // The qualified name calls TForm's own version directly. A virtual call would enter the
    // derived form's override again, which is where this call came from.
    form->TForm::WndProc(message);
    call.Returns(Text(message.Result));
    call.Done();
}

// ---- GDI+ start-up and shut-down --------------------------------------------------

Status WINAPI Recorded_GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                                      GdiplusStartupOutput* output) {
    Call call("GdiplusStartup", [&] {
        std::string record = "null";
        if (input != nullptr)
            record = "{version " + Text(input->GdiplusVersion) + ", callback " +
                     (input->DebugEventCallback == nullptr ? "null" : "set") +
                     ", suppress background thread " + Text(input->SuppressBackgroundThread) +
                     ", suppress external codecs " + Text(input->SuppressExternalCodecs) + "}";
        return Join({NameOf(token, "pointer"), record, NameOf(output, "output")});
    });
    const Status status = GdiplusStartup(token, input, output);
    // The token holds a value only after success. It is named by that value, not by the variable's
    // address, so GdiplusShutdown, which receives the value, reads the same name. Start-up ends
    // with Done instead of Answer, so the planned GDI+ statuses do not touch it.
    if (status == Ok && token != nullptr) call.Made(reinterpret_cast<const void*>(*token), "token");
    call.Done();
    return status;
}

VOID WINAPI Recorded_GdiplusShutdown(ULONG_PTR token) {
    Call call("GdiplusShutdown",
              [&] { return NameOf(reinterpret_cast<const void*>(token), "token"); });
    GdiplusShutdown(token);
    call.Done();
}

// ---- GDI+ flat calls: every one the wrapper classes may make ---------------------

void* WINAPI Recorded_GdipAlloc(size_t size) {
    // Only the size is recorded. The block's address gets no name, and GdipFree tells a block only
    // from null.
    Call call("GdipAlloc", [&] { return Text(size); });
    void* block = DllExports::GdipAlloc(size);
    call.Done();
    return block;
}

void WINAPI Recorded_GdipFree(void* block) {
    Call call("GdipFree", [&] { return Text(block != nullptr ? "block" : "null"); });
    DllExports::GdipFree(block);
    call.Done();
}

GpStatus WINAPI Recorded_GdipCreateFromHDC(HDC dc, GpGraphics** graphics) {
    Call call("GdipCreateFromHDC", [&] { return DcHolding(dc); });
    return call.CarryMaking(graphics, "graphics",
                            [&] { return DllExports::GdipCreateFromHDC(dc, graphics); });
}

GpStatus WINAPI Recorded_GdipCreateFromHDC2(HDC dc, HANDLE device, GpGraphics** graphics) {
    Call call("GdipCreateFromHDC2", [&] {
        return Join({DcHolding(dc), NameOf(device, "device")});
    });
    return call.CarryMaking(graphics, "graphics",
                            [&] { return DllExports::GdipCreateFromHDC2(dc, device, graphics); });
}

GpStatus WINAPI Recorded_GdipDeleteGraphics(GpGraphics* graphics) {
    Call call("GdipDeleteGraphics", [&] { return NameOf(graphics, "graphics"); });
    return call.Carry([&] {
        const GpStatus status = DllExports::GdipDeleteGraphics(graphics);
        // Inside the callable, so a deletion the test made fail keeps the name: the object still
        // exists and later calls must read the same.
        Forget(graphics);
        return status;
    });
}

GpStatus WINAPI Recorded_GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
    Call call("GdipSetSmoothingMode", [&] {
        return Join({NameOf(graphics, "graphics"), Text(int(mode))});
    });
    return call.Carry([&] { return DllExports::GdipSetSmoothingMode(graphics, mode); });
}

GpStatus WINAPI Recorded_GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* mode) {
    Call call("GdipGetSmoothingMode", [&] { return NameOf(graphics, "graphics"); });
    return call.Carry([&] { return DllExports::GdipGetSmoothingMode(graphics, mode); });
}

GpStatus WINAPI Recorded_GdipCreatePen1(ARGB colour, REAL width, GpUnit unit, GpPen** pen) {
    Call call("GdipCreatePen1", [&] { return Join({Argb(colour), Real(width), Text(int(unit))}); });
    return call.CarryMaking(pen, "pen",
                            [&] { return DllExports::GdipCreatePen1(colour, width, unit, pen); });
}

GpStatus WINAPI Recorded_GdipDeletePen(GpPen* pen) {
    Call call("GdipDeletePen", [&] { return NameOf(pen, "pen"); });
    return call.Carry([&] {
        const GpStatus status = DllExports::GdipDeletePen(pen);
        Forget(pen);
        return status;
    });
}

GpStatus WINAPI Recorded_GdipSetPenColor(GpPen* pen, ARGB colour) {
    Call call("GdipSetPenColor", [&] { return Join({NameOf(pen, "pen"), Argb(colour)}); });
    return call.Carry([&] { return DllExports::GdipSetPenColor(pen, colour); });
}

GpStatus WINAPI Recorded_GdipGetPenColor(GpPen* pen, ARGB* colour) {
    Call call("GdipGetPenColor", [&] { return NameOf(pen, "pen"); });
    return call.Carry([&] { return DllExports::GdipGetPenColor(pen, colour); });
}

GpStatus WINAPI Recorded_GdipSetPenWidth(GpPen* pen, REAL width) {
    Call call("GdipSetPenWidth", [&] { return Join({NameOf(pen, "pen"), Real(width)}); });
    return call.Carry([&] { return DllExports::GdipSetPenWidth(pen, width); });
}

GpStatus WINAPI Recorded_GdipGetPenWidth(GpPen* pen, REAL* width) {
    Call call("GdipGetPenWidth", [&] { return NameOf(pen, "pen"); });
    return call.Carry([&] { return DllExports::GdipGetPenWidth(pen, width); });
}

GpStatus WINAPI Recorded_GdipCreateSolidFill(ARGB colour, GpSolidFill** brush) {
    Call call("GdipCreateSolidFill", [&] { return Argb(colour); });
    return call.CarryMaking(brush, "fill",
                            [&] { return DllExports::GdipCreateSolidFill(colour, brush); });
}

GpStatus WINAPI Recorded_GdipSetSolidFillColor(GpSolidFill* brush, ARGB colour) {
    Call call("GdipSetSolidFillColor", [&] { return Join({NameOf(brush, "fill"), Argb(colour)}); });
    return call.Carry([&] { return DllExports::GdipSetSolidFillColor(brush, colour); });
}

GpStatus WINAPI Recorded_GdipGetSolidFillColor(GpSolidFill* brush, ARGB* colour) {
    Call call("GdipGetSolidFillColor", [&] { return NameOf(brush, "fill"); });
    return call.Carry([&] { return DllExports::GdipGetSolidFillColor(brush, colour); });
}

GpStatus WINAPI Recorded_GdipDeleteBrush(GpBrush* brush) {
    // The same kind as in GdipCreateSolidFill, so a brush first seen here is numbered among the
    // fills.
    Call call("GdipDeleteBrush", [&] { return NameOf(brush, "fill"); });
    return call.Carry([&] {
        const GpStatus status = DllExports::GdipDeleteBrush(brush);
        Forget(brush);
        return status;
    });
}

GpStatus WINAPI Recorded_GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width,
                                          INT height) {
    Call call("GdipDrawEllipseI", [&] {
        return Join({NameOf(graphics, "graphics"), NameOf(pen, "pen"), Text(x), Text(y),
                     Text(width), Text(height)});
    });
    return call.Carry(
        [&] { return DllExports::GdipDrawEllipseI(graphics, pen, x, y, width, height); });
}

GpStatus WINAPI Recorded_GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2,
                                       INT y2) {
    Call call("GdipDrawLineI", [&] {
        return Join({NameOf(graphics, "graphics"), NameOf(pen, "pen"), Text(x1), Text(y1), Text(x2),
                     Text(y2)});
    });
    return call.Carry([&] { return DllExports::GdipDrawLineI(graphics, pen, x1, y1, x2, y2); });
}

GpStatus WINAPI Recorded_GdipDrawPolygonI(GpGraphics* graphics, GpPen* pen, const GpPoint* points,
                                          INT count) {
    Call call("GdipDrawPolygonI", [&] {
        return Join(
            {NameOf(graphics, "graphics"), NameOf(pen, "pen"), Points(points, count), Text(count)});
    });
    return call.Carry([&] { return DllExports::GdipDrawPolygonI(graphics, pen, points, count); });
}

GpStatus WINAPI Recorded_GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush,
                                          const GpPoint* points, INT count, GpFillMode mode) {
    Call call("GdipFillPolygonI", [&] {
        return Join({NameOf(graphics, "graphics"), NameOf(brush, "fill"), Points(points, count),
                     Text(count), Text(int(mode))});
    });
    return call.Carry(
        [&] { return DllExports::GdipFillPolygonI(graphics, brush, points, count, mode); });
}

}  // extern "C"

// ---- The framework's own C++ calls --------------------------------------------------

// Wrapped at link time (ld --wrap, CMakeLists.txt): the framework's calls of
// these reach the __wrap_ symbol, and the real function is its __real_ one.
// C++ functions called from C++, so that a test's Before hook may throw from
// them: nothing but C++ lies between them and the entry that catches. The
// names are those the compiler gives the real functions; TForm::Show, a
// member, takes its object as the first argument, as Recorded_TFormWndProc
// does.
#define READ_COMPONENT \
    "_Z13ReadComponentB5cxx11RK13TStreamObjectRK10TClassInfoP7TObjectRK14TPropertyTable"
// The label ties this declaration to the linker's symbol, so it has to come before the definition
// below. With decltype both declarations follow the real function's signature.
decltype(ReadComponent) WrappedReadComponent __asm__("__wrap_" READ_COMPONENT);
decltype(ReadComponent) RealReadComponent __asm__("__real_" READ_COMPONENT);
void WrappedTFormShow(TForm* form) __asm__("__wrap__ZN5TForm4ShowEv");
void RealTFormShow(TForm* form) __asm__("__real__ZN5TForm4ShowEv");
#undef READ_COMPONENT

std::string WrappedReadComponent(const TStreamObject& object, const TClassInfo& classInfo,
                                 TObject* instance, const TPropertyTable& table) {
    Call call(
        "ReadComponent", [] { return std::string(); }, false);
    // The result is held so that the After action runs once the form has been read but before the
    // caller gets the name.
    std::string name = RealReadComponent(object, classInfo, instance, table);
    call.Done();
    return name;
}

void WrappedTFormShow(TForm* form) {
    Call call(
        "TForm::Show", [] { return std::string(); }, false);
    // Calls the program makes while the form is being shown come out indented, although Show
    // itself leaves no line.
    RealTFormShow(form);
    call.Done();
}
