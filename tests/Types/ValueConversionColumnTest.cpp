// Values brought to a column's type, the guards on narrowing and on binary
// use of numbers, and prefixes copied into caller memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Types/TypeDescriptor.h"
#include "ValueTestValues.h"

namespace {

using ValueTestValues::make;
using ValueTestValues::outcome;

// A BigInt descriptor leaves an Integer value as Integer. Text "12" becomes Integer 12, and a text
// whose declaredType is Number converts to Double 1.25.
TEST(ValueConversionColumn, ConvertTo) {
    Value v;
    make(v, "integer:7");
    v.convertTo(TypeDescriptor(Type::BigInt, 0, 0));
    EXPECT_EQ(v.type, Type::Integer);
    make(v, "string:12");
    v.convertTo(TypeDescriptor(Type::Integer, 0, 0));
    EXPECT_EQ(v.type, Type::Integer);
    EXPECT_EQ(v.getInteger(0), 12);
    make(v, "string:1.25");
    v.declaredType = Type::Number;
    v.convertTo(TypeDescriptor(Type::Double, 0, 0));
    EXPECT_EQ(v.type, Type::Double);
    EXPECT_EQ(v.getDouble(), 1.25);
    make(v, "string:abc");
    // Text that is not a number raises a conversion error naming the target type rather than
    // leaving the value as it was.
    EXPECT_EQ(outcome([&]() -> std::string {
                  v.convertTo(TypeDescriptor(Type::Integer, 0, 0));
                  return "";
              }),
              "!-8 unable to convert string \"abc\" into type \"integer\"");
    Value null;
    // A default Value fails a precondition check. Only the first 49 characters of the message are
    // compared.
    EXPECT_EQ(outcome([&]() -> std::string {
                  null.convertTo(TypeDescriptor(Type::Integer, 0, 0));
                  return "";
              }).substr(0, 49),
              "!-17 Internal error: failed precondition type != ");
}

// tryNarrowNumeric succeeds and changes the type only when the value fits the target at maxScale.
// 12.50 fits SmallInt at scale 2, and 123456 overflows SmallInt but fits Integer. A 21-digit value
// overflows BigInt and stays Numeric. An Integer source and a Double target are both refused, with
// the type unchanged.
TEST(ValueConversionColumn, NarrowNumeric) {
    const struct {
        const char* source;
        Type target;
        int32_t maxScale;
        bool narrowed;
        Type type;
    } cases[] = {
        {"numeric:12.50", Type::SmallInt, 2, true, Type::SmallInt},
        {"numeric:123456", Type::SmallInt, 0, false, Type::Numeric},
        {"numeric:123456", Type::Integer, 0, true, Type::Integer},
        {"numeric:99999999999", Type::BigInt, 0, true, Type::BigInt},
        {"numeric:123456789012345678901", Type::BigInt, 0, false, Type::Numeric},
        {"integer:5", Type::SmallInt, 0, false, Type::Integer},
        {"numeric:1.5", Type::Double, 2, false, Type::Numeric},
    };
    for (const auto& c : cases) {
        Value v;
        make(v, c.source);
        EXPECT_EQ(v.tryNarrowNumeric(c.target, c.maxScale), c.narrowed) << c.source;
        EXPECT_EQ(v.type, c.type) << c.source;
    }
}

TEST(ValueConversionColumn, NumberLiteralsUtf8AndExactness) {
    Value v;
    // This is 2^64, one past the largest unsigned 64-bit value, so resolving it raises an error.
    // The next case, 2^64 - 1, becomes Numeric instead.
    make(v, "string:18446744073709551616");
    v.declaredType = Type::Number;
    EXPECT_EQ(outcome([&]() -> std::string {
                  v.resolveNumberLiteral();
                  return "";
              }),
              "!-5 Can't convert decimal literal greater than 8 bytes into a binary type");
    make(v, "string:18446744073709551615");
    v.declaredType = Type::Number;
    v.resolveNumberLiteral();
    EXPECT_EQ(v.type, Type::Numeric);
    make(v, "string:abc");
    v.resolveNumberLiteral();  // not a number literal: left alone
    EXPECT_EQ(v.type, Type::String);

    // A complete two-byte UTF-8 sequence passes, while a lone lead byte or a 0xFF blob byte fails.
    // A non-text integer passes without error.
    make(v, "bytes:C3A9");
    v.checkUtf8();
    make(v, "bytes:C3");
    EXPECT_EQ(outcome([&]() -> std::string {
                  v.checkUtf8();
                  return "";
              }),
              "!-44 invalid UTF-8 code sequence");
    make(v, "blobobject:\xff");
    EXPECT_EQ(outcome([&]() -> std::string {
                  v.checkUtf8();
                  return "";
              }),
              "!-44 invalid UTF-8 code sequence");
    make(v, "integer:5");
    v.checkUtf8();

    // Exactness is required for numeric values, for bigint with a nonzero scale and for
    // 9007199254740993 (2^53 + 1, which a double cannot hold). It is not required for plain bigint
    // 5, bigint 0 at scale 3, a scaled integer or a double.
    const struct {
        const char* source;
        bool exact;
    } cases[] = {
        {"numeric:1", true},   {"bigint:5", false},
        {"bigint:15@1", true}, {"bigint:9007199254740993", true},
        {"bigint:0@3", false}, {"integer:15@1", false},
        {"double:1.5", false},
    };
    for (const auto& c : cases) {
        make(v, c.source);
        EXPECT_EQ(v.needsExactArithmetic(), c.exact) << c.source;
    }
}

TEST(ValueConversionColumn, CopyPrefixHasNoFixedBuffer) {
    std::string digits(400, '9');
    Value v;
    make(v, "numeric:" + digits);
    char out[500];
    // When everything fits, copyPrefix returns the count copied, here all 400 digits of the
    // 500-byte area.
    EXPECT_EQ(v.copyPrefix(sizeof out, out), 400);
    EXPECT_EQ(std::string(out, 400), digits);
    make(v, "integer:-15@1");
    // Only the first two characters of -1.5 are copied, and the count 2 is returned.
    EXPECT_EQ(v.copyPrefix(2, out), 2);
    EXPECT_EQ(std::string(out, 2), "-1");
    make(v, "blobobject:abcdef");
    // A blob longer than the area returns -1, but its first 3 bytes are still written.
    EXPECT_EQ(v.copyPrefix(3, out), -1);
    EXPECT_EQ(std::string(out, 3), "abc");
    make(v, "string:h\xc3\xa9");
    // Characters are counted, not bytes: "h" plus one two-byte sequence gives 2.
    EXPECT_EQ(v.getCharacterCount(), 2u);
    const char* text;
    String holder;
    make(v, "bigint:125@2");
    // 125 at scale 2 comes back as the text "1.250", whose length is returned and whose bytes are
    // pointed to by text.
    uint64_t length = v.getDecimalText(&text, &holder, 1, nullptr, false);
    EXPECT_EQ(std::string(text, length), "1.250");
}

}  // namespace
