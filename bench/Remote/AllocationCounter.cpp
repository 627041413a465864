// Counts every heap block the process takes: the C library's allocator is
// wrapped, so operator new, GMP and the value buffers are all seen.
#include "AllocationCounter.h"

#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
    AllocationCounter::count.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    AllocationCounter::count.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    AllocationCounter::count.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

void free(void* block) {
    __libc_free(block);
}
}

std::atomic<uint64_t> AllocationCounter::count{0};
