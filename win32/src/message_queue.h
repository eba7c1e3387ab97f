// The thread's message queue, and the display's events that feed it.
#pragma once

#include <windows.h>

namespace win32 {

// An input message (a key, a close request) from the display.
void QueueInput(const MSG& message);

// Takes in everything the display has reported, without waiting: exposures
// go to update regions, geometry and focus changes are sent to the window
// procedures at once, input is queued.
void ProcessEvents();

// Blocks until the display reports something, a message is posted, or `timeoutMs`
// passes (-1: no limit): the driver's Wait, once nothing is queued.
void WaitForActivity(int timeoutMs);

}  // namespace win32
