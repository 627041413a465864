#pragma once

#include "TransformLib/Transform.h"

class Stream;

// Yields the bytes of a stream across its segments; the plaintext source of
// an enciphered socket's outgoing cipher.
class StreamTransform : public Transform {
public:
    StreamTransform() = default;

    // Points at a stream (borrowed) and rewinds.
    void setStream(Stream* stream);

    uint64_t getLength() override;
    uint64_t read(uint64_t n, uint8_t* buffer) override;
    void reset() override;

private:
    Stream* stream = nullptr;  // borrowed
    uint64_t offset = 0;       // next byte of the stream to give
};
