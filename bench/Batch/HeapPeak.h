#pragma once
// Bytes of heap the process holds now and the most it held since the last
// reset: the C library's allocator is wrapped and sizes are taken from it.
#include <atomic>
#include <cstdint>

struct HeapPeak {
    static std::atomic<int64_t> live;  // bytes held now
    static std::atomic<int64_t> peak;  // most bytes held since reset()
    static void reset() noexcept { peak.store(live.load()); }
};
