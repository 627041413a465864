/*
 * Replaces malloc, calloc, realloc and free with wrappers that call glibc's own __libc_ functions
 * and keep HeapPeak::live as the sum of malloc_usable_size over the blocks held. Each new block
 * also raises HeapPeak::peak when live passes it. A caller reads live, calls reset(), runs its
 * work, then reads peak minus that start.
 */
#include "HeapPeak.h"

#include <malloc.h>

#include <cstddef>

std::atomic<int64_t> HeapPeak::live{0};
std::atomic<int64_t> HeapPeak::peak{0};

namespace {

void taken(void* block) noexcept {
    if (!block)
        return;
    // fetch_add returns the value before the add, so the size is added once more to get the total
    // that includes this block.
    int64_t now = HeapPeak::live.fetch_add(static_cast<int64_t>(malloc_usable_size(block))) +
                  static_cast<int64_t>(malloc_usable_size(block));
    int64_t seen = HeapPeak::peak.load();
    // On failure compare_exchange_weak reloads seen, so the loop ends once peak is at least now,
    // whether this thread or another stored it.
    while (now > seen && !HeapPeak::peak.compare_exchange_weak(seen, now)) {
    }
}

void given(void* block) noexcept {
    if (block)
        HeapPeak::live.fetch_sub(static_cast<int64_t>(malloc_usable_size(block)));
}

}  // namespace

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
    void* block = __libc_malloc(size);
    taken(block);
    return block;
}

void* calloc(size_t count, size_t size) {
    void* block = __libc_calloc(count, size);
    taken(block);
    return block;
}

void* realloc(void* block, size_t size) {
    // The old block's size is taken off before the call because a moved block can no longer be
    // asked its size.
    given(block);
    void* moved = __libc_realloc(block, size);
    if (moved)
        taken(moved);
    else if (size)
        taken(block);  // the old block stays when growing fails
    return moved;
}

void free(void* block) {
    given(block);
    __libc_free(block);
}
}
