#pragma once

#include <openssl/evp.h>

#include "TransformLib/Transform.h"

// The MD5, SHA-1 or SHA-256 digest of its source, computed on the first read
// after construction or reset and then taken in pieces.
class MDTransform : public Transform {
public:
    enum Kind { MD5 = 0, SHA1 = 1, SHA256 = 2 };

    explicit MDTransform(int kind);
    MDTransform(int kind, Transform* source);
    ~MDTransform() override;
    MDTransform(const MDTransform&) = delete;
    MDTransform& operator=(const MDTransform&) = delete;

    void setSource(Transform* source) { this->source = source; }

    // The digest's size: 16, 20 or 32.
    uint64_t getLength() override;
    uint64_t read(uint64_t n, uint8_t* buffer) override;
    void reset() override;

private:
    const EVP_MD* digest;                 // the EVP digest of the kind
    Transform* source = nullptr;          // borrowed
    EVP_MD_CTX* context = nullptr;        // owned
    unsigned position = 0;                // next digest byte to give
    unsigned size = 0;                    // digest size
    uint8_t value[EVP_MAX_MD_SIZE] = {};  // the finished digest
};
