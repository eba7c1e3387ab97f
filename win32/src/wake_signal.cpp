/*
 * Wakes a polling thread through an eventfd: Wake adds to its counter, which keeps it readable
 * until Drain reads it back to zero. The descriptor is non-blocking, so WaitWith can drain after a
 * wait that no wake ended.
 */
#include "wake_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace win32 {

WakeSignal::WakeSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) close(fd_);
}

void WakeSignal::Wake() {
    if (fd_ < 0) return;
    const uint64_t one = 1;
    // A counter at its limit already wakes the reader.
    [[maybe_unused]] ssize_t written = write(fd_, &one, sizeof one);
}

void WakeSignal::Drain() {
    if (fd_ < 0) return;
    uint64_t count = 0;
    [[maybe_unused]] ssize_t got = read(fd_, &count, sizeof count);
}

bool WakeSignal::WaitWith(int displayFd, int timeoutMs) {
    // A limit of -1 or 500 becomes 10 ms here; one of 5 stays.
    if (fd_ < 0 && (timeoutMs < 0 || timeoutMs > kWaitWithoutDescriptorMs))
        timeoutMs = kWaitWithoutDescriptorMs;
    pollfd fds[2];
    nfds_t count = 0;
    int display = -1;
    if (fd_ >= 0) fds[count++] = pollfd{fd_, POLLIN, 0};
    if (displayFd >= 0) {
        display = static_cast<int>(count);
        fds[count++] = pollfd{displayFd, POLLIN, 0};
    }
    if (count == 0) {
        poll(nullptr, 0, timeoutMs);
        return false;
    }
    // Any event counts, a hang-up too, so the caller goes on to read.
    const bool ready = poll(fds, count, timeoutMs) > 0 && display >= 0 && fds[display].revents != 0;
    Drain();
    return ready;
}

}  // namespace win32
