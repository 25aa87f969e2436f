/*
 * Replaces the program's global operator new and delete with ones over malloc and free, where one
 * atomic counter decides which allocation throws.
 */
#include "FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The allocation that fails: -1 lets every allocation through, N lets N more through and fails
// the next one, once.
std::atomic<long> allocationsBeforeFailure{-1};

void* allocate(std::size_t size) {
    long left = allocationsBeforeFailure.load();
    // A failed exchange reloads `left`, so no two threads take the same count: armed with 2, calls
    // see 2, 1, then 0, which throws and leaves -1.
    while (left >= 0 && !allocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 0)
        throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhausted memory.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

void TestSupport::failAllocationAfter(long allowed) {
    allocationsBeforeFailure = allowed;
}

bool TestSupport::disarmAllocationFailure() {
    // The failing allocation itself moves the counter to -1, so a count still at 0 or above means
    // none failed.
    return allocationsBeforeFailure.exchange(-1) >= 0;
}
