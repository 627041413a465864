// + - * / % on values: result types and scales, overflow by declared types,
// division and modulo by zero, texts as operands, dates.
#include <gtest/gtest.h>

#include <string>

#include "ValueTestValues.h"

namespace {

using ValueTestValues::make;
using ValueTestValues::outcome;

// Checks Value::arithmetic and the named add, subtract, multiply, divide and modulo methods. Each
// case builds both operands with make, sets their declared types and runs the operation on the
// left value. The result is rendered as a type name and its text, or the thrown error as "!" with
// its code and message. typeName indexes its list by typeNumber, so the list must follow the type
// numbering.
const char* typeName(Type t) {
    static const char* const names[] = {
        "null",       "string",  "char",       "varchar",   "smallint", "integer", "bigint",
        "float",      "double",  "date",       "timestamp", "time",     "clob",    "blob",
        "blobobject", "wide",    "clobobject", "numeric",   "number",   "bytes",   "binary",
        "varbinary",  "boolean", "array",      "scaled"};
    return names[typeNumber(t)];
}

// A declared type of Null means none: an undeclared bigint sum past 64 bits widens to numeric
// instead of failing.
struct Operand {
    const char* value;
    Type declared = Type::Null;  // none
};

// Operation numbers follow add, subtract, multiply, divide and modulo. Scales combine: 1 at scale
// 1 plus 25 at scale 2 is .35, and 7 / 2 gives bigint 3.5. With declared types, 30000 is first
// rescaled to 300000 at scale 1, which they reject, while undeclared operands give numeric
// 30000.1.
TEST(ValueArith, ResultsAndErrors) {
    const struct {
        Operand left;
        int operation;
        Operand right;
        const char* result;  // "<type> <text>" or the error
    } cases[] = {
        {{"smallint:1@1"}, 0, {"integer:25@2"}, "bigint .35"},
        {{"integer:7"}, 3, {"integer:2"}, "bigint 3.5"},
        {{"integer:7"}, 4, {"integer:0"}, "!-5 divide by zero"},
        {{"integer:-7"}, 4, {"integer:2"}, "bigint -1"},
        {{"integer:7"}, 3, {"integer:0"}, "!-5 Divide by zero: 7 / 0"},
        {{"double:1"}, 3, {"double:0"}, "!-5 divide by zero"},
        {{"double:1"}, 4, {"double:0"}, "!-5 divide by zero"},
        {{"double:7"}, 4, {"double:2.5"}, "double 2"},
        {{"double:nan"}, 0, {"numeric:1"}, "double nan"},
        {{"numeric:-7.5"}, 4, {"integer:2"}, "numeric -1.5"},
        {{"numeric:1"}, 3, {"numeric:0"}, "!-5 divide by zero"},
        {{"numeric:1"}, 3, {"integer:3"}, "numeric .333333"},
        {{"bigint:9223372036854775807", Type::BigInt},
         0,
         {"bigint:1", Type::BigInt},
         "!-8 Numeric overflow adding 1 to 9223372036854775807"},
        {{"bigint:-9223372036854775807", Type::BigInt},
         1,
         {"bigint:2", Type::BigInt},
         "!-8 Numeric overflow subtracting 2 from -9223372036854775807"},
        {{"bigint:4294967296", Type::BigInt},
         2,
         {"bigint:4294967296", Type::BigInt},
         "!-8 Numeric overflow multiplying 4294967296 by 4294967296"},
        {{"bigint:9223372036854775807"}, 0, {"bigint:1"}, "numeric 9223372036854775808"},
        {{"bigint:4294967296"}, 2, {"bigint:4294967296"}, "numeric 18446744073709551616"},
        {{"smallint:32767", Type::Integer},
         0,
         {"smallint:1", Type::SmallInt},
         "!-5 Numeric overflow adding 1 to 32767"},
        {{"smallint:100", Type::SmallInt}, 0, {"smallint:1", Type::SmallInt}, "smallint 101"},
        {{"smallint:30000"}, 0, {"smallint:1@1"}, "numeric 30000.1"},
        {{"smallint:30000", Type::Integer},
         0,
         {"smallint:1@1", Type::SmallInt},
         "!-5 Numeric overflow adding 1 to 300000"},
        {{"bigint:9223372036854775807"}, 0, {"integer:1@2"}, "numeric 9223372036854775807.01"},
        {{"string:1.5"}, 0, {"integer:2"}, "bigint 3.5"},
        {{"integer:2"}, 2, {"string:1.5"}, "bigint 3"},
        {{"string:abc"},
         0,
         {"integer:1"},
         "!-8 cannot use numeric operator \"+\" on non numeric string \"abc\" "},
        {{"integer:1"},
         4,
         {"string:x"},
         "!-8 cannot use numeric operator \"%\" on non numeric string \"x\" "},
        {{"scaled:15@1"},
         0,
         {"integer:1"},
         "!-8 conversion to type \"numeric\" is not implemented"},
        {{"scaled:15@1"}, 0, {"numeric:1"}, "numeric 2.5"},
        {{"null"}, 0, {"integer:1"}, "null "},
        {{"integer:1"}, 2, {"null"}, "null "},
        {{"date:172800"}, 1, {"date:86400"}, "double 1"},
        {{"date:86400"}, 0, {"integer:2"}, "date"},
        {{"date:86400"},
         0,
         {"string:abc"},
         "!-8 cannot use numeric operator \"+\" on non numeric string \"abc\" "},
        {{"timestamp:86400"}, 1, {"timestamp:43200"}, "double 0.5"},
        {{"boolean:1"}, 0, {"boolean:1"}, "!-8 conversion to type \"boolean\" is not implemented"},
    };
    for (const auto& c : cases) {
        Value a;
        Value b;
        make(a, c.left.value);
        make(b, c.right.value);
        a.declaredType = c.left.declared;
        b.declaredType = c.right.declared;
        std::string got = outcome([&]() -> std::string {
            a.arithmetic(b, c.operation);
            // A date result is only named here; its stored value is checked in DatesMoveByDays.
            if (a.type == Type::Date)
                return "date";
            String text;
            return std::string(typeName(a.type)) + " " + a.getString(&text, nullptr, false);
        });
        EXPECT_EQ(got, c.result) << c.left.value << " op " << c.operation << " " << c.right.value;
    }
}

// An integer added to a date counts days of 86400 units: 86400 plus 2 is 3 × 86400. At scale 2,
// the stored 8640000 minus 2 days of 8640000 each is -8640000, and the scale stays 2.
TEST(ValueArith, DatesMoveByDays) {
    Value date;
    make(date, "date:86400");
    Value days;
    make(days, "integer:2");
    date.add(days);
    EXPECT_EQ(date.type, Type::Date);
    EXPECT_EQ(date.store.time.value, 3 * 86400);
    make(date, "date:8640000@2");
    date.subtract(days);
    EXPECT_EQ(date.store.time.value, -86400 * 100);
    EXPECT_EQ(date.store.time.scale, 2);
}

// Each named method works on the running result: 6 × 4 = 24, minus 4 is 20, divided by 4 is 5,
// modulo 4 is 1, plus 4 is 5.
TEST(ValueArith, NamedOperations) {
    Value a;
    Value b;
    make(a, "integer:6");
    make(b, "integer:4");
    a.multiply(b);
    EXPECT_EQ(a.getBigInt(0), 24);
    a.subtract(b);
    EXPECT_EQ(a.getBigInt(0), 20);
    a.divide(b);
    EXPECT_EQ(a.getBigInt(0), 5);
    a.modulo(b);
    EXPECT_EQ(a.getBigInt(0), 1);
    a.add(b);
    EXPECT_EQ(a.getBigInt(0), 5);
}

}  // namespace
