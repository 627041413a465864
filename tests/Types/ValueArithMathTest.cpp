// Math functions, bitwise operations and the hash of values.
#include <gtest/gtest.h>

#include <string>

#include "ValueTestValues.h"

namespace {

using ValueTestValues::make;
using ValueTestValues::outcome;

// Runs Value's math functions, bitwise operations and hashing against tables of cases. Operands
// are built by make from "type:text" specs, where a trailing "@n" sets a scale. outcome gives the
// lambda's string on success, or a thrown SQL error as "!" with its code and message. A result is
// written as the number typeNumber gives the new type, then the text that text reads back through
// getString.
std::string text(const Value& v) {
    String out;
    return v.getString(&out, nullptr, false);
}

// mathFunction rewrites v in place and may change its type: integer 1234 with digits 2 stays
// integer (5), while digits -2 gives bigint (6) 1200. The absolute value of smallint -32768 is
// 32768, past smallint, so it fails with -8.
TEST(ValueArithMath, Functions) {
    const struct {
        const char* source;
        int function;
        int32_t digits;
        const char* other;
        const char* result;  // "<type number> <text>" or the error
    } cases[] = {
        {"double:2.5", 5, 0, nullptr, "8 3"},
        {"double:-2.5", 5, 0, nullptr, "8 -3"},
        {"integer:1234", 5, -2, nullptr, "6 1200"},
        {"integer:1234", 5, 2, nullptr, "5 1234"},
        {"double:-1", 0, 0, nullptr, "!-5 numeric value out of range"},
        {"double:-1.5", 3, 0, nullptr, "8 -2"},
        {"double:-1.5", 4, 0, nullptr, "8 -1"},
        {"integer:16", 0, 0, nullptr, "8 4"},
        {"integer:2", 1, 0, "integer:10", "8 1024"},
        {"smallint:-32768", 2, 0, nullptr,
         "!-8 Numeric overflow converting bigint 32768 to smallint"},
        {"integer:-5", 2, 0, nullptr, "5 5"},
        {"bigint:-9223372036854775808", 2, 0, nullptr, "17 9223372036854775808"},
        {"numeric:-2.5", 5, 0, nullptr, "17 -3"},
        {"numeric:-2.55", 3, 0, nullptr, "17 -3"},
        {"numeric:2.01", 4, 0, nullptr, "17 3"},
        {"bigint:-15@1", 2, 0, nullptr, "17 1.5"},
        {"string:-4", 2, 0, nullptr, "4 4"},
        {"string:abc", 2, 0, nullptr, "!-8 unable to convert string \"abc\" into type \"number\""},
        {"boolean:1", 2, 0, nullptr, "!-8 conversion to type \"boolean\" is not implemented"},
        {"null", 0, 0, nullptr, "0 "},
    };
    for (const auto& c : cases) {
        Value v;
        make(v, c.source);
        Value other;
        if (c.other)
            make(other, c.other);
        std::string got = outcome([&]() -> std::string {
            // Only function 1 takes a second operand here; with 2 and 10 it yields 1024.
            v.mathFunction(c.function, c.digits, c.other ? &other : nullptr);
            return std::to_string(typeNumber(v.type)) + " " + text(v);
        });
        EXPECT_EQ(got, c.result) << c.source << " function " << c.function;
    }
}

// By the cases, operations 0, 1 and 2 combine 5 and 3 into 7, 1 and 6. Byte strings stay bytes
// (19), with the shorter operand aligned to the right: 0F with F000 gives F00F, and 0F0F with
// integer 256 gives 0100.
TEST(ValueArithMath, Bitwise) {
    const struct {
        const char* left;
        int operation;
        const char* right;
        const char* result;
    } cases[] = {
        {"string:abc", 0, "string:x",
         "!-5 Bitwise OR on string types not supported.  Perhaps you want the concatenation "
         "operator \"||\"?"},
        {"string:1", 0, "string:2", "6 3"},
        {"integer:5", 0, "integer:3", "6 7"},
        {"integer:5", 1, "integer:3", "6 1"},
        {"integer:5", 2, "integer:3", "6 6"},
        {"bytes:0F0F", 1, "integer:256", "19 0100"},
        {"bytes:0F", 0, "bytes:F000", "19 F00F"},
        {"double:nan", 0, "integer:1",
         "!-5 Bitwise operation first parameter type double cannot be converted to a BIGINT"},
        {"integer:1", 0, "clob:3",
         "!-5 Bitwise operation second parameter type clob cannot be converted to a BIGINT"},
    };
    for (const auto& c : cases) {
        Value a;
        Value b;
        make(a, c.left);
        make(b, c.right);
        std::string got = outcome([&]() -> std::string {
            a.bitwiseOperation(b, c.operation);
            return std::to_string(typeNumber(a.type)) + " " + text(a);
        });
        EXPECT_EQ(got, c.result) << c.left << " " << c.right;
    }
    Value v;
    make(v, "integer:0");
    // Inverting every bit of 0 gives -1 in two's complement.
    v.bitwiseNot();
    EXPECT_EQ(v.getBigInt(0), -1);
}

// Values equal under the type given to hash must hash alike: trailing spaces of a char are
// ignored, 50 at scale 1 equals 5, and 150 at scale 2 equals numeric 1.5.
TEST(ValueArithMath, HashAgreesWithEquality) {
    const struct {
        const char* left;
        const char* right;
        Type as;
    } same[] = {
        {"char:ab", "char:ab   ", Type::Char},
        {"integer:5", "bigint:50@1", Type::BigInt},
        {"integer:5", "numeric:5", Type::Numeric},
        {"scaled:150@2", "numeric:1.5", Type::Numeric},
    };
    for (const auto& c : same) {
        Value a;
        Value b;
        make(a, c.left);
        make(b, c.right);
        EXPECT_EQ(a.hash(c.as), b.hash(c.as)) << c.left << " " << c.right;
    }
    Value a;
    Value b;
    make(a, "string:ab");
    make(b, "string:ba");
    // Swapped characters must change the hash, so it depends on order.
    EXPECT_NE(a.hash(), b.hash());
    make(a, "boolean:1");
    EXPECT_EQ(a.hash(), 1u);
}

}  // namespace
