// Closes a message box from another connection, the way a user would: finds
// it by its title once it is on screen, then runs `close`. If the box is
// still there three seconds later it sends the close request itself, so a
// lost key press fails the test instead of hanging it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "x_server.h"

namespace testx {

class BoxCloser {
public:
    using Close = std::function<void(testing_support::XConnection&, ::Window)>;

    BoxCloser(std::string caption, Close close)
        : thread_([this, caption = std::move(caption), close = std::move(close)] {
              Run(caption, close);
          }) {}
    ~BoxCloser() { thread_.join(); }

    bool Found() const { return found_; }
    bool NeededFallback() const { return fallback_; }

private:
    static bool Viewable(testing_support::XConnection& observer, ::Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(observer.Get(), window, &attributes) &&
               attributes.map_state == IsViewable;
    }

    void Run(const std::string& caption, const Close& close) {
        auto observer = Observer();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        ::Window box = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            box = observer.FindByName(caption);
            if (box != 0 && Viewable(observer, box)) break;
            box = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (box == 0) return;
        found_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // let it take the focus
        close(observer, box);
        const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < gone) {
            if (observer.FindByName(caption) == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        fallback_ = true;
        if (::Window still = observer.FindByName(caption))
            observer.SendProtocol(still, "WM_DELETE_WINDOW");
    }

    std::atomic<bool> found_{false};
    std::atomic<bool> fallback_{false};
    std::thread thread_;
};

}  // namespace testx
