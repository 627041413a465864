#pragma once

#include "TransformLib/Transform.h"

// Encodes its source's bytes as lower-case hex text, or decodes hex text.
class HexTransform : public Transform {
public:
    enum Mode { Encode = 0, Decode = 1 };

    HexTransform(Transform* source, int mode);

    uint64_t getLength() override;
    uint64_t read(uint64_t n, uint8_t* buffer) override;
    void reset() override;

private:
    Transform* source;  // borrowed
    int mode;           // Encode or Decode
};
