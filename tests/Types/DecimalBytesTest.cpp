// The binary forms of exact decimals: the order-preserving byte form sorts
// as the numbers do, both forms read back what was written, and lengths
// that come from outside are checked instead of trusted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Foundation/SQLError.h"
#include "NumberTables.h"
#include "Types/ArbitraryDecimal.h"

using NumberTables::decimalOf;

namespace {

// byteSize can exceed what exportBytes writes: zero reserves 4 bytes, but its listed form has 3.
// So the vector is cut to the count returned.
std::vector<uint8_t> bytesOf(const ArbitraryDecimal& value) {
    std::vector<uint8_t> bytes(value.byteSize());
    const uint32_t written = value.exportBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    bytes.resize(written);
    return bytes;
}

// Compares with memcmp over the shared prefix; when that prefix is equal, the shorter form sorts
// first. The result is -1, 0 or 1 to match compare, so {1,2} against {1,2,0} gives -1.
int byteOrder(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (order != 0)
        return order < 0 ? -1 : 1;
    return (a.size() > b.size()) - (a.size() < b.size());
}

}  // namespace

TEST(DecimalBytes, KnownForms) {
    struct Case {
        int64_t value;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {1, {0x03, 0x00, 0x01, 0x01}},
        {-1, {0x02, 0xFF, 0xFE, 0xFE}},
        {0, {0x03, 0x00, 0x00}},
        {256, {0x03, 0x00, 0x02, 0x01, 0x00}},
        {-256, {0x02, 0xFF, 0xFD, 0xFE, 0xFF}},
    };
    // Each value must export to exactly the listed bytes and import back to a value that compares
    // equal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const ArbitraryDecimal value(c.value, 0);
        EXPECT_EQ(bytesOf(value), c.bytes);
        ArbitraryDecimal back;
        back.importBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(back.compare(value), 0);
    }
    EXPECT_EQ(ArbitraryDecimal().byteSize(), 4u);  // zero counts one bit
    uint8_t shortBuffer[3];
    // A 3-byte buffer is too small for the 4-byte form of 1, and exportBytes answers 0xFFFFFFFF.
    EXPECT_EQ(ArbitraryDecimal(1, 0).exportBytes(shortBuffer, 3), 0xFFFFFFFFu);
}

TEST(DecimalBytes, ByteOrderIsNumericOrder) {
    // Values of many sizes, signs and scales, brought to one scale as the
    // byte form carries none.
    std::mt19937_64 random(20261214);
    std::vector<ArbitraryDecimal> values;
    for (int i = 0; i < 300; ++i) {
        // Every 50th value has 1000 digits and the rest have 1 to 45. The first digit is never 0,
        // so the written length is the digit count. Signs are random and exponents run from e-0 to
        // e-11, and the fixed seed gives the same values on every run.
        const size_t digits = i % 50 == 0 ? 1000 : 1 + random() % 45;
        std::string text = random() % 2 ? "-" : "";
        for (size_t d = 0; d < digits; ++d)
            text += static_cast<char>('0' + (d == 0 ? 1 + random() % 9 : random() % 10));
        text += "e-" + std::to_string(random() % 12);
        values.push_back(decimalOf(text));
    }
    values.push_back(ArbitraryDecimal());
    values.push_back(decimalOf("-0.000000000001"));
    values.push_back(decimalOf("0.000000000001"));
    // The largest scale among all values, to which each copy is rescaled.
    uint32_t common = 0;
    for (const ArbitraryDecimal& value : values)
        common = std::max(common, value.getScale());
    std::vector<std::vector<uint8_t>> forms;
    // The loop copies each value, so values keeps the scales as parsed for the compare calls
    // below.
    for (ArbitraryDecimal value : values) {
        value.rescale(common);
        forms.push_back(bytesOf(value));
    }
    // All 303 × 303 ordered pairs are checked. ASSERT stops at the first mismatch rather than
    // reporting thousands.
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t j = 0; j < values.size(); ++j)
            ASSERT_EQ(byteOrder(forms[i], forms[j]), values[i].compare(values[j]))
                << values[i].toString().getString() << " vs " << values[j].toString().getString();
}

TEST(DecimalBytes, WordFormRoundTrip) {
    for (const char* text :
         {"0", "1", "-18446744073709551616", "123456789012345678901234567890.125", "-0.5"}) {
        SCOPED_TRACE(text);
        const ArbitraryDecimal value = decimalOf(text);
        std::vector<uint8_t> words(value.magnitudeBytes());
        // The magnitude takes 8 bytes per limb. importWords rebuilds the value from scale, sign,
        // limb count and those bytes, and must restore the scale as well as the number.
        EXPECT_EQ(words.size(), 8 * value.limbCount());
        value.exportMagnitude(words.data());
        ArbitraryDecimal back;
        back.importWords(static_cast<int32_t>(value.getScale()), value.sign(),
                         static_cast<int32_t>(value.limbCount()), words.data());
        EXPECT_EQ(back.compare(value), 0);
        EXPECT_EQ(back.getScale(), value.getScale());
    }
    // 2^64 is one past the largest 64-bit word, so it needs two words: the high word holds 1 and
    // the low word 0.
    const ArbitraryDecimal twoTo64 = decimalOf("18446744073709551616");
    std::vector<uint8_t> words(twoTo64.magnitudeBytes());
    twoTo64.exportMagnitude(words.data());
    std::vector<uint8_t> expected(16, 0);
    expected[7] = 1;  // most significant word first, each big-endian
    EXPECT_EQ(words, expected);
}

TEST(DecimalBytes, LengthsFromOutsideAreChecked) {
    ArbitraryDecimal value(42, 1);
    // A negative limb count, given with a null data pointer, must be refused with code -17.
    EXPECT_EQ(NumberTables::sqlCodeOf([&] { value.importWords(0, 1, -1, nullptr); }), -17);
    const uint8_t overrun[] = {0x03, 0x00, 0x05, 0x01, 0x02};  // says 5, holds 2
    EXPECT_EQ(NumberTables::sqlCodeOf([&] { value.importBytes(overrun, sizeof(overrun)); }), -17);
    const uint8_t negativeOverrun[] = {0x02, 0xFF, 0xF0, 0xFE};
    EXPECT_EQ(NumberTables::sqlCodeOf(
                  [&] { value.importBytes(negativeOverrun, sizeof(negativeOverrun)); }),
              -17);
    const uint8_t header[] = {0x03, 0x00};
    // Two bytes are shorter than a header, and value stays 42 at scale 1, printed 4.2.
    value.importBytes(header, sizeof(header));  // too short for a header: nothing happens
    EXPECT_STREQ(value.toString().getString(), "4.2");
    // A magnitude beyond the digit limit.
    std::vector<uint8_t> words(8 * 1300, 0xFF);
    // 1300 words of all one bits make 2^83200 - 1, about 25046 decimal digits, and the import must
    // refuse it with code -5.
    EXPECT_EQ(NumberTables::sqlCodeOf([&] { value.importWords(0, 1, 1300, words.data()); }), -5);
}
