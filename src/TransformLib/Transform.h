#pragma once

#include <cstdint>

#include "Foundation/StringClass.h"

// A pull-style byte source. Chains of transforms compute a function of bytes
// (hex text, a digest, padding, a cipher stream) without copying the input.
// A transform borrows its source: deleting it never deletes the source.
class Transform {
public:
    virtual ~Transform() = default;

    // The number of bytes the transform yields (total or left, per member).
    virtual uint64_t getLength() = 0;

    // Writes up to n bytes into buffer and returns how many; 0 means no more.
    virtual uint64_t read(uint64_t n, uint8_t* buffer) = 0;

    // Rewinds to the first byte; a transform over a source resets the source.
    virtual void reset() = 0;
};

// The lower-case hex text of every byte the source yields; rewinds the source.
String toHexString(Transform& source);

// Reads until n bytes are in buffer or the source has no more; returns the count.
uint64_t readFully(Transform& source, uint64_t n, uint8_t* buffer);
