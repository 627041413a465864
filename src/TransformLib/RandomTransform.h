#pragma once

#include "TransformLib/Transform.h"

// Random bytes from OpenSSL's generator (the private one when asked for).
// Failure to obtain them throws TLSException: never a weaker fallback.
class RandomTransform : public Transform {
public:
    explicit RandomTransform(bool privateGenerator);

    // Bounds what a caller may ask of one read.
    uint64_t getLength() override { return 256; }
    uint64_t read(uint64_t n, uint8_t* buffer) override;
    void reset() override {}

private:
    bool privateGenerator;  // RAND_priv_bytes rather than RAND_bytes
};
