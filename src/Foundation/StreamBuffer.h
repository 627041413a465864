#pragma once
// Storage behind a Stream: a chain of segments that only ever grows at its
// end, so bytes never move once written. The segment policy is the buffer's:
// HeapStreamBuffer takes every segment from the heap, FixedFirstStreamBufferT
// keeps its first segment inside itself.

#include <cstddef>
#include <cstdint>

// One segment: a 32-byte header. A heap segment is one block, the header
// followed by its storage; a segment made by addSegment points at the
// caller's memory and is full from the start.
struct StreamSegment {
    StreamSegment* next;  // following segment, null for the last
    unsigned char* data;  // first byte of the storage
    uint64_t used;        // bytes written so far
    uint64_t capacity;    // bytes of storage
};
static_assert(sizeof(StreamSegment) == 32, "a segment header is 32 bytes");

class StreamBuffer {
public:
    static constexpr size_t DefaultMinimumSegmentSize = 1024;

    explicit StreamBuffer(size_t minimumSegmentSize = DefaultMinimumSegmentSize) noexcept
        : minimumSegmentSize(minimumSegmentSize) {}
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;
    virtual ~StreamBuffer() = default;

    // Appends an empty segment of at least bytes capacity and returns it.
    virtual StreamSegment* allocateSegment(size_t bytes) = 0;
    // Appends a full segment over the caller's memory (not copied, not owned).
    virtual StreamSegment* addSegment(size_t length, const void* data) = 0;
    // Frees every segment; the buffer is empty afterwards.
    virtual void reset() = 0;

    StreamSegment* head = nullptr;  // first segment, null when empty
    StreamSegment* tail = nullptr;  // last segment, null until one is taken
    uint64_t length = 0;            // bytes in all segments (kept by Stream)
    uint64_t minimumSegmentSize;    // smallest heap segment
};

class HeapStreamBuffer : public StreamBuffer {
public:
    explicit HeapStreamBuffer(size_t minimumSegmentSize = DefaultMinimumSegmentSize) noexcept
        : StreamBuffer(minimumSegmentSize) {}
    ~HeapStreamBuffer() override;

    StreamSegment* allocateSegment(size_t bytes) override;
    StreamSegment* addSegment(size_t length, const void* data) override;
    void reset() override;

    // Raw blocks of the heap segments.
    static void* allocateMemory(size_t bytes);
    static void freeMemory(void* block) noexcept;

protected:
    // Links a segment after tail (or as head of an empty chain).
    void append(StreamSegment* segment) noexcept;
    // Frees first and every segment after it.
    static void freeChain(StreamSegment* first) noexcept;
};

// Keeps its first segment of N bytes inside the object, so short contents
// need no heap block; heap segments follow it.
template <size_t N>
class FixedFirstStreamBufferT : public HeapStreamBuffer {
public:
    explicit FixedFirstStreamBufferT(size_t minimumSegmentSize = DefaultMinimumSegmentSize) noexcept
        : HeapStreamBuffer(minimumSegmentSize) {
        restoreInline();
    }
    ~FixedFirstStreamBufferT() override {
        freeChain(inlineSegment.next);
        head = nullptr;
        tail = nullptr;
    }

    StreamSegment* allocateSegment(size_t bytes) override {
        if (!tail) {
            tail = &inlineSegment;
            if (bytes <= inlineSegment.capacity)
                return &inlineSegment;
        }
        return HeapStreamBuffer::allocateSegment(bytes);
    }

    StreamSegment* addSegment(size_t length, const void* data) override {
        if (!tail) {
            inlineSegment.data = static_cast<unsigned char*>(const_cast<void*>(data));
            inlineSegment.used = length;
            inlineSegment.capacity = length;
            tail = &inlineSegment;
            return &inlineSegment;
        }
        return HeapStreamBuffer::addSegment(length, data);
    }

    void reset() override {
        freeChain(inlineSegment.next);
        restoreInline();
    }

    bool isInline(const StreamSegment* segment) const noexcept { return segment == &inlineSegment; }

private:
    void restoreInline() noexcept {
        inlineSegment.next = nullptr;
        inlineSegment.data = inlineStorage;
        inlineSegment.used = 0;
        inlineSegment.capacity = N;
        head = &inlineSegment;
        tail = nullptr;
        length = 0;
    }

    StreamSegment inlineSegment;     // the first segment, always head
    unsigned char inlineStorage[N];  // its storage
};

using FixedFirstStreamBuffer = FixedFirstStreamBufferT<1024>;
