#pragma once

#include <memory>

#include "TransformLib/Transform.h"

// Yields the bytes of a text, borrowed or copied.
class StringTransform : public Transform {
public:
    StringTransform(const char* text, bool copy);
    StringTransform(uint64_t length, const uint8_t* bytes, bool copy);

    void setText(const char* text, bool copy);
    void setText(uint64_t length, const uint8_t* bytes, bool copy);

    uint64_t getLength() override;
    uint64_t read(uint64_t n, uint8_t* buffer) override;
    void reset() override;

private:
    std::unique_ptr<uint8_t[]> owned;  // private copy of the text, when asked for
    const uint8_t* start = nullptr;    // first byte of the text
    const uint8_t* current = nullptr;  // next byte to give
    const uint8_t* end = nullptr;      // one past the last byte
};
