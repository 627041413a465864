// RemotePassword: one SRP-6a exchange.
#include "TransformLib/RemotePassword.h"

#include <cstring>

#include <openssl/crypto.h>

#include "Foundation/SQLError.h"
#include "TransformLib/ConcatTransform.h"
#include "TransformLib/HexTransform.h"
#include "TransformLib/MDTransform.h"
#include "TransformLib/RandomTransform.h"
#include "TransformLib/StringTransform.h"
#include "TransformLib/StringsTransform.h"

namespace {

// Fills number with 32 bytes from the chosen generator, then wipes the stack copy; RandomTransform
// throws rather than return short.
void readRandom(BigNumber& number, bool privateGenerator) {
    uint8_t bytes[32];
    RandomTransform random(privateGenerator);
    random.read(sizeof bytes, bytes);
    number.setBytes(sizeof bytes, bytes);
    OPENSSL_cleanse(bytes, sizeof bytes);
}

}  // namespace

String RemotePassword::getClientKey() {
    // Each call draws a new a, so a later computeClientSecret uses the a and A of the latest call.
    readRandom(a, true);
    BigNumber::expMod(A, group.g, a, group.N);
    return A.toHex();
}

String RemotePassword::getClientKeyWith(const char* aHex) {
    a.setHex(aHex);
    BigNumber::expMod(A, group.g, a, group.N);
    return A.toHex();
}

void RemotePassword::computeX(const char* user, const char* password, const char* saltHex,
                              uint8_t x[20]) {
    // The transforms borrow one another, so each source is declared before its user and outlives
    // it; the salt is hex-decoded from borrowed text and hashed ahead of the inner digest.
    StringsTransform identity(user, ":", password);
    MDTransform inner(MDTransform::SHA1, &identity);
    StringTransform saltText(saltHex, false);
    HexTransform salt(&saltText, HexTransform::Decode);
    ConcatTransform concat(&salt, &inner);
    MDTransform outer(MDTransform::SHA1, &concat);
    if (readFully(outer, 20, x) != 20)
        throw SQLEngine::SQLError(SqlCode::AuthenticationFailed,
                                  "Authentication failed: digest unavailable");
}

void RemotePassword::computeU() {
    // A and B are read here as byte sources, so they are rewound before the digest and again
    // afterwards, leaving both ready for a later read.
    A.reset();
    B.reset();
    ConcatTransform concat(&A, &B);
    MDTransform digest(MDTransform::SHA1, &concat);
    u.readFrom(digest);
    A.reset();
    B.reset();
}

void RemotePassword::computeClientSecret(const char* user, const char* password,
                                         const char* saltHex, const char* bHex) {
    // Importing hex costs time quadratic in its length: an honest B is below N
    // and a salt is far shorter, so anything longer than N is refused unread.
    const size_t longest = std::strlen(group.N.toHex().getString());
    // For the 1024-bit N this limit is 256 hex characters, and both checks run before any hex is
    // imported.
    if (std::strlen(bHex) > longest)
        throw SQLEngine::SQLError(SqlCode::AuthenticationFailed,
                                  "Authentication failed: invalid server public key");
    if (std::strlen(saltHex) > longest)
        throw SQLEngine::SQLError(SqlCode::AuthenticationFailed,
                                  "Authentication failed: invalid salt");

    uint8_t xBytes[20];
    computeX(user, password, saltHex, xBytes);
    BigNumber x(sizeof xBytes, xBytes);
    // Once the raw digest bytes are wiped, x lives on only in the BigNumber.
    OPENSSL_cleanse(xBytes, sizeof xBytes);

    // B must be set before computeU, which hashes A and B as they stand.
    B.setHex(bHex);
    // A server value of 0 mod N would force S to a value anyone can compute.
    if (B.isMultipleOf(group.N))
        throw SQLEngine::SQLError(SqlCode::AuthenticationFailed,
                                  "Authentication failed: invalid server public key");
    computeU();
    if (u.isZero())
        throw SQLEngine::SQLError(SqlCode::AuthenticationFailed,
                                  "Authentication failed: invalid scrambling parameter");

    // Evaluated in steps: t3 = B - k g^x and t5 = a + u x, both mod N, then S = t3^t5 mod N.
    BigNumber t1(BigNumber::ExpMod, group.g, x, group.N);
    BigNumber t2(BigNumber::MulMod, group.k, t1, group.N);
    BigNumber t3(BigNumber::SubMod, B, t2, group.N);
    BigNumber t4(BigNumber::MulMod, u, x, group.N);
    BigNumber t5(BigNumber::AddMod, a, t4, group.N);
    BigNumber::expMod(S, t3, t5, group.N);
}

String RemotePassword::generateSalt() {
    BigNumber salt;
    // The salt comes from the public generator; its hex drops leading zero bytes, so it may be
    // shorter than 64 characters.
    readRandom(salt, false);
    return salt.toHex();
}

String RemotePassword::computeVerifier(const char* user, const char* password,
                                       const char* saltHex) {
    uint8_t xBytes[20];
    computeX(user, password, saltHex, xBytes);
    BigNumber x(sizeof xBytes, xBytes);
    OPENSSL_cleanse(xBytes, sizeof xBytes);
    // The verifier is kept in v as well as returned.
    BigNumber::expMod(v, group.g, x, group.N);
    return v.toHex();
}

String RemotePassword::getServerKey(const char* verifierHex) {
    readRandom(b, true);
    v.setHex(verifierHex);
    return computeServerKey();
}

String RemotePassword::getServerKeyWith(const char* bHex, const char* verifierHex) {
    b.setHex(bHex);
    v.setHex(verifierHex);
    return computeServerKey();
}

String RemotePassword::computeServerKey() {
    // B = k v + g^b mod N, using whatever b and v were last set.
    BigNumber kv(BigNumber::MulMod, group.k, v, group.N);
    BigNumber gb(BigNumber::ExpMod, group.g, b, group.N);
    BigNumber::addMod(B, kv, gb, group.N);
    return B.toHex();
}

void RemotePassword::computeServerSecret(const char* aHex, const char* verifierHex) {
    A.setHex(aHex);
    if (A.isMultipleOf(group.N))
        throw SQLEngine::SQLError(SqlCode::AuthenticationFailed,
                                  "Authentication failed: invalid client public key");
    v.setHex(verifierHex);
    // computeU reads B, so this follows getServerKey or getServerKeyWith on the same object.
    computeU();
    BigNumber vu(BigNumber::ExpMod, v, u, group.N);
    BigNumber avu(BigNumber::MulMod, A, vu, group.N);
    BigNumber::expMod(S, avu, b, group.N);
}
