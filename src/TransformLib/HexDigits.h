#pragma once

#include <cstddef>
#include <cstdint>

namespace HexDigits {

// Two lower-case digits per byte into text (2 * length characters, no NUL).
void encode(const uint8_t* bytes, size_t length, char* text);

// length / 2 bytes from hex text (either case); an odd length or a character
// that is no hex digit throws PlatformKind::Conversion.
void decode(const char* text, size_t length, uint8_t* bytes);

}  // namespace HexDigits
