// The shipped answer: nobody listens.
#include "x11_link_seams.h"

namespace win32::x11::seams {

__attribute__((weak)) void Transferred(TransferPath) {}

__attribute__((weak)) bool RefuseImage() {
    return false;
}

}  // namespace win32::x11::seams
