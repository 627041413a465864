// SecretKeySource: cipher keys from the SRP shared secret.
#include "TransformLib/SecretKeySource.h"

#include <cstring>

SecretKeySource::SecretKeySource(const char* cipherBuilt, BigNumber& secret) : secret(secret) {
    secret.reset();
    if (strcmp(cipherBuilt, "RC4") == 0)
        digest.emplace(MDTransform::SHA1, &secret);
}
