#pragma once
// Values both sides of the login agree on, kept in one place.

namespace LoginSettings {

// The 8-character text of the authenticate request, sent under the newly
// keyed stream cipher: the engine deciphers it to see that both sides hold
// the same session key. Client and engine both fix it.
constexpr const char* proofText = "KelvoSRP";

// The stream ciphers offered when the "ciphers" property is absent.
constexpr const char* defaultCiphers = "AES-256-CTR,AES-128-CTR,RC4";

}  // namespace LoginSettings
