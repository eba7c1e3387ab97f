// FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM): the text of the error codes this
// layer sets. ERROR_DEVICE_NOT_CONNECTED is what CreateWindowEx reports when
// there is no display; its text (the driver's) says which display and why.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "api_edge.h"
#include "driver.h"

namespace {

// Maps one code to its sentence without a line end, which FormatMessageA adds when its flags ask
// for one. An empty string is the sign for a code that has no text here, so a case added to this
// switch must not return an empty one.
std::string SystemText(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS:
            return "The operation completed successfully.";
        case ERROR_INVALID_HANDLE:
            return "The handle is invalid.";
        case ERROR_NOT_ENOUGH_MEMORY:
            return "Not enough memory resources are available to process this command.";
        case ERROR_OUTOFMEMORY:
            return "Not enough memory resources are available to complete this operation.";
        case ERROR_NOT_SUPPORTED:
            return "The request is not supported.";
        case ERROR_INVALID_PARAMETER:
            return "The parameter is incorrect.";
        case ERROR_INSUFFICIENT_BUFFER:
            return "The data area passed to a system call is too small.";
        case ERROR_MOD_NOT_FOUND:
            return "The specified module could not be found.";
        case ERROR_DEVICE_NOT_CONNECTED: {
            // The driver's own reason wins because it says more than the code does. An empty
            // reason has to be replaced, or FormatMessageA would take this known code for an
            // unknown one and fail with ERROR_MR_MID_NOT_FOUND.
            const std::string reason = win32::CurrentDriver().Failure();
            return reason.empty() ? "The device is not connected." : reason;
        }
        case ERROR_INVALID_WINDOW_HANDLE:
            return "Invalid window handle.";
        case ERROR_TLW_WITH_WSCHILD:
            return "Cannot create a top-level child window.";
        case ERROR_CANNOT_FIND_WND_CLASS:
            return "Cannot find window class.";
        case ERROR_CLASS_ALREADY_EXISTS:
            return "Class already exists.";
        case ERROR_CLASS_DOES_NOT_EXIST:
            return "Class does not exist.";
        case ERROR_CLASS_HAS_WINDOWS:
            return "Class still has open windows.";
        case ERROR_INVALID_INDEX:
            return "Invalid index.";
        case ERROR_RESOURCE_DATA_NOT_FOUND:
            return "The specified image file did not contain a resource section.";
        case ERROR_RESOURCE_TYPE_NOT_FOUND:
            return "The specified resource type cannot be found in the image file.";
        case ERROR_RESOURCE_NAME_NOT_FOUND:
            return "The specified resource name cannot be found in the image file.";
        default:
            return {};
    }
}

}  // namespace

extern "C" {

// The source, language and insert arguments are unnamed because they play no part: a text is
// copied as it stands. The result counts characters without the terminating zero, and 0 means
// failure.
DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPSTR lpBuffer,
                            DWORD nSize, va_list*) {
    // Only system texts, copied into the caller's buffer.
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) ||
        lpBuffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return win32::Guarded<DWORD>(0, [&]() -> DWORD {
        std::string text = SystemText(dwMessageId);
        if (text.empty()) return win32::Fail<DWORD>(ERROR_MR_MID_NOT_FOUND, 0);
        // The mask covers the flags' low byte, so a line width or FORMAT_MESSAGE_MAX_WIDTH_MASK
        // itself leaves the line end out.
        if (!(dwFlags & FORMAT_MESSAGE_MAX_WIDTH_MASK)) text += "\r\n";  // as Win32's texts end
        // The terminating zero needs room too. "Invalid index." is 14 characters and 16 with its
        // line end, so nSize must be at least 17 and the call returns 16. A shorter buffer is left
        // untouched, not given a cut text.
        if (text.size() + 1 > nSize) return win32::Fail<DWORD>(ERROR_INSUFFICIENT_BUFFER, 0);
        std::memcpy(lpBuffer, text.c_str(), text.size() + 1);
        return static_cast<DWORD>(text.size());
    });
}

}  // extern "C"
