/*
 * Checks the MurmurHash3 functions three ways. All three variants are run through the verification
 * procedure, with a lambda per variant giving them one calling shape so a single routine serves
 * 4-byte and 16-byte results. The 32-bit variant is checked against a table of texts and seeds.
 * The size_t overload is checked for its seed and for throwing a PlatformException when the length
 * does not fit an int32.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Foundation/Exception.h"
#include "Foundation/MurmurHash3.h"

namespace {

// The verification procedure published with MurmurHash3: hash the keys
// {}, {0}, {0,1}, ... {0..254} with seeds 256, 255, ... 2, then hash the
// concatenated results with seed 0; the first four bytes, little-endian.
template <typename Hash>
uint32_t verificationValue(size_t hashBytes, Hash hash) {
    // Round i hashes only the first i bytes, so key[i] is written in round i but first hashed in
    // round i+1; round 0 hashes the empty key with seed 256.
    uint8_t key[256];
    // The 256 results lie end to end, result i at offset i * hashBytes, which makes 4096 bytes for
    // the 16-byte variants.
    std::vector<uint8_t> hashes(hashBytes * 256);
    for (int i = 0; i < 256; ++i) {
        key[i] = static_cast<uint8_t>(i);
        hash(key, i, 256 - i, &hashes[static_cast<size_t>(i) * hashBytes]);
    }
    std::vector<uint8_t> final(hashBytes);
    hash(hashes.data(), static_cast<int>(hashes.size()), 0, final.data());
    // The bytes are assembled as little-endian whatever the host order; final[3] is widened to
    // uint32_t so shifting it by 24 cannot overflow a promoted signed int.
    return final[0] | (final[1] << 8) | (final[2] << 16) | (uint32_t{final[3]} << 24);
}

TEST(MurmurHash3, PublishedVerificationValues) {
    EXPECT_EQ(verificationValue(4,
                                [](const void* key, int length, uint32_t seed, uint8_t* out) {
                                    uint32_t h;
                                    MurmurHash3_x86_32(key, length, seed, &h);
                                    // memcpy copies h in the host's byte order into the slot the
                                    // verification routine reads as bytes.
                                    memcpy(out, &h, 4);
                                }),
              0xB0F57EE3u);
    EXPECT_EQ(verificationValue(16,
                                [](const void* key, int length, uint32_t seed, uint8_t* out) {
                                    uint32_t h[4];
                                    MurmurHash3_x86_128(key, length, seed, h);
                                    memcpy(out, h, 16);
                                }),
              0xB3ECE62Au);
    EXPECT_EQ(verificationValue(16,
                                [](const void* key, int length, uint32_t seed, uint8_t* out) {
                                    uint64_t h[2];
                                    MurmurHash3_x64_128(key, length, seed, h);
                                    memcpy(out, h, 16);
                                }),
              0x6384BA69u);
}

TEST(MurmurHash3, KnownValuesOf32BitVariant) {
    const struct {
        const char* text;
        size_t length;
        uint32_t seed;
        uint32_t hash;
    } cases[] = {
        {"", 0, 0, 0},
        {"", 0, 1, 0x514E28B7},
        {"", 0, 0xffffffff, 0x81F16F39},
        {"\0\0\0\0", 4, 0, 0x2362F9DE},
        {"aaaa", 4, 0x9747b28c, 0x5A97808A},
        {"Hello, world!", 13, 0x9747b28c, 0x24884CBA},
        {"The quick brown fox jumps over the lazy dog", 43, 0x9747b28c, 0x2FA826CD},
    };
    for (const auto& c : cases) {
        uint32_t out = 0;
        // Both the return value and the stored out value are compared, so the function must return
        // the same hash it writes.
        EXPECT_EQ(MurmurHash3_x86_32(c.text, static_cast<int>(c.length), c.seed, &out), c.hash)
            << c.text;
        EXPECT_EQ(out, c.hash);
    }
    // The size_t form hashes with seed 1.
    EXPECT_EQ(MurmurHash3_x86_32("", size_t{0}), 0x514E28B7u);
}

TEST(MurmurHash3, LengthBeyondInt32Throws) {
    try {
        // 2147483648 is the smallest size_t above INT32_MAX, so it is the first length the
        // conversion refuses.
        MurmurHash3_x86_32("", size_t{2147483648u});
        // Reached only if no exception was thrown.
        FAIL();
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.getKind(), 26);
        EXPECT_STREQ(e.getMessage(), "Overflow while converting size_t to int32");
    }
}

}  // namespace
