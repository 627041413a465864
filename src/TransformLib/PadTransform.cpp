// PadTransform: its source after leading zero bytes, to a fixed length.
#include "TransformLib/PadTransform.h"

#include <algorithm>
#include <cstring>

PadTransform::PadTransform(uint64_t length, Transform* source) : length(length), source(source) {
    const uint64_t sourceLength = source->getLength();
    // With length 128 and a 126-byte source, 2 zeros come first; a source of 128 bytes or more
    // gets none.
    zerosLeft = length > sourceLength ? length - sourceLength : 0;
}

uint64_t PadTransform::getLength() {
    return length;
}

uint64_t PadTransform::read(uint64_t n, uint8_t* buffer) {
    const uint64_t zeros = std::min(n, zerosLeft);
    memset(buffer, 0, zeros);
    zerosLeft -= zeros;
    // A read that ends inside the padding returns only zeros, so the source is not touched until
    // every zero is given.
    if (zerosLeft)
        return zeros;
    return zeros + source->read(n - zeros, buffer + zeros);
}

void PadTransform::reset() {
    source->reset();
    // The zero count is recomputed after the source is rewound, since the source's length may have
    // changed.
    const uint64_t sourceLength = source->getLength();
    zerosLeft = length > sourceLength ? length - sourceLength : 0;
}
