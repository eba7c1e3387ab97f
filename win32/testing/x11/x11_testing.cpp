// The X11 driver's test controls and the test answers at its link seams
// (src/x11/x11_link_seams.h).
#include "x11_testing.h"

#include "x11_connection.h"

namespace {

win32::x11::TransferPath g_lastPath = win32::x11::TransferPath::NotYet;

}  // namespace

namespace win32::x11::seams {

void Transferred(TransferPath path) {
    g_lastPath = path;
}

}  // namespace win32::x11::seams

namespace win32::x11 {

TransferPath LastTransferPath() {
    return g_lastPath;
}

void Connection::SetShmUsable(bool usable) {
    shm_ = usable ? Shm::Usable : Shm::Unusable;
}

}  // namespace win32::x11
