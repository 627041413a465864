// EVPTransform: a cipher of OpenSSL's table by name.
#include "TransformLib/EVPTransform.h"

#include <openssl/err.h>

#include <climits>
#include <cstring>

#include "Foundation/Error.h"
#include "TransformLib/MDTransform.h"
#include "TransformLib/RandomTransform.h"
#include "TransformLib/SecurityLog.h"
#include "TransformLib/TLSException.h"

namespace {

constexpr uint64_t maxBlockSize = 32;
// The flag bits that generateIV compares with EVP_CIPH_CTR_MODE and that describe() prints.
constexpr unsigned long modeMask = 0xF0007;

// A false condition is reported as an assertion failure with the caller's line.
void check(bool condition, const char* text, int line) {
    if (!condition)
        Error::assertionFailed(text, __FILE__, line);
}

}  // namespace

// Only the direction is fixed here; the key and IV come later from initialize. Each failure logs
// and returns before blockSize is set, which leaves it 0 for createCipher to reject.
EVPTransform::EVPTransform(const char* name, Transform* source, int direction)
    : CipherTransform(source) {
    cipher = EVP_get_cipherbyname(name);
    if (!cipher) {
        SecurityLog::warn("Unknown cipher requested: %s", name);
        return;
    }
    context = EVP_CIPHER_CTX_new();
    if (!context) {
        SecurityLog::error("Cipher %s context creation failed: %lu", name, ERR_get_error());
        return;
    }
    if (EVP_CipherInit_ex(context, cipher, nullptr, nullptr, nullptr, direction) != 1) {
        SecurityLog::error("Cipher %s context init failed: %lu", name, ERR_get_error());
        return;
    }
    blockSize = static_cast<uint64_t>(EVP_CIPHER_get_block_size(cipher));
    check(blockSize <= maxBlockSize, "_blocksize <= MAX_BLOCK_SIZE", __LINE__);
    check(EVP_CIPHER_get_key_length(cipher) <= EVP_MAX_KEY_LENGTH,
          "EVP_CIPHER_key_length(type) <= EVP_MAX_KEY_LENGTH", __LINE__);
}

EVPTransform::~EVPTransform() {
    EVP_CIPHER_CTX_free(context);
}

String EVPTransform::generateIV() {
    // Taken from the context. A cipher with no IV gets an empty string.
    const int length = EVP_CIPHER_CTX_get_iv_length(context);
    if (length <= 0)
        return String();
    RandomTransform random(false);
    check(static_cast<uint64_t>(length) <= random.getLength(), "ivlen <= rnd.getLength()",
          __LINE__);
    uint8_t iv[256];
    random.read(static_cast<uint64_t>(length), iv);
    // In counter mode the second half is zeroed: a 16-byte IV gets bytes 0-7 random and bytes 8-15
    // zero.
    if ((EVP_CIPHER_get_flags(cipher) & modeMask) == EVP_CIPH_CTR_MODE)
        memset(iv + length / 2, 0, static_cast<size_t>(length - length / 2));
    return String(static_cast<size_t>(length), reinterpret_cast<const char*>(iv));
}

void EVPTransform::initialize(Transform& keySource, const String& iv) {
    // The IV must be exactly the context's IV length. generateIV produces that length.
    if (iv.length() != static_cast<size_t>(EVP_CIPHER_CTX_get_iv_length(context)))
        throw TLSException("initialize: incorrect IV length");
    const uint64_t keyLength = static_cast<uint64_t>(EVP_CIPHER_CTX_get_key_length(context));
    uint8_t key[EVP_MAX_KEY_LENGTH] = {};
    // A key source of exactly the key length is the key itself. Any other length is digested: a
    // 20-byte secret for a 32-byte key becomes its SHA-256. A key length that is neither 16 nor 32
    // is an assertion failure.
    if (keySource.getLength() == keyLength) {
        if (readFully(keySource, keyLength, key) != keyLength)
            throw TLSException("Failed to initialize the cipher context");
    } else {
        int kind = MDTransform::MD5;
        if (keyLength == 32)
            kind = MDTransform::SHA256;
        else if (keyLength != 16)
            Error::assertionFailed("BUGCHECK", __FILE__, __LINE__, "Invalid key length: %llu",
                                   static_cast<unsigned long long>(keyLength));
        MDTransform digest(kind, &keySource);
        check(keyLength == digest.getLength(), "keylen == md.getLength()", __LINE__);
        // A short digest must fail the login rather than key with zeros.
        if (readFully(digest, keyLength, key) != keyLength)
            throw TLSException("Failed to initialize the cipher context");
    }
    // Rewinds the key source, so the same source can key another cipher.
    keySource.reset();
    // The null cipher and the -1 direction keep the cipher and direction set in the constructor
    // and install only the key and IV.
    const int result = EVP_CipherInit_ex(
        context, nullptr, nullptr, key, reinterpret_cast<const unsigned char*>(iv.getString()), -1);
    // The key buffer is wiped whether or not the init succeeded, before any throw.
    OPENSSL_cleanse(key, sizeof key);
    if (result != 1)
        throw TLSException("Failed to initialize the cipher context");
}

uint64_t EVPTransform::transform(uint64_t n, uint8_t* buffer) {
    uint64_t done = 0;
    while (done < n) {
        // EVP_CipherUpdate takes int lengths, so the work goes in chunks of at most INT_MAX / 2,
        // enciphered in place.
        const int chunk = static_cast<int>(n - done > INT_MAX / 2 ? INT_MAX / 2 : n - done);
        int out = 0;
        if (EVP_CipherUpdate(context, buffer + done, &out, buffer + done, chunk) != 1 || out < 0)
            throw TLSException("transform: Failed to update cipher");
        done += static_cast<uint64_t>(out);
        // Output shorter than a chunk ends the loop, so the count returned can be less than n.
        if (out != chunk)
            break;
    }
    return done;
}

String EVPTransform::describe() {
    const unsigned long flags = EVP_CIPHER_get_flags(cipher);
    // The text starts with a blank because createCipher prints it right after the direction word.
    return String::fromFormat(
        " type=%d nid=%d blocksize=%llu keylength=%d ivlength=%d flags=%lx mode=%lx",
        EVP_CIPHER_get_type(cipher), EVP_CIPHER_get_nid(cipher),
        static_cast<unsigned long long>(blockSize), EVP_CIPHER_get_key_length(cipher),
        EVP_CIPHER_get_iv_length(cipher), flags & modeMask, flags & modeMask);
}
