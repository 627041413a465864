#pragma once

#include "TransformLib/Transform.h"

// A stream cipher over a source: reading yields the source's bytes enciphered
// (or deciphered). reset() rewinds only the source; the keystream runs on,
// so successive messages use successive keystream bytes.
class CipherTransform : public Transform {
public:
    enum Direction { Decrypt = 0, Encrypt = 1 };

    explicit CipherTransform(Transform* source) : source(source) {}

    uint64_t getLength() override;
    uint64_t read(uint64_t n, uint8_t* buffer) override;
    void reset() override;

    // A fresh initialisation vector for this cipher; empty when it takes none.
    virtual String generateIV();
    // Keys the cipher from the key source (read whole, then rewound).
    virtual void initialize(Transform& keySource, const String& iv) = 0;
    // Enciphers or deciphers n bytes in place; returns the count.
    virtual uint64_t transform(uint64_t n, uint8_t* buffer) = 0;
    virtual String describe();

    uint64_t getBlockSize() const { return blockSize; }
    void setSource(Transform* source) { this->source = source; }

protected:
    Transform* source;       // borrowed
    uint64_t blockSize = 0;  // 1 for stream ciphers; 0 when set-up failed
};
