// OpenSSL's set-up for a whole program's life.
#include "TransformLib/CryptoProcess.h"

#include <openssl/crypto.h>

void skipCryptoCleanupAtExit() {
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}
