#pragma once

#include "TransformLib/CipherTransform.h"

// The connection ciphers by name: "RC4" is ours, any other name is looked up
// in OpenSSL's table ("AES-128-CTR", "AES-256-CTR").
namespace Ciphers {

// A new cipher that the caller owns, or null (logged) when the name is no
// usable cipher. direction: CipherTransform::Encrypt or Decrypt.
CipherTransform* createCipher(const char* name, Transform* source, int direction);

// What the client offers: "AES-256-CTR,AES-128-CTR,RC4".
const char* supportedCiphers();

// True for exactly "RC4" or a name OpenSSL knows.
bool isSupportedCipher(const char* name);

// Checks the OpenSSL run-time version (ends the process below 1.1.1a) and
// makes sure the AES counter-mode ciphers are known by name. Idempotent.
void registerCiphers();

}  // namespace Ciphers
