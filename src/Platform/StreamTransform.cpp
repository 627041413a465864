// StreamTransform: a stream's bytes as a transform source.
#include "Platform/StreamTransform.h"

#include <algorithm>
#include <cstring>

#include "Platform/StreamAccess.h"

void StreamTransform::setStream(Stream* stream) {
    // Rewinding is needed because offset counts bytes of whichever stream was set before.
    this->stream = stream;
    reset();
}

uint64_t StreamTransform::getLength() {
    return stream ? StreamAccess::length(*stream) : 0;
}

uint64_t StreamTransform::read(uint64_t n, uint8_t* buffer) {
    uint64_t copied = 0;
    // Copies one contiguous segment per pass. With segments of 100 and 50 bytes and n = 120 from
    // offset 0, it copies 100 then 20 and leaves offset at 120.
    while (stream && copied < n) {
        uint64_t contiguous = 0;
        const uint8_t* bytes = StreamAccess::pointer(*stream, offset, contiguous);
        // A null pointer or a zero run means the end of the stream, so fewer than n bytes come
        // back then.
        if (!bytes || !contiguous)
            break;
        const uint64_t count = std::min(contiguous, n - copied);
        memcpy(buffer + copied, bytes, count);
        copied += count;
        offset += count;
    }
    return copied;
}

void StreamTransform::reset() {
    offset = 0;
}
