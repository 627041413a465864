#pragma once
#include <atomic>
#include <cstdint>

struct AllocationCounter {
    static std::atomic<uint64_t> count;  // heap blocks taken since start
    static uint64_t now() noexcept { return count.load(std::memory_order_relaxed); }
};
