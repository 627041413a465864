// MD5 (RFC 1321 A.5), SHA-1 and SHA-256 (FIPS 180 examples) through MDTransform.
#include <gtest/gtest.h>

#include <string>

#include "TestBytes.h"
#include "TransformLib/MDTransform.h"
#include "TransformLib/StringTransform.h"

namespace {

// One published example: kind picks the algorithm, message is the input, digest the expected hex.
struct DigestCase {
    int kind;
    std::string message;
    const char* digest;
};

// The million-'a' message of the published examples, shared by the SHA-1 and SHA-256 rows.
const std::string millionA(1000000, 'a');

const DigestCase digestCases[] = {
    {MDTransform::MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {MDTransform::MD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
    {MDTransform::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {MDTransform::MD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {MDTransform::MD5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {MDTransform::MD5, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {MDTransform::MD5,
     "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {MDTransform::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {MDTransform::SHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {MDTransform::SHA1, millionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {MDTransform::SHA256, "abc",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {MDTransform::SHA256, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {MDTransform::SHA256, millionA,
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(MDTransformTest, PublishedExamples) {
    for (const DigestCase& c : digestCases) {
        // The explicit size lets the empty message become a zero-length source.
        StringTransform source(c.message.size(), reinterpret_cast<const uint8_t*>(c.message.data()),
                               false);
        MDTransform digest(c.kind, &source);
        // The digest's length is known before any read: half its hex length, 16 bytes for MD5, 20
        // for SHA-1, 32 for SHA-256.
        EXPECT_EQ(digest.getLength(), std::string(c.digest).size() / 2);
        EXPECT_EQ(TestBytes::toHex(TestBytes::drain(digest)), c.digest)
            << c.kind << " over " << c.message.size();
    }
}

// A digest is computed once, then taken in pieces; reset computes it again.
TEST(MDTransformTest, PiecesThenEndThenReset) {
    StringTransform source("abc", false);
    MDTransform digest(MDTransform::SHA1, &source);
    uint8_t piece[5];
    std::string hex;
    for (int i = 0; i < 4; ++i) {
        // Four reads of 5 take all 20 bytes of the SHA-1 digest; the fifth read then returns 0.
        ASSERT_EQ(digest.read(5, piece), 5u);
        hex += TestBytes::toHex(piece, 5);
    }
    EXPECT_EQ(hex, "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(digest.read(5, piece), 0u);
    // After reset, 7-byte reads (7, 7, 6) give the same digest again.
    digest.reset();
    EXPECT_EQ(TestBytes::toHex(TestBytes::drain(digest, 7)),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
}

}  // namespace
