#pragma once

#include "TransformLib/Transform.h"

// Yields leading zero bytes, then its source, to a fixed total length.
class PadTransform : public Transform {
public:
    PadTransform(uint64_t length, Transform* source);

    uint64_t getLength() override;
    uint64_t read(uint64_t n, uint8_t* buffer) override;
    void reset() override;

private:
    uint64_t length;     // target length, at least the source's length
    Transform* source;   // borrowed
    uint64_t zerosLeft;  // zero bytes still to give
};
