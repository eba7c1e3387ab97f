// The switches a user of the program may set in the environment.
#pragma once

namespace win32 {

// RADARCHART_NO_MITSHM set to anything but "" or "0": pictures go to the X
// server by XPutImage and bitmaps live in private memory, for a server or
// a container whose shared memory is broken. Read once.
bool MitShmSwitchedOff();

}  // namespace win32
