#pragma once

#include <tommath.h>

#include <memory>

#include "TransformLib/Transform.h"

// Yields an integer's minimal unsigned big-endian bytes (none for zero).
// The bytes are exported on the first read after construction or reset, so
// a reset transform reflects the integer's value at that time.
class MPTransform : public Transform {
public:
    explicit MPTransform(mp_int* integer);

    uint64_t getLength() override;
    uint64_t read(uint64_t n, uint8_t* buffer) override;
    void reset() override;

protected:
    mp_int* integer;                   // not owned
    std::unique_ptr<uint8_t[]> bytes;  // export of the integer, until reset
    uint64_t position = 0;             // next byte of the export to give
    uint64_t end = 0;                  // export length
};
