// The connection ciphers by name.
#include "TransformLib/Ciphers.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <mutex>

#include "Foundation/Error.h"
#include "TransformLib/EVPTransform.h"
#include "TransformLib/RC4Transform.h"
#include "TransformLib/SecurityLog.h"

namespace Ciphers {

namespace {

// The lowest OpenSSL run-time version number registerCiphers accepts.
constexpr unsigned long minimumVersion = 0x1010101fUL;

}  // namespace

CipherTransform* createCipher(const char* name, Transform* source, int direction) {
    // Registers first so the AES names resolve when EVPTransform looks them up. `name` is passed
    // to strcmp, so unlike isSupportedCipher this needs a non-null name.
    registerCiphers();
    CipherTransform* cipher = nullptr;
    if (strcmp(name, "RC4") == 0)
        cipher = new RC4Transform(source);
    else
        cipher = new EVPTransform(name, source, direction);
    // A block size of 0 is the set-up failure signal: EVPTransform leaves it 0 when the name is
    // unknown or a context step fails.
    if (cipher->getBlockSize() == 0) {
        SecurityLog::error("Failed to create cipher %s", name);
        delete cipher;
        return nullptr;
    }
    // The describe() text is built only when debug logging is on.
    if (SecurityLog::debugEnabled())
        SecurityLog::debug("Created %s cipher: %s%s", name,
                           direction == CipherTransform::Encrypt ? "ENCRYPT" : "DECRYPT",
                           cipher->describe().getString());
    return cipher;
}

const char* supportedCiphers() {
    return "AES-256-CTR,AES-128-CTR,RC4";
}

bool isSupportedCipher(const char* name) {
    if (!name)
        return false;
    registerCiphers();
    return strcmp(name, "RC4") == 0 || EVP_get_cipherbyname(name) != nullptr;
}

void registerCiphers() {
    static std::once_flag once;
    // The first caller checks the version and adds the ciphers. Concurrent callers wait for it,
    // and later calls do nothing.
    std::call_once(once, [] {
        const unsigned long version = OpenSSL_version_num();
        if (version < minimumVersion)
            Error::criticalExit("Invalid SSL version %s (0x%lx): want at least 0x%lx",
                                OpenSSL_version(OPENSSL_VERSION), version, minimumVersion);
        EVP_add_cipher(EVP_aes_128_ctr());
        EVP_add_cipher(EVP_aes_256_ctr());
    });
}

}  // namespace Ciphers
