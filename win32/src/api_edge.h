// How a function of the layer's C API (windows.h) fails. Win32 never throws,
// and the caller may be C: no exception of the layer's leaves one. A function
// that allocates, or calls what does, runs its body through Guarded, which
// turns memory that cannot be had (std::bad_alloc, or a container asked to
// hold more than it can) into the function's documented failure with
// ERROR_NOT_ENOUGH_MEMORY; the body leaves nothing half made. The layer's
// code throws nothing else. An exception that the program's own window
// procedure throws passes as it came: it is the program's (the framework
// catches its own, vcl/src/Forms.cpp).
#pragma once

#include <windows.h>

#include <new>
#include <stdexcept>

namespace win32 {

template <class Result, class Body>
Result Guarded(Result failed, Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failed;
}

// A failure with `error` as the last error.
template <class Result = BOOL>
Result Fail(DWORD error, Result failed = FALSE) {
    SetLastError(error);
    return failed;
}

}  // namespace win32
