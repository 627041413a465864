#pragma once

#include <cstdint>

#include "Foundation/StringClass.h"
#include "TransformLib/SrpGroup.h"

// One SRP-6a exchange over the 1024-bit group with SHA-1. All values travel
// as lower-case hex of their minimal big-endian bytes, and u hashes the
// minimal bytes of A and B (no padding to N's length).
class RemotePassword {
public:
    RemotePassword() = default;
    virtual ~RemotePassword() = default;

    // Client: draws a (32 private random bytes), returns hex(A = g^a mod N).
    String getClientKey();
    // Client: the same with a given a (hex).
    String getClientKeyWith(const char* aHex);
    // Client: from the server's salt and B computes S = (B - k g^x)^(a + u x).
    // Must follow getClientKey. A B that is 0 mod N, or a u of 0, aborts the
    // login with an SQL error.
    void computeClientSecret(const char* user, const char* password, const char* saltHex,
                             const char* bHex);

    // x = SHA-1(salt | SHA-1(user ":" password)), 20 bytes.
    void computeX(const char* user, const char* password, const char* saltHex, uint8_t x[20]);
    // u = SHA-1(A | B).
    void computeU();

    // Server side, for peers and tests.
    String generateSalt();
    String computeVerifier(const char* user, const char* password, const char* saltHex);
    String getServerKey(const char* verifierHex);
    String getServerKeyWith(const char* bHex, const char* verifierHex);
    // S = (A v^u)^b; an A that is 0 mod N is refused.
    void computeServerSecret(const char* aHex, const char* verifierHex);

    SrpGroup group;  // N, g, k
    BigNumber A;     // client public value
    BigNumber B;     // server public value
    BigNumber a;     // client private value
    BigNumber b;     // server private value
    BigNumber u;     // scrambling parameter
    BigNumber v;     // verifier
    BigNumber S;     // shared secret

private:
    String computeServerKey();
};
