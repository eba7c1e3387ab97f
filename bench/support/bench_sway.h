// The Wayland benchmarks' sway: the one headless starter of the tests
// (tests/support/headless_sway.h) with the benchmarks' configuration. Its
// output runs at 1000 Hz, so that a look at the screen waits at most a
// millisecond for a frame; windows float at their own size in the middle of
// a white output, so a program and its floor of the same size show their
// client areas at the same place.
#pragma once

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "headless_sway.h"

namespace bench_support {

constexpr int SwayWidth = 1600, SwayHeight = 1200;

// Started, with this process (and what it starts) as its client; nullptr,
// and why on stderr after `who`, when it did not start.
inline std::unique_ptr<testing_support::HeadlessSway> StartSway(const char* who) {
    const std::string config = "output HEADLESS-1 mode --custom " + std::to_string(SwayWidth) +
                               "x" + std::to_string(SwayHeight) +
                               "@1000Hz position 0 0 bg #FFFFFF solid_color\n"
                               "default_border none\ndefault_floating_border none\n"
                               "for_window [title=\".*\"] floating enable\n"
                               "xwayland disable\n";
    std::unique_ptr<testing_support::HeadlessSway> sway;
    try {
        sway = std::make_unique<testing_support::HeadlessSway>(config);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", who, error.what());
        return nullptr;
    }
    if (!sway->Started()) {
        std::fprintf(stderr, "%s: sway did not start: %s\n", who, sway->Process().Stderr().c_str());
        return nullptr;
    }
    sway->BecomeClient();
    // swaybg paints the background a little after sway answers.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return sway;
}

}  // namespace bench_support
