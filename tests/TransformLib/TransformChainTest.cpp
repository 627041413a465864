// The byte-source building blocks and how they chain.
#include <gtest/gtest.h>

#include "Foundation/Exception.h"
#include "TestBytes.h"
#include "TransformLib/BigNumber.h"
#include "TransformLib/ConcatTransform.h"
#include "TransformLib/HexTransform.h"
#include "TransformLib/PadTransform.h"
#include "TransformLib/RandomTransform.h"
#include "TransformLib/StringTransform.h"
#include "TransformLib/StringsTransform.h"

namespace {

using TestBytes::drain;
using TestBytes::toHex;

// Bytes as text, for readable comparisons.
std::string text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(TransformTest, StringTransformReportsWhatIsLeft) {
    StringTransform source("hello", true);
    uint8_t buffer[8];
    EXPECT_EQ(source.getLength(), 5u);
    EXPECT_EQ(source.read(2, buffer), 2u);
    // getLength reports what is left, not the total: 5, then 3 after reading 2.
    EXPECT_EQ(source.getLength(), 3u);
    EXPECT_EQ(source.read(8, buffer), 3u);
    EXPECT_EQ(source.read(8, buffer), 0u);
    source.reset();
    // reset rewinds to the full 5 bytes.
    EXPECT_EQ(source.getLength(), 5u);
    EXPECT_EQ(text(drain(source, 1)), "hello");
}

TEST(TransformTest, StringsTransformJoinsWithoutTerminatorsAndHoldsFifteen) {
    StringsTransform strings("abc", ":", "de");
    // 3 + 1 + 2 = 6 bytes, with nothing between the parts.
    EXPECT_EQ(strings.getLength(), 6u);
    EXPECT_EQ(text(drain(strings, 4)), "abc:de");

    StringsTransform many("", "x");
    // The constructor holds two strings; i from 2 to 14 adds 13 more to reach 15, and the
    // sixteenth add is refused.
    for (int i = 2; i < 15; ++i)
        EXPECT_TRUE(many.add("y"));
    EXPECT_FALSE(many.add("z"));
    EXPECT_EQ(text(drain(many)), "x" + std::string(13, 'y'));
}

TEST(TransformTest, ConcatSkipsEmptySourcesAndReadsNothingForZero) {
    StringTransform first("ab", false);
    StringTransform empty("", false);
    StringTransform last("cde", false);
    ConcatTransform concat(&first, &empty, &last);
    uint8_t buffer[8];
    // A read of 0 bytes returns 0.
    EXPECT_EQ(concat.read(0, buffer), 0u);
    EXPECT_EQ(concat.getLength(), 5u);
    // In 1-byte steps the concat passes the empty source without ending early.
    EXPECT_EQ(text(drain(concat, 1)), "abcde");
    concat.reset();
    EXPECT_EQ(text(drain(concat, 3)), "abcde");
}

TEST(TransformTest, PadGivesZerosThenTheSource) {
    BigNumber generator(2u);
    // Pads the 2's single minimal byte on the left with zeros to 128 bytes.
    PadTransform pad(128, &generator);
    uint8_t buffer[128];
    ASSERT_EQ(pad.read(100, buffer), 100u);
    // Only 28 of 128 bytes remain after the first 100.
    ASSERT_EQ(pad.read(100, buffer + 100), 28u);
    EXPECT_EQ(pad.read(100, buffer), 0u);
    std::vector<uint8_t> expected(128, 0);
    expected[127] = 2;
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 128), expected);
    pad.reset();
    EXPECT_EQ(drain(pad), expected);
}

TEST(TransformTest, HexEncodeAndDecode) {
    StringTransform bytes(3, reinterpret_cast<const uint8_t*>("\x0a\xff\x10"), false);
    HexTransform encode(&bytes, HexTransform::Encode);
    uint8_t buffer[16];
    EXPECT_EQ(encode.getLength(), 6u);
    try {
        // Each byte gives two hex digits, so an odd output buffer of 7 throws, while 8 then yields
        // the 6 digits.
        encode.read(7, buffer);
        FAIL() << "odd output length accepted";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.getKind(), 26);
        EXPECT_STREQ(e.getMessage(),
                     "Unable to transform source into hex string: output buffer has odd length 7");
    }
    EXPECT_EQ(encode.read(8, buffer), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "0aff10");

    StringTransform digits("0AfF10", false);
    HexTransform decode(&digits, HexTransform::Decode);
    // Mixed case "0AfF10" decodes to 3 bytes.
    EXPECT_EQ(decode.getLength(), 3u);
    EXPECT_EQ(toHex(drain(decode, 2)), "0aff10");

    StringTransform odd("abcde", false);
    HexTransform oddDecode(&odd, HexTransform::Decode);
    try {
        // Odd hex length is caught by getLength, before any read.
        oddDecode.getLength();
        FAIL() << "odd hex length accepted";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.getKind(), 26);
        EXPECT_STREQ(e.getMessage(), "Unable to transform hex string: length is odd 5");
    }

    StringTransform bad("zz", false);
    HexTransform badDecode(&bad, HexTransform::Decode);
    // Non-hex digits throw on read.
    EXPECT_THROW(badDecode.read(1, buffer), PlatformException);
}

TEST(TransformTest, ToHexStringRewindsItsSource) {
    StringTransform bytes(2, reinterpret_cast<const uint8_t*>("\x0a\xff"), false);
    // toHexString rewinds its source, so getLength is 2 again afterward.
    EXPECT_STREQ(toHexString(bytes).getString(), "0aff");
    EXPECT_EQ(bytes.getLength(), 2u);
    StringTransform empty("", false);
    EXPECT_EQ(toHexString(empty).length(), 0u);
}

TEST(TransformTest, BigNumberYieldsMinimalBytes) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {{"", ""}, {"00", ""}, {"000001", "01"}, {"0100", "0100"}, {"00ff00", "ff00"}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = TestBytes::fromHex(c.in);
        BigNumber number(bytes.size(), bytes.data());
        EXPECT_EQ(number.getLength(), c.out.size() / 2) << c.in;
        EXPECT_EQ(toHex(drain(number, 1)), c.out) << c.in;
        EXPECT_STREQ(number.toHex().getString(), c.out.c_str()) << c.in;
    }
    BigNumber from256(256u);
    // 256 exports as the two bytes 0x01 0x00.
    EXPECT_EQ(toHex(drain(from256)), "0100");
    // A reset export reflects the value at the next read.
    from256.setInt(5);
    // The value set after a finished drain is what the next drain exports.
    EXPECT_EQ(toHex(drain(from256)), "05");
}

TEST(TransformTest, RandomBytesDiffer) {
    RandomTransform publicRandom(false);
    RandomTransform privateRandom(true);
    EXPECT_EQ(publicRandom.getLength(), 256u);
    uint8_t a[32], b[32];
    EXPECT_EQ(publicRandom.read(32, a), 32u);
    EXPECT_EQ(privateRandom.read(32, b), 32u);
    // Separate sources, one public and one private, give different 32 bytes.
    EXPECT_NE(toHex(a, 32), toHex(b, 32));
}

}  // namespace
