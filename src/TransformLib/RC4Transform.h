#pragma once

#include "TransformLib/CipherTransform.h"

// The RC4 stream cipher; enciphering and deciphering are one operation.
class RC4Transform : public CipherTransform {
public:
    explicit RC4Transform(Transform* source);

    // The IV is ignored; the key is every byte of the key source.
    void initialize(Transform& keySource, const String& iv) override;
    uint64_t transform(uint64_t n, uint8_t* buffer) override;

private:
    uint8_t table[256];  // permutation state
    uint32_t i = 0;      // first index, below 256
    uint32_t j = 0;      // second index, below 256
};
