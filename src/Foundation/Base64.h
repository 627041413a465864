#pragma once
// The base64 codec of RFC 4648 (standard alphabet, "=" padding).

#include <cstddef>
#include <cstdint>

// Writes 4 * ceil(length / 3) characters and a NUL; returns the characters.
int base64Encode(const uint8_t* bytes, size_t length, char* output);
// Decodes groups of 4 up to the first "=" or the end; writes the bytes and a
// NUL and returns their number. 0 for a length that is not a multiple of 4
// or a character outside the alphabet (so also for an empty text). The output
// needs room for 3 * length / 4 bytes and the NUL.
int base64Decode(const char* text, size_t length, uint8_t* output);
