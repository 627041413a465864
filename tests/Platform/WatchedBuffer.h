#pragma once
// A heap stream buffer that notes the largest segment asked of it and the
// heap mapped just after taking it: what a reader reserved, not what it used.

#include <malloc.h>

#include <algorithm>
#include <cstdint>

#include "Foundation/StreamBuffer.h"

class WatchedBuffer : public HeapStreamBuffer {
public:
    explicit WatchedBuffer(uint64_t* largest, uint64_t* mapped = nullptr)
        : largest(largest), mapped(mapped) {}
    StreamSegment* allocateSegment(size_t bytes) override {
        StreamSegment* segment = HeapStreamBuffer::allocateSegment(bytes);
        *largest = std::max<uint64_t>(*largest, bytes);
        if (mapped)
            *mapped = std::max<uint64_t>(*mapped, mallinfo2().hblkhd);
        return segment;
    }

private:
    uint64_t* largest;
    uint64_t* mapped;
};
