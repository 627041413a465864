// RC4 (RFC 6229) and AES-CTR (NIST SP 800-38A F.5) through the cipher
// transforms, and the cipher factory's rules for names, IVs and keys.
#include <gtest/gtest.h>

#include <memory>

#include "TestBytes.h"
#include "TransformLib/Ciphers.h"
#include "TransformLib/RC4Transform.h"
#include "TransformLib/StringTransform.h"
#include "TransformLib/TLSException.h"

namespace {

using TestBytes::fromHex;
using TestBytes::toHex;

// The cipher's output over `length` zero bytes, read `step` bytes at a time.
std::vector<uint8_t> keystream(CipherTransform& cipher, size_t length, size_t step) {
    // Encrypting zeros yields the keystream itself, because a stream cipher XORs each keystream
    // byte with the input byte.
    std::vector<uint8_t> zeros(length, 0);
    StringTransform plain(zeros.size(), zeros.data(), false);
    cipher.setSource(&plain);
    std::vector<uint8_t> out = TestBytes::drain(cipher, step);
    // Detaching keeps the cipher from pointing at plain, which dies on return; the cipher's
    // keystream position stays, so a later call continues the same stream.
    cipher.setSource(nullptr);
    return out;
}

// Returns the null pointer unchanged when the factory rejects the name, so callers can assert on
// it; an empty ivHex gives a zero-length IV, as RC4 takes.
std::unique_ptr<CipherTransform> keyed(const char* name, const std::string& keyHex,
                                       const std::string& ivHex,
                                       int direction = CipherTransform::Encrypt) {
    std::unique_ptr<CipherTransform> cipher(Ciphers::createCipher(name, nullptr, direction));
    if (!cipher)
        return cipher;
    std::vector<uint8_t> key = fromHex(keyHex);
    std::vector<uint8_t> iv = fromHex(ivHex);
    StringTransform keySource(key.size(), key.data(), false);
    cipher->initialize(keySource, String(iv.size(), reinterpret_cast<const char*>(iv.data())));
    return cipher;
}

// One published row: the key in hex, a byte offset into the keystream, and the 16 keystream bytes
// expected there.
struct Rc4Case {
    const char* key;
    size_t offset;
    const char* stream;
};

// RFC 6229, section 2: keystream bytes at the given offsets.
const Rc4Case rc4Cases[] = {
    {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
    {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
    {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
    {"0102030405", 256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
    {"0102030405", 496, "42b7d0cdd918a8a33dd51781c81f4041"},
    {"0102030405", 512, "6459844432a7da923cfb3eb4980661f6"},
    {"0102030405060708", 0, "97ab8a1bf0afb96132f2f67258da15a8"},
    {"0102030405060708", 16, "8263efdb45c4a18684ef87e6b19e5b09"},
    {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
    {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
    {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 0,
     "eaa6bd25880bf93d3f5d1e4ca2611d91"},
    {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 16,
     "cfa45c9f7e714b54bdfa80027cb14380"},
};

TEST(RC4TransformTest, Rfc6229Keystreams) {
    // Every row is read in steps of 1, 7 and 4096 bytes; at offset 512 the 528 bytes come as 75
    // reads of 7 plus one of 3, or as one read of 4096.
    for (size_t step : {size_t(1), size_t(7), size_t(4096)})
        for (const Rc4Case& c : rc4Cases) {
            std::unique_ptr<CipherTransform> cipher = keyed("RC4", c.key, "");
            ASSERT_TRUE(dynamic_cast<RC4Transform*>(cipher.get()));
            // Reads offset + 16 bytes and checks only the last 16: offset 240 drains 256 bytes and
            // compares bytes 240 to 255.
            std::vector<uint8_t> stream = keystream(*cipher, c.offset + 16, step);
            EXPECT_EQ(toHex(stream.data() + c.offset, 16), c.stream) << c.key << " at " << c.offset;
        }
}

// Successive reads continue one keystream: a second message deciphered by a
// fresh cipher is not the plaintext.
TEST(RC4TransformTest, MessagesUseConsecutiveKeystream) {
    std::unique_ptr<CipherTransform> sender = keyed("RC4", "0102030405", "");
    // The same sender serves both calls, so the second 16 bytes must equal the RFC row at offset
    // 16 rather than restart at offset 0.
    std::vector<uint8_t> first = keystream(*sender, 16, 16);
    std::vector<uint8_t> second = keystream(*sender, 16, 16);
    EXPECT_EQ(toHex(first), "b2396305f03dc027ccc3524a0a1118a8");
    EXPECT_EQ(toHex(second), "6982944f18fc82d589c403a47a0d0919");
}

TEST(RC4TransformTest, EmptyKeyIsRefused) {
    std::unique_ptr<CipherTransform> cipher(
        Ciphers::createCipher("RC4", nullptr, CipherTransform::Encrypt));
    StringTransform empty("", false);
    // Keying RC4 with zero bytes must throw, not leave a usable cipher.
    EXPECT_THROW(cipher->initialize(empty, String()), PlatformException);
}

// One NIST example: its section for messages, cipher name, key hex, direction, and the 64-byte
// input and expected output in hex.
struct CtrCase {
    const char* section;
    const char* name;
    const char* key;
    int direction;
    const char* input;
    const char* output;
};

// The initial counter block of F.5; decryption starts from the same counter, so each Decrypt row
// undoes its Encrypt row.
const char* const nistIV = "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
const char* const nistPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char* const nistCipher128 =
    "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
    "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee";
const char* const nistCipher256 =
    "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5"
    "2b0930daa23de94ce87017ba2d84988ddfc9c58db67aada613c2dd08457941a6";
const char* const key128 = "2b7e151628aed2a6abf7158809cf4f3c";
const char* const key256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";

// NIST SP 800-38A, F.5.1, F.5.2, F.5.5, F.5.6.
const CtrCase ctrCases[] = {
    {"F.5.1", "AES-128-CTR", key128, CipherTransform::Encrypt, nistPlain, nistCipher128},
    {"F.5.2", "AES-128-CTR", key128, CipherTransform::Decrypt, nistCipher128, nistPlain},
    {"F.5.5", "AES-256-CTR", key256, CipherTransform::Encrypt, nistPlain, nistCipher256},
    {"F.5.6", "AES-256-CTR", key256, CipherTransform::Decrypt, nistCipher256, nistPlain},
};

TEST(EVPTransformTest, NistCounterModeVectorsInOneCallAndSplit) {
    // Splits that cut blocks and land on block edges.
    const std::vector<size_t> splits[] = {{64}, {1, 15, 16, 32}, {5, 11, 17, 31}, {16, 16, 16, 16}};
    for (const CtrCase& c : ctrCases)
        for (const std::vector<size_t>& split : splits) {
            std::unique_ptr<CipherTransform> cipher = keyed(c.name, c.key, nistIV, c.direction);
            ASSERT_TRUE(cipher) << c.name;
            std::vector<uint8_t> data = fromHex(c.input);
            size_t offset = 0;
            for (size_t part : split) {
                // Each part is read back over the bytes it came from, so after the loop data holds
                // the whole output.
                StringTransform source(part, data.data() + offset, false);
                cipher->setSource(&source);
                // One byte out per byte in: the cipher's length equals its source's, matching the
                // block size of 1.
                ASSERT_EQ(cipher->getLength(), part);
                ASSERT_EQ(cipher->read(part, data.data() + offset), part);
                offset += part;
            }
            // Only a counter carried correctly across calls, including in mid-block, gives the
            // NIST output for every split.
            EXPECT_EQ(toHex(data), c.output) << c.section << " in " << split.size() << " calls";
        }
}

TEST(EVPTransformTest, IVLengthMustMatch) {
    std::unique_ptr<CipherTransform> cipher(
        Ciphers::createCipher("AES-128-CTR", nullptr, CipherTransform::Encrypt));
    ASSERT_TRUE(cipher);
    // The key has the exact 16-byte length, so only the IV is wrong: 0, 15 and 17 bytes around the
    // required 16.
    std::vector<uint8_t> key(16, 1);
    StringTransform keySource(key.size(), key.data(), false);
    for (size_t length : {size_t(0), size_t(15), size_t(17)}) {
        std::string iv(length, 'x');
        try {
            cipher->initialize(keySource, String(iv.size(), iv.data()));
            // Reached only if initialize accepted the IV; the catch then checks the exact message
            // for each rejected length.
            FAIL() << "IV of " << length << " bytes accepted";
        } catch (const TLSException& e) {
            EXPECT_STREQ(e.getMessage(), "initialize: incorrect IV length");
        }
    }
}

TEST(EVPTransformTest, GeneratedCounterIVStartsTheCounterAtZero) {
    for (const char* name : {"AES-128-CTR", "AES-256-CTR"}) {
        std::unique_ptr<CipherTransform> cipher(
            Ciphers::createCipher(name, nullptr, CipherTransform::Encrypt));
        // Two IVs from one cipher: each is 16 bytes, its first 8 differ between calls, and its
        // last 8 are zero.
        String first = cipher->generateIV();
        String second = cipher->generateIV();
        ASSERT_EQ(first.length(), 16u);
        const std::string bytes(first.getString(), 16);
        EXPECT_EQ(bytes.substr(8), std::string(8, '\0'));
        EXPECT_NE(bytes.substr(0, 8), std::string(second.getString(), 8)) << "nonce repeated";
    }
    std::unique_ptr<CipherTransform> rc4(
        Ciphers::createCipher("RC4", nullptr, CipherTransform::Encrypt));
    // RC4 takes no IV, so it generates an empty one.
    EXPECT_EQ(rc4->generateIV().length(), 0u);
}

// A key source of exactly the key length is the key; any other length is
// digested (MD5 for 16-byte keys, SHA-256 for 32-byte keys).
TEST(EVPTransformTest, KeyFromExactBytesOrDigest) {
    // 32 hex zeros, a 16-byte all-zero IV shared by the derived and the reference ciphers.
    const std::string zeroIV(32, '0');
    std::unique_ptr<CipherTransform> direct = keyed("AES-128-CTR", key128, nistIV);
    std::vector<uint8_t> plain = fromHex(nistPlain);
    // One block under the exact 16-byte key must give the first block of F.5.1, the first 32 hex
    // digits of nistCipher128.
    StringTransform source(16, plain.data(), false);
    direct->setSource(&source);
    EXPECT_EQ(toHex(TestBytes::drain(*direct)), std::string(nistCipher128).substr(0, 32));

    // 128 bytes of 0x61: its MD5 and SHA-256, computed by Python's hashlib.
    struct Case {
        const char* name;
        const char* digestKey;
    } cases[] = {
        {"AES-128-CTR", "e510683b3f5ffe4093d021808bc6ff70"},
        {"AES-256-CTR", "6836cf13bac400e9105071cd6af47084dfacad4e5e302c94bfed24e013afb73e"},
    };
    for (const Case& c : cases) {
        std::string longHex;
        for (int i = 0; i < 128; ++i)
            longHex += "61";
        // 128 bytes matches neither key length, so the key is digested; the cipher keyed with the
        // digest directly must give the same 48 bytes, three counter blocks.
        std::unique_ptr<CipherTransform> derived = keyed(c.name, longHex, zeroIV);
        std::unique_ptr<CipherTransform> expected = keyed(c.name, c.digestKey, zeroIV);
        EXPECT_EQ(keystream(*derived, 48, 48), keystream(*expected, 48, 48)) << c.name;
    }
}

TEST(CipherFactoryTest, NamesAndTheOfferedList) {
    // One comma-separated string, no spaces, in exactly this order.
    EXPECT_STREQ(Ciphers::supportedCiphers(), "AES-256-CTR,AES-128-CTR,RC4");
    for (const char* name : {"RC4", "AES-128-CTR", "AES-256-CTR"}) {
        EXPECT_TRUE(Ciphers::isSupportedCipher(name)) << name;
        std::unique_ptr<CipherTransform> cipher(
            Ciphers::createCipher(name, nullptr, CipherTransform::Decrypt));
        ASSERT_TRUE(cipher) << name;
        // Every supported cipher has block size 1, so any output length is allowed.
        EXPECT_EQ(cipher->getBlockSize(), 1u) << name;
    }
    EXPECT_FALSE(Ciphers::isSupportedCipher("NO-SUCH-CIPHER"));
    // An unknown name gives null from the factory, not an exception.
    EXPECT_EQ(Ciphers::createCipher("NO-SUCH-CIPHER", nullptr, CipherTransform::Encrypt), nullptr);
    // Only the exact text "RC4" is our RC4; anything else goes to OpenSSL's table.
    for (const char* name : {"rc4", "RC4 "}) {
        std::unique_ptr<CipherTransform> other(
            Ciphers::createCipher(name, nullptr, CipherTransform::Encrypt));
        // Lowercase or with a trailing space, the name must not reach RC4Transform, whether
        // OpenSSL then yields a cipher or null.
        EXPECT_FALSE(dynamic_cast<RC4Transform*>(other.get())) << name;
    }
}

}  // namespace
