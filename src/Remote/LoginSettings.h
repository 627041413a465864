#pragma once
// Values both sides of the login agree on, kept in one place.

#include "Foundation/StringClass.h"

namespace LoginSettings {

// The 8-character text of the authenticate request, sent under the newly
// keyed stream cipher: the engine deciphers it to see that both sides hold
// the same session key.
constexpr const char* defaultProofText = "KelvoSRP";

// The proof text in force (the default unless an engine is configured to
// expect another one).
String proofText();
void setProofText(const char* text);

// The stream ciphers offered when the "ciphers" property is absent.
constexpr const char* defaultCiphers = "AES-256-CTR,AES-128-CTR,RC4";

}  // namespace LoginSettings
