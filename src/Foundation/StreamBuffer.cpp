// HeapStreamBuffer: the growing chain of segments behind a Stream.
#include "Foundation/StreamBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

HeapStreamBuffer::~HeapStreamBuffer() {
    // The FixedFirstStreamBufferT destructor runs first and clears head and tail, so this frees
    // none of its inline segment; for a plain heap buffer it frees the whole chain.
    HeapStreamBuffer::reset();
}

void* HeapStreamBuffer::allocateMemory(size_t bytes) {
    void* block = std::malloc(bytes);
    // Failure throws bad_alloc instead of returning null.
    if (!block)
        throw std::bad_alloc();
    return block;
}

void HeapStreamBuffer::freeMemory(void* block) noexcept {
    std::free(block);
}

void HeapStreamBuffer::append(StreamSegment* segment) noexcept {
    segment->next = nullptr;
    if (tail)
        tail->next = segment;
    else
        head = segment;
    tail = segment;
}

void HeapStreamBuffer::freeChain(StreamSegment* first) noexcept {
    while (first) {
        StreamSegment* next = first->next;
        freeMemory(first);
        first = next;
    }
}

StreamSegment* HeapStreamBuffer::allocateSegment(size_t bytes) {
    // Heap segments hold at least minimumSegmentSize bytes: with 1024, a 10-byte request gets 1024
    // and a 5000-byte request gets 5000.
    const size_t capacity = std::max<size_t>(minimumSegmentSize, bytes);
    // Rejects sizes that would wrap around when the header is added.
    if (capacity > SIZE_MAX - sizeof(StreamSegment))
        throw std::bad_alloc();
    auto* segment = static_cast<StreamSegment*>(allocateMemory(sizeof(StreamSegment) + capacity));
    // Storage follows the 32-byte header in the same block, so one freeMemory releases both.
    segment->data = reinterpret_cast<unsigned char*>(segment + 1);
    segment->used = 0;
    segment->capacity = capacity;
    append(segment);
    return segment;
}

StreamSegment* HeapStreamBuffer::addSegment(size_t length, const void* data) {
    // Only the header comes from the heap; the caller's bytes stay where they are.
    auto* segment = static_cast<StreamSegment*>(allocateMemory(sizeof(StreamSegment)));
    segment->data = static_cast<unsigned char*>(const_cast<void*>(data));
    segment->used = length;
    segment->capacity = length;
    append(segment);
    return segment;
}

void HeapStreamBuffer::reset() {
    freeChain(head);
    head = nullptr;
    tail = nullptr;
    length = 0;
}
