// MDTransform: the MD5, SHA-1 or SHA-256 digest of its source.
#include "TransformLib/MDTransform.h"

#include <openssl/err.h>

#include <algorithm>
#include <cstring>

#include "Foundation/Error.h"
#include "TransformLib/TLSException.h"

// Any kind besides these three is an assertion failure.
static const EVP_MD* digestOfKind(int kind) {
    switch (kind) {
    case MDTransform::MD5:
        return EVP_md5();
    case MDTransform::SHA1:
        return EVP_sha1();
    case MDTransform::SHA256:
        return EVP_sha256();
    }
    Error::assertionFailed("BUGCHECK", __FILE__, __LINE__, "Invalid digest type: %u",
                           static_cast<unsigned>(kind));
}

// With no source, the first read finalises the digest of empty input.
MDTransform::MDTransform(int kind) : MDTransform(kind, nullptr) {}

// A digest that cannot be set up throws: an empty digest would key a cipher
// with zeros and pass for success.
MDTransform::MDTransform(int kind, Transform* source) : digest(digestOfKind(kind)), source(source) {
    context = EVP_MD_CTX_new();
    if (!context)
        throw TLSException("Digest context creation failed: %lu", ERR_peek_error());
    if (EVP_DigestInit_ex(context, digest, nullptr) != 1) {
        // The error code is read before the context is freed.
        const unsigned long code = ERR_peek_error();
        EVP_MD_CTX_free(context);
        context = nullptr;
        throw TLSException("Digest context init failed: %lu", code);
    }
    // The digest size in bytes: 16 for MD5, 20 for SHA-1, 32 for SHA-256.
    size = static_cast<unsigned>(EVP_MD_get_size(digest));
}

MDTransform::~MDTransform() {
    EVP_MD_CTX_free(context);
}

uint64_t MDTransform::getLength() {
    return size;
}

uint64_t MDTransform::read(uint64_t n, uint8_t* buffer) {
    if (position == size || n == 0)
        return 0;
    // The first read drains the whole source in 1024-byte chunks and finalises into `value`. Later
    // reads only copy from it. For SHA-256, read(20) twice returns 20, then 12, then 0.
    if (position == 0) {
        uint8_t chunk[1024];
        while (source) {
            const uint64_t got = source->read(sizeof chunk, chunk);
            if (!got)
                break;
            if (EVP_DigestUpdate(context, chunk, got) != 1)
                throw TLSException("Failed to update digest");
        }
        unsigned length = 0;
        // A final length that differs from `size` fails the same way as a failed finalise.
        if (EVP_DigestFinal_ex(context, value, &length) != 1 || length != size)
            throw TLSException("Failed to finalize digest");
    }
    const uint64_t count = std::min<uint64_t>(n, size - position);
    memcpy(buffer, value + position, count);
    position += static_cast<unsigned>(count);
    return count;
}

void MDTransform::reset() {
    if (source)
        source->reset();
    // Rewinds the source and restarts the digest, so the next read hashes the source again from
    // the start.
    if (EVP_DigestInit_ex(context, digest, nullptr) != 1)
        throw TLSException("Failed to initialize SHA256 digest");
    position = 0;
}
