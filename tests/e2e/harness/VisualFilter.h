// A display that is another display with fewer visuals: a proxy that passes
// every byte between its clients and the real server but rewrites the
// connection set-up, so that clients learn only of the visuals of the classes
// it keeps (and of the root window's own, without which no client can start).
// For screens that no virtual server offers alone: 8-bit PseudoColor without
// TrueColor, StaticGray or DirectColor and nothing else.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

class VisualFilter {
public:
    // Serves a new display that shows `display` with the visual classes in
    // `keep` (StaticGray .. DirectColor) only.
    VisualFilter(const std::string& display, std::vector<int> keep);
    ~VisualFilter();
    VisualFilter(const VisualFilter&) = delete;
    VisualFilter& operator=(const VisualFilter&) = delete;

    const std::string& Name() const { return name_; }  // ":N"

private:
    void Serve();
    void Relay(int client);

    std::string target_;
    std::vector<int> keep_;
    int number_ = -1;
    int listener_ = -1;
    std::string name_;
    std::atomic<bool> stopping_{false};
    std::thread server_;
};

}  // namespace e2e
