// The tests' shared support (tests/support: child processes and pictures,
// and whatever of it is included after this) under the end-to-end
// harnesses' own names. Nothing of X here: the Wayland harness includes it.
#pragma once

#include "child_process.h"
#include "image.h"

namespace e2e {
using namespace testing_support;
}  // namespace e2e
