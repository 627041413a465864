// RandomTransform: random bytes from OpenSSL's generator.
#include "TransformLib/RandomTransform.h"

#include <openssl/rand.h>

#include <climits>

#include "TransformLib/SecurityLog.h"
#include "TransformLib/TLSException.h"

RandomTransform::RandomTransform(bool privateGenerator) : privateGenerator(privateGenerator) {}

uint64_t RandomTransform::read(uint64_t n, uint8_t* buffer) {
    const char* which = privateGenerator ? " private" : "";
    // OpenSSL seeds itself from the operating system; if it cannot, there is
    // no safe source to fall back on.
    if (RAND_status() != 1) {
        SecurityLog::error("RAND%s: not ready", which);
        if (RAND_poll() != 1 || RAND_status() != 1)
            throw TLSException("RAND%s: Random seed failed", which);
    }
    uint64_t done = 0;
    while (done < n) {
        const int chunk = static_cast<int>(n - done > INT_MAX ? INT_MAX : n - done);
        const int result = privateGenerator ? RAND_priv_bytes(buffer + done, chunk)
                                            : RAND_bytes(buffer + done, chunk);
        if (result == -1)
            throw TLSException("Unsupported RAND%s method", which);
        if (result != 1)
            throw TLSException("Failed to obtain RAND%s data", which);
        done += static_cast<uint64_t>(chunk);
    }
    return n;
}
