// RC4Transform: the RC4 stream cipher.
#include "TransformLib/RC4Transform.h"

#include <algorithm>
#include <utility>

#include "Foundation/Exception.h"

RC4Transform::RC4Transform(Transform* source) : CipherTransform(source) {
    blockSize = 1;
    for (int p = 0; p < 256; ++p)
        table[p] = static_cast<uint8_t>(p);
}

void RC4Transform::initialize(Transform& keySource, const String&) {
    // Only the first 256 key bytes reach the schedule (p mod L with p < 256).
    const uint64_t length = std::min<uint64_t>(keySource.getLength(), 256);
    // An empty key would leave the keystream a public constant.
    if (length == 0)
        throw PlatformException(PlatformKind::Cipher, "Invalid RC4 key length 0");
    uint8_t key[256] = {};
    readFully(keySource, length, key);
    keySource.reset();

    for (int p = 0; p < 256; ++p)
        table[p] = static_cast<uint8_t>(p);
    uint32_t k = 0;
    for (uint32_t p = 0; p < 256; ++p) {
        k = (k + table[p] + key[p % length]) & 0xFF;
        std::swap(table[p], table[k]);
    }
    i = j = 0;
}

uint64_t RC4Transform::transform(uint64_t n, uint8_t* buffer) {
    uint32_t x = i;
    uint32_t y = j;
    for (uint64_t p = 0; p < n; ++p) {
        x = (x + 1) & 0xFF;
        y = (y + table[x]) & 0xFF;
        std::swap(table[x], table[y]);
        buffer[p] ^= table[(table[x] + table[y]) & 0xFF];
    }
    i = x;
    j = y;
    return n;
}
