#pragma once

#include <openssl/evp.h>

#include "TransformLib/CipherTransform.h"

// A cipher of OpenSSL's table by name (AES-128-CTR, AES-256-CTR).
// A name OpenSSL does not know leaves the block size 0.
class EVPTransform : public CipherTransform {
public:
    EVPTransform(const char* name, Transform* source, int direction);
    ~EVPTransform() override;
    EVPTransform(const EVPTransform&) = delete;
    EVPTransform& operator=(const EVPTransform&) = delete;

    // Random bytes; in counter mode the low half (the counter) starts at zero.
    String generateIV() override;
    // Uses the key source as the key when its length is the key length,
    // otherwise its MD5 (16-byte keys) or SHA-256 (32-byte keys).
    void initialize(Transform& keySource, const String& iv) override;
    uint64_t transform(uint64_t n, uint8_t* buffer) override;
    String describe() override;

private:
    const EVP_CIPHER* cipher = nullptr;  // from OpenSSL's table
    EVP_CIPHER_CTX* context = nullptr;   // owned; keeps the direction
};
