// CipherTransform: a stream cipher applied to a source's bytes.
#include "TransformLib/CipherTransform.h"

uint64_t CipherTransform::getLength() {
    if (!source || !blockSize)
        return 0;
    const uint64_t length = source->getLength();
    // Rounds up to whole blocks: 10 source bytes with a block size of 16 give 16. A block size of
    // 1 gives the source length, and 0 means set-up failed.
    return (length + blockSize - 1) / blockSize * blockSize;
}

uint64_t CipherTransform::read(uint64_t n, uint8_t* buffer) {
    const uint64_t got = source ? source->read(n, buffer) : 0;
    // When the source gives nothing, transform is not called.
    return got ? transform(got, buffer) : 0;
}

void CipherTransform::reset() {
    if (source)
        source->reset();
}

String CipherTransform::generateIV() {
    return String();
}

String CipherTransform::describe() {
    return String();
}
