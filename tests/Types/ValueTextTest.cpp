// Text forms: scaled numbers, doubles (against Python's '%.16g', in any C
// locale), the bounded copy into caller memory and its truncation errors.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Types/Enum.h"
#include "ValueTestValues.h"

namespace {

using ValueTestValues::make;
using ValueTestValues::outcome;

// Each row gives mantissa, scale and extra zeros with the expected text. 5@1 prints ".5" with no
// leading zero, 12@-2 prints "1200", extra zeros pad the fraction (15@1 with one gives "1.50"),
// and 7@-19 prints "***". The returned length must equal the text's length.
TEST(ValueText, FormatScaled) {
    const struct {
        int64_t m;
        int32_t scale, extraZeros;
        const char* text;
    } cases[] = {
        {0, 3, 0, "0.000"},
        {5, 1, 0, ".5"},
        {-5, 2, 0, "-.05"},
        {12345, 2, 0, "123.45"},
        {12, 0, 2, "12.00"},
        {15, 1, 1, "1.50"},
        {7, -19, 0, "***"},
        {0, 0, 0, "0"},
        {0, 0, 2, "0.00"},
        {0, 125, 0, "0"},
        {INT64_MIN, 0, 0, "-9223372036854775808"},
        {INT64_MIN, 19, 0, "-.9223372036854775808"},
        {INT64_MAX, 25, 0, ".0000009223372036854775807"},
        {-1, 0, 0, "-1"},
        {12, -2, 0, "1200"},
        {100, 2, 0, "1.00"},
    };
    for (const auto& c : cases) {
        char buffer[200];
        int32_t length = Value::formatScaled(c.m, c.scale, buffer, c.extraZeros);
        EXPECT_STREQ(buffer, c.text) << c.m << "@" << c.scale;
        EXPECT_EQ(length, static_cast<int32_t>(std::strlen(c.text)));
    }
}

// Every line "dtext <bits> = <text>" of the reference table: the double with
// those bits prints as Python's '%.16g' does, also under a locale whose
// decimal separator is a comma.
TEST(ValueText, DoublesAgreeWithPython) {
    // The table's directory comes from the compile-time KELVO_NUMBER_TABLES string.
    std::ifstream in(std::string(KELVO_NUMBER_TABLES) + "/value_cases.txt");
    ASSERT_TRUE(in) << "reference table missing";
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "C"};
    // The current locale is saved so it can be restored afterwards, and the first locale in the
    // list that can be set is used, with C last.
    std::string previous = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : locales)
        if (std::setlocale(LC_ALL, locale))
            break;
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string op, bits, equals, expected;
        words >> op >> bits >> equals >> expected;
        if (op != "dtext")
            continue;
        // The bits are read as hexadecimal and copied into a double, so the value is reproduced
        // exactly.
        uint64_t raw = std::stoull(bits, nullptr, 16);
        double x;
        std::memcpy(&x, &raw, sizeof x);
        char buffer[64];
        Value::formatDouble(x, sizeof buffer, buffer);
        EXPECT_EQ(buffer, expected) << bits;
        if (x != 0) {  // a Value keeps no negative zero
            Value v;
            v.setDouble(x);
            String text;
            EXPECT_EQ(std::string(v.getString(&text, nullptr, false)), expected);
        }
        ++checked;
    }
    std::setlocale(LC_ALL, previous.c_str());
    // Needing more than 3000 checked lines makes a short or mismatched table fail rather than pass
    // with nothing tested.
    EXPECT_GT(checked, 3000);
}

TEST(ValueText, StringsLengthsAndBuffers) {
    const struct {
        const char* source;
        size_t size;         // toBuffer's buffer
        const char* string;  // getString (not raw)
        uint64_t width;      // getStringLength
        const char* buffer;  // toBuffer outcome
    } cases[] = {
        {"smallint:-32768@0", 6, "-32768", 6, "!-9 string truncation during conversion"},
        {"smallint:-32768@0", 7, "-32768", 6, "-32768"},
        {"integer:5@0", 10, "5", 11, "!-9 string truncation during conversion"},
        {"bigint:1@60", 40, ".000000000000000000000000000000000000000000000000000000000001", 21,
         "!-9 string truncation during conversion"},
        {"bigint:1@60", 80, ".000000000000000000000000000000000000000000000000000000000001", 21,
         ".000000000000000000000000000000000000000000000000000000000001"},
        {"string:abc", 3, "abc", 3, "abc"},
        {"string:abc", 2, "abc", 3, "!-9 string truncation of 3 bytes into 2 bytes from \"abc\""},
        {"double:0.1", 23, "0.1", 23, "0.1"},
        {"double:0.1", 22, "0.1", 23, "!-9 string truncation during conversion"},
        {"boolean:1", 4, "TRUE", 32, "TRUE"},
        {"boolean:0", 4, "FALSE", 32, "!-9 string truncation during conversion"},
        {"bytes:0AFF", 8, "0AFF", 2, "\n\xff"},
        {"numeric:7", 8, "7", 32, "7"},
        {"numeric:123456789.123", 8, "123456789.123", 32,
         "!-9 string truncation during conversion"},
        {"blobobject:abcdef", 4, "616263646566", 6, "abcd"},
        {"clobobject:abc", 3, "abc", 3,
         "!-9 string truncation during conversion.  Needed 3, only have 3"},
        {"clobobject:abc", 4, "abc", 3, "abc"},
        {"scaled:5@1", 40, ".5", 32,
         "!-8 conversion from type \"numeric\" to \"string\" is not implemented"},
        {"null", 4, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        Value v;
        make(v, c.source);
        String text;
        EXPECT_STREQ(v.getString(&text, nullptr, false), c.string);
        // getStringLength is a width for the type, not the text's length: 11 for the integer 5, 32
        // for a boolean and 23 for a double.
        EXPECT_EQ(v.getStringLength(), c.width);
        // A number's text needs a byte beyond its digits, so "-32768" fails in six bytes and fits
        // in seven, while a three-byte string fits exactly and a blob object is cut to the size
        // without error.
        std::string written = outcome([&]() -> std::string {
            char buffer[100];
            uint64_t length = v.toBuffer(c.size, buffer, nullptr);
            // Whatever toBuffer writes must stay within the size it was given.
            EXPECT_LE(length, c.size);
            return std::string(buffer, length);
        });
        EXPECT_EQ(written, c.buffer) << c.size;
    }
}

TEST(ValueText, RawBytesAndDecimalStrings) {
    Value bytes;
    make(bytes, "bytes:0AFF");
    String text;
    // With raw set, bytes come back as themselves instead of the hex text that getString gives
    // otherwise.
    EXPECT_EQ(std::string(bytes.getString(&text, nullptr, true)), std::string("\n\xff"));

    const struct {
        const char* source;
        int32_t extraZeros;
        const char* text;
    } cases[] = {
        {"bigint:125@2", 1, "1.250"}, {"numeric:7", 2, "7.00"}, {"numeric:1.5", 2, "1.500"},
        {"integer:0@0", 2, "0.00"},   {"double:0.5", 3, "0.5"}, {"string:x", 2, "x"},
    };
    for (const auto& c : cases) {
        Value v;
        make(v, c.source);
        // Extra zeros pad the fraction of a scaled or numeric value (125@2 with one gives "1.250",
        // 1.5 with two gives "1.500") and leave double and string text unchanged.
        EXPECT_STREQ(v.getDecimalString(&text, c.extraZeros, nullptr, false), c.text) << c.source;
    }
}

TEST(ValueText, HugeNumericBooleanReadIsAnErrorNotAnExit) {
    std::string digits(300, '7');
    Value v;
    // Three hundred digits overflow the boolean read, which must raise a truncation SQL error,
    // while getString still returns every digit.
    make(v, "numeric:" + digits);
    EXPECT_EQ(outcome([&]() -> std::string { return v.getBoolean() ? "t" : "f"; }),
              "!-9 string truncation during conversion");
    Value text;
    String out;
    EXPECT_EQ(std::string(v.getString(&out, nullptr, false)), digits);
}

TEST(ValueText, EnumerationNames) {
    Enum* colours = new Enum("^red^green^");
    Value v;
    // With the names "^red^green^", the value 2 reads as "green".
    v.setSmallInt(2, 0);
    v.setEnum(colours);
    colours->release();
    String text;
    EXPECT_STREQ(v.getString(&text, nullptr, false), "green");
    EXPECT_EQ(v.getStringLength(), 5u);
    char buffer[8];
    EXPECT_EQ(v.toBuffer(sizeof buffer, buffer, nullptr), 5u);
    EXPECT_STREQ(buffer, "green");
    // Five bytes hold "green" but no terminator, so toBuffer raises a truncation error.
    EXPECT_EQ(outcome([&]() -> std::string {
                  v.toBuffer(5, buffer, nullptr);
                  return "";
              }),
              "!-9 string truncation of 5 bytes into 5 bytes from \"green\"");
}

TEST(ValueText, HexStrings) {
    const struct {
        const char* text;
        const char* bytes;  // hex, or the error
    } cases[] = {
        {"0x0AFF", "0AFF"},
        {"0xABC", "0ABC"},
        {"0x", ""},
        {"0x0g", "!-1 Error converting hex 0x0g to an int"},
        {"0xzz12", "!-1 Error converting hex 0xzz to an int"},
    };
    // The digits after 0x become bytes. An odd count gains a leading zero ("0xABC" gives 0ABC),
    // and "0x" gives no bytes. A bad digit raises SQL error -1, which names the text up to the
    // failing pair.
    for (const auto& c : cases) {
        Value v;
        make(v, std::string("string:") + c.text);
        std::string got = outcome([&]() -> std::string {
            v.convertHexString();
            EXPECT_EQ(v.type, Type::Bytes);
            return ValueTestValues::hex(v.store.buffer.data, v.store.buffer.length);
        });
        EXPECT_EQ(got, c.bytes) << c.text;
    }
    Value number;
    number.setInteger(5, 0);
    // Only strings convert; an integer raises SQL error -1 naming its type.
    EXPECT_EQ(outcome([&]() -> std::string {
                  number.convertHexString();
                  return "";
              }),
              "!-1 Unexpected type for Hex conversion: integer");
}

}  // namespace
