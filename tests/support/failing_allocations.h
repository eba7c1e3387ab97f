// For tests: memory that cannot be had, in one call under test. A program
// linked with failing_allocations replaces operator new with one that, while
// an AllocationsFailFrom lives, throws std::bad_alloc from its nth allocation
// on, as a process out of memory would; at all other times it is malloc.
#pragma once

#include <functional>

namespace testing_support {

class AllocationsFailFrom {
public:
    explicit AllocationsFailFrom(long n);
    ~AllocationsFailFrom();
    AllocationsFailFrom(const AllocationsFailFrom&) = delete;
    AllocationsFailFrom& operator=(const AllocationsFailFrom&) = delete;
    // An allocation was refused.
    bool Refused() const;
};

// Runs call with allocations failing from its first, then from its second,
// and so on, until a run meets no failure; judge(refused) after each run, and
// prepare() before each (not armed). Returns how many runs met a failure.
int WithEachAllocationFailing(
    const std::function<void()>& call, const std::function<void(bool refused)>& judge,
    const std::function<void()>& prepare = [] {});

}  // namespace testing_support
