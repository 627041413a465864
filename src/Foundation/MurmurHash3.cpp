// The three MurmurHash3 variants (x86_32, x86_128, x64_128).
#include "Foundation/MurmurHash3.h"

#include <cstring>

#include "Foundation/Exception.h"

namespace {

// Rotates left by r, which must lie in 1 to 31 because a shift by 32 is undefined; every caller
// passes a fixed count in that range.
inline uint32_t rotl32(uint32_t x, int r) {
    return (x << r) | (x >> (32 - r));
}
// The 64-bit rotation has the same rule with 1 to 63; its callers pass 27 to 33.
inline uint64_t rotl64(uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

// memcpy reads four bytes from any alignment in the host's byte order, so block words follow the
// machine's endianness while tail bytes do not.
inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

// Final mixing: alternating xor-shifts and multiplications spread each input bit across the whole
// output word.
inline uint32_t fmix32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

inline uint64_t fmix64(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

}  // namespace

// Hashes length / 4 whole blocks, then the last length & 3 bytes, then mixes in the length; the
// result is both stored in *out and returned. For length 7 one block is read and the three-byte
// tail takes case 3; for length 0 the result is fmix32(seed).
uint32_t MurmurHash3_x86_32(const void* key, int length, uint32_t seed, uint32_t* out) noexcept {
    const auto* data = static_cast<const uint8_t*>(key);
    const int blocks = length / 4;
    uint32_t h1 = seed;
    constexpr uint32_t c1 = 0xcc9e2d51;
    constexpr uint32_t c2 = 0x1b873593;
    for (int i = 0; i < blocks; ++i) {
        uint32_t k1 = load32(data + i * 4);
        k1 *= c1;
        k1 = rotl32(k1, 15);
        k1 *= c2;
        h1 ^= k1;
        h1 = rotl32(h1, 13);
        h1 = h1 * 5 + 0xe6546b64;
    }
    const uint8_t* tail = data + blocks * 4;
    uint32_t k1 = 0;
    // The cases fall through, so the tail bytes build k1 with tail[0] lowest whatever the host
    // byte order, and the mixing in case 1 runs once for any non-empty tail.
    switch (length & 3) {
    case 3:
        k1 ^= uint32_t{tail[2]} << 16;
        [[fallthrough]];
    case 2:
        k1 ^= uint32_t{tail[1]} << 8;
        [[fallthrough]];
    case 1:
        k1 ^= tail[0];
        k1 *= c1;
        k1 = rotl32(k1, 15);
        k1 *= c2;
        h1 ^= k1;
    }
    // The length separates inputs that differ only by trailing zero bytes: "a" and "a\0" build the
    // same k1, and only this xor tells them apart.
    h1 ^= static_cast<uint32_t>(length);
    h1 = fmix32(h1);
    *out = h1;
    return h1;
}

uint32_t MurmurHash3_x86_32(const void* key, size_t length) {
    // 2147483647 is the largest int, so the cast below cannot change the length.
    if (length > 2147483647u)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to int32");
    // The hash written through out is not read again; the return value carries the same number.
    uint32_t hash;
    return MurmurHash3_x86_32(key, static_cast<int>(length), 1, &hash);
}

// clang-format off
void MurmurHash3_x86_128(const void* key, int length, uint32_t seed, uint32_t out[4]) noexcept {
    const auto* data = static_cast<const uint8_t*>(key);
    const int blocks = length / 16;
    uint32_t h1 = seed, h2 = seed, h3 = seed, h4 = seed;
    constexpr uint32_t c1 = 0x239b961b;
    constexpr uint32_t c2 = 0xab0e9789;
    constexpr uint32_t c3 = 0x38b34ae5;
    constexpr uint32_t c4 = 0xa1e38b93;
    // Four 32-bit lanes each take one word of every 16-byte block; after its own mixing each lane
    // adds the next lane, and h4 adds the h1 already updated in the same round.
    for (int i = 0; i < blocks; ++i) {
        const uint8_t* block = data + i * 16;
        uint32_t k1 = load32(block), k2 = load32(block + 4), k3 = load32(block + 8),
                 k4 = load32(block + 12);
        k1 *= c1; k1 = rotl32(k1, 15); k1 *= c2; h1 ^= k1;
        h1 = rotl32(h1, 19); h1 += h2; h1 = h1 * 5 + 0x561ccd1b;
        k2 *= c2; k2 = rotl32(k2, 16); k2 *= c3; h2 ^= k2;
        h2 = rotl32(h2, 17); h2 += h3; h2 = h2 * 5 + 0x0bcaa747;
        k3 *= c3; k3 = rotl32(k3, 17); k3 *= c4; h3 ^= k3;
        h3 = rotl32(h3, 15); h3 += h4; h3 = h3 * 5 + 0x96cd1c35;
        k4 *= c4; k4 = rotl32(k4, 18); k4 *= c1; h4 ^= k4;
        h4 = rotl32(h4, 13); h4 += h1; h4 = h4 * 5 + 0x32ac3b17;
    }
    const uint8_t* tail = data + blocks * 16;
    uint32_t k1 = 0, k2 = 0, k3 = 0, k4 = 0;
    // The remainder's bytes 12 to 14 go to k4, 8 to 11 to k3, 4 to 7 to k2 and 0 to 3 to k1, each
    // lane mixed at its lowest byte. For length 21: one block, remainder 5, so tail[4] alone is
    // mixed into h2 and tail[0] to tail[3] into h1.
    switch (length & 15) {
    case 15: k4 ^= uint32_t{tail[14]} << 16; [[fallthrough]];
    case 14: k4 ^= uint32_t{tail[13]} << 8; [[fallthrough]];
    case 13:
        k4 ^= uint32_t{tail[12]} << 0;
        k4 *= c4; k4 = rotl32(k4, 18); k4 *= c1; h4 ^= k4;
        [[fallthrough]];
    case 12: k3 ^= uint32_t{tail[11]} << 24; [[fallthrough]];
    case 11: k3 ^= uint32_t{tail[10]} << 16; [[fallthrough]];
    case 10: k3 ^= uint32_t{tail[9]} << 8; [[fallthrough]];
    case 9:
        k3 ^= uint32_t{tail[8]} << 0;
        k3 *= c3; k3 = rotl32(k3, 17); k3 *= c4; h3 ^= k3;
        [[fallthrough]];
    case 8: k2 ^= uint32_t{tail[7]} << 24; [[fallthrough]];
    case 7: k2 ^= uint32_t{tail[6]} << 16; [[fallthrough]];
    case 6: k2 ^= uint32_t{tail[5]} << 8; [[fallthrough]];
    case 5:
        k2 ^= uint32_t{tail[4]} << 0;
        k2 *= c2; k2 = rotl32(k2, 16); k2 *= c3; h2 ^= k2;
        [[fallthrough]];
    case 4: k1 ^= uint32_t{tail[3]} << 24; [[fallthrough]];
    case 3: k1 ^= uint32_t{tail[2]} << 16; [[fallthrough]];
    case 2: k1 ^= uint32_t{tail[1]} << 8; [[fallthrough]];
    case 1:
        k1 ^= uint32_t{tail[0]} << 0;
        k1 *= c1; k1 = rotl32(k1, 15); k1 *= c2; h1 ^= k1;
    }
    // Each lane takes the length, then the lanes are cross-added before and after fmix32, so every
    // output word depends on all four.
    const auto n = static_cast<uint32_t>(length);
    h1 ^= n; h2 ^= n; h3 ^= n; h4 ^= n;
    h1 += h2; h1 += h3; h1 += h4;
    h2 += h1; h3 += h1; h4 += h1;
    h1 = fmix32(h1); h2 = fmix32(h2); h3 = fmix32(h3); h4 = fmix32(h4);
    h1 += h2; h1 += h3; h1 += h4;
    h2 += h1; h3 += h1; h4 += h1;
    out[0] = h1; out[1] = h2; out[2] = h3; out[3] = h4;
}

// Two 64-bit lanes, each taking one 8-byte word of every 16-byte block, with the same cross-adding
// between lanes.
void MurmurHash3_x64_128(const void* key, int length, uint32_t seed, uint64_t out[2]) noexcept {
    const auto* data = static_cast<const uint8_t*>(key);
    const int blocks = length / 16;
    uint64_t h1 = seed, h2 = seed;
    constexpr uint64_t c1 = 0x87c37b91114253d5ULL;
    constexpr uint64_t c2 = 0x4cf5ad432745937fULL;
    for (int i = 0; i < blocks; ++i) {
        uint64_t k1 = load64(data + i * 16), k2 = load64(data + i * 16 + 8);
        k1 *= c1; k1 = rotl64(k1, 31); k1 *= c2; h1 ^= k1;
        h1 = rotl64(h1, 27); h1 += h2; h1 = h1 * 5 + 0x52dce729;
        k2 *= c2; k2 = rotl64(k2, 33); k2 *= c1; h2 ^= k2;
        h2 = rotl64(h2, 31); h2 += h1; h2 = h2 * 5 + 0x38495ab5;
    }
    const uint8_t* tail = data + blocks * 16;
    uint64_t k1 = 0, k2 = 0;
    // Tail bytes 8 to 14 fill k2 and bytes 0 to 7 fill k1, lowest byte first.
    switch (length & 15) {
    case 15: k2 ^= uint64_t{tail[14]} << 48; [[fallthrough]];
    case 14: k2 ^= uint64_t{tail[13]} << 40; [[fallthrough]];
    case 13: k2 ^= uint64_t{tail[12]} << 32; [[fallthrough]];
    case 12: k2 ^= uint64_t{tail[11]} << 24; [[fallthrough]];
    case 11: k2 ^= uint64_t{tail[10]} << 16; [[fallthrough]];
    case 10: k2 ^= uint64_t{tail[9]} << 8; [[fallthrough]];
    case 9:
        k2 ^= uint64_t{tail[8]} << 0;
        k2 *= c2; k2 = rotl64(k2, 33); k2 *= c1; h2 ^= k2;
        [[fallthrough]];
    case 8: k1 ^= uint64_t{tail[7]} << 56; [[fallthrough]];
    case 7: k1 ^= uint64_t{tail[6]} << 48; [[fallthrough]];
    case 6: k1 ^= uint64_t{tail[5]} << 40; [[fallthrough]];
    case 5: k1 ^= uint64_t{tail[4]} << 32; [[fallthrough]];
    case 4: k1 ^= uint64_t{tail[3]} << 24; [[fallthrough]];
    case 3: k1 ^= uint64_t{tail[2]} << 16; [[fallthrough]];
    case 2: k1 ^= uint64_t{tail[1]} << 8; [[fallthrough]];
    case 1:
        k1 ^= uint64_t{tail[0]} << 0;
        k1 *= c1; k1 = rotl64(k1, 31); k1 *= c2; h1 ^= k1;
    }
    const auto n = static_cast<uint64_t>(length);
    h1 ^= n; h2 ^= n;
    h1 += h2; h2 += h1;
    h1 = fmix64(h1); h2 = fmix64(h2);
    h1 += h2; h2 += h1;
    out[0] = h1; out[1] = h2;
}
// clang-format on
