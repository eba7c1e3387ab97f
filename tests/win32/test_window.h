// A window class for the layer's tests: its procedure logs every message and
// lets a test handle any of them; the rest go to DefWindowProc.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testw {

struct Logged {
    HWND Window;
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
};

// What every window of the class has received, in order.
std::vector<Logged>& Log();
// Messages of `window` in the log, optionally only those listed.
std::vector<UINT> MessagesOf(HWND window, const std::vector<UINT>& only = {});
size_t CountOf(HWND window, UINT message);

// Set to handle a message: return true and set `result` to skip DefWindowProc.
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)>;
void SetHandler(Handler handler);

// The test class, registered on first use, with a black background brush
// unless one is given at the first call.
const char* ClassName();
HWND Create(int x, int y, int width, int height, DWORD style = WS_OVERLAPPEDWINDOW,
            const char* title = "Test");
HWND CreateShown(int x, int y, int width, int height);

// Dispatches everything the queue has now.
void DispatchPending();
// Dispatches until `done` or the time limit (ms); returns done().
bool DispatchUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Resets the log and the handler, and destroys windows the test left.
void Reset();

}  // namespace testw
