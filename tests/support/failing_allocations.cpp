#include "failing_allocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

// GCC, seeing both replacements here, takes their malloc and free for a
// mismatch with new and delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<long> g_allocationsLeft{-1};  // -1: none fails
std::atomic<bool> g_refused{false};

}  // namespace

void* operator new(std::size_t size) {
    const long left = g_allocationsLeft.load(std::memory_order_relaxed);
    if (left == 0) {
        g_refused = true;
        throw std::bad_alloc();
    }
    if (left > 0) g_allocationsLeft.store(left - 1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

// The form std::stable_sort's buffer and others take: it fails as the
// other does, by returning null, and its memory is malloc's as well, so
// that the deletes below free what it gave.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    const long left = g_allocationsLeft.load(std::memory_order_relaxed);
    if (left == 0) {
        g_refused = true;
        return nullptr;
    }
    if (left > 0) g_allocationsLeft.store(left - 1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace testing_support {

AllocationsFailFrom::AllocationsFailFrom(long n) {
    g_refused = false;
    g_allocationsLeft = n;
}

AllocationsFailFrom::~AllocationsFailFrom() {
    g_allocationsLeft = -1;
}

bool AllocationsFailFrom::Refused() const {
    return g_refused;
}

int WithEachAllocationFailing(const std::function<void()>& call,
                              const std::function<void(bool refused)>& judge,
                              const std::function<void()>& prepare) {
    for (long n = 0;; ++n) {
        prepare();
        bool refused;
        {
            AllocationsFailFrom failing(n);
            call();
            refused = failing.Refused();
        }
        SCOPED_TRACE("allocations failing from number " + std::to_string(n));
        judge(refused);
        if (!refused) return int(n);
        if (n > 100000) {
            ADD_FAILURE() << "the call never finishes without a failure";
            return int(n);
        }
    }
}

}  // namespace testing_support
