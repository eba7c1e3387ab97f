// A wake-up for a driver's Wait (driver.h) that any thread may give: a
// descriptor that is readable from Wake until the waiter drains it, so a wake
// given before the wait still ends it. For drivers to poll beside their
// display's own descriptor.
#pragma once

namespace win32 {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Readable once woken; -1 if the system gave no descriptor. Without one
    // a wake does nothing, and WaitWith waits no longer than
    // kWaitWithoutDescriptorMs, so whoever waits still sees what another
    // thread posted, that much later.
    int Descriptor() const { return fd_; }
    static constexpr int kWaitWithoutDescriptorMs = 10;
    // Thread-safe.
    void Wake();
    // Takes the wakes given so far; the next wait blocks again.
    void Drain();
    // Polls the wake and `displayFd` (if >= 0) for up to `timeoutMs` (-1: no
    // limit, but see Descriptor), then drains the wake; true if `displayFd`
    // became readable.
    bool WaitWith(int displayFd, int timeoutMs);

private:
    int fd_ = -1;
};

}  // namespace win32
