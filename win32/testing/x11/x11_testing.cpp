// The X11 driver's test controls and the test answers at its link seams
// (src/x11/x11_link_seams.h).
#include "x11_testing.h"

#include "x11_connection.h"

namespace {

win32::x11::TransferPath g_lastPath = win32::x11::TransferPath::NotYet;
int g_imagesToRefuse = 0;

}  // namespace

namespace win32::x11::seams {

void Transferred(TransferPath path) {
    g_lastPath = path;
}

bool RefuseImage() {
    if (g_imagesToRefuse == 0) return false;
    --g_imagesToRefuse;
    return true;
}

}  // namespace win32::x11::seams

namespace win32::x11 {

TransferPath LastTransferPath() {
    return g_lastPath;
}

void RefuseNextImages(int count) {
    g_imagesToRefuse = count;
}

void Connection::SetShmUsable(bool usable) {
    shm_ = usable ? Shm::Usable : Shm::Unusable;
}

}  // namespace win32::x11
