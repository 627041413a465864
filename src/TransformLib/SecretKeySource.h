#pragma once

#include <optional>

#include "TransformLib/BigNumber.h"
#include "TransformLib/MDTransform.h"

// The key source that keys a connection's ciphers from the SRP shared secret:
// the minimal bytes of S, or their SHA-1 when the cipher built is exactly
// "RC4". AES ciphers then take MD5 (16-byte keys) or SHA-256 (32-byte keys)
// of S themselves, unless S is exactly the key length.
class SecretKeySource {
public:
    SecretKeySource(const char* cipherBuilt, BigNumber& secret);

    Transform& get() { return digest ? static_cast<Transform&>(*digest) : secret; }

private:
    BigNumber& secret;                  // borrowed from the login
    std::optional<MDTransform> digest;  // SHA-1 over the secret, for RC4
};
