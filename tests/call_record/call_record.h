// A record of the platform calls that the program's own code makes: the
// GDI+ calls of the chart, the Win32 calls of the paint cycle and the form,
// GDI+ start-up and shut-down. The program's archives are linked into these
// tests with those calls renamed (CMakeLists.txt), so each one reaches a
// stand-in here that notes it and passes it on to our layers; the layers'
// own calls among themselves are not renamed and go unrecorded.
//
// Each call is one line of text: its name and arguments, " -> result" for a
// call that makes something, indented by two spaces for each recorded call it
// is made from (the erase inside BeginPaint); TForm::WndProc, as TForm1
// passes a message on, with the Result the form gave. Handles read as names: those a
// test gives (Name), the others named by their kind on first sight (dc1,
// bitmap1, graphics1, pen1, fill1) and forgotten when deleted, so that the
// record does not depend on the values the layers hand out.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <string>
#include <vector>

namespace call_record {

// Records from construction to destruction; one at a time.
class Recording {
public:
    Recording();
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    const std::vector<std::string>& Calls() const;
    // The recorded calls of the functions whose names begin with one of
    // Prefixes, in the order made, without their indent.
    std::vector<std::string> CallsOf(std::initializer_list<std::string> Prefixes) const;
    // The calls made from no other recorded call.
    std::vector<std::string> TopLevelCalls() const;

    // How Handle reads in the record from now on.
    void Name(const void* Handle, const std::string& Name);

    // Runs Action when Function is next called, after the call is recorded
    // and before it is carried out. Also for the calls that are not recorded
    // (GetMessageA, CreateWindowExA) and for the framework's own C++ calls
    // "ReadComponent" (the form reading its design) and "TForm::Show" (Run
    // showing the main form). Only these last two may throw: the others are
    // C functions, which no exception may cross.
    void Before(const std::string& Function, std::function<void()> Action);
    // Runs Action once Function has next been carried out.
    void After(const std::string& Function, std::function<void()> Action);
    // The recorded GDI+ flat call number Index (0 = the first) is not carried
    // out and answers Status, as a call that fails does: it makes nothing
    // (the handle it would have made is null).
    void FailGdiplusCallAt(size_t Index, Gdiplus::Status Status);
    // Every GDI+ flat call is carried out, then answers Status to its caller.
    void AnswerGdiplusCallsWith(Gdiplus::Status Status);
    // The next call of Function (FindResourceA, CreateWindowExA, GetMessageA)
    // is not carried out and fails as the system's call does: it answers its
    // failure (null; -1 for GetMessageA) with Error as the last error.
    void FailNextCall(const std::string& Function, DWORD Error);
};

// GetClientRect as for a window whose frame has these widths on the left,
// top, right and bottom: without a window manager our windows have none, and
// their outer and client sizes would be the same. For the calls the program's
// code makes; the layers see the real window. {0, 0, 0, 0} turns it off.
void SetFrameWidths(const RECT& Widths);

// "0xFF808080"
std::string Argb(Gdiplus::ARGB Value);
// "0x00F0F0F0": a COLORREF as CreateSolidBrush takes it, 0x00BBGGRR.
std::string ColourRef(COLORREF Value);

}  // namespace call_record
