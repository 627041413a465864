// Values coerced into column descriptors, index bounds of a column's type
// and scale (against Python's decimal module), least values and the NULL
// stand-ins of date columns.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Support/SqlErrorExpect.h"
#include "Types/Enum.h"
#include "Types/TypeDescriptor.h"
#include "Types/TypeUtil.h"
#include "ValueTestValues.h"

namespace {

using ValueTestValues::make;
using ValueTestValues::outcome;

// Checks Value::coerce into TypeDescriptors, the setNextBelow and setNextAbove bounds with the
// stepBelow and stepAbove steps under them, and isMinimum and isNullFor. Hand-written cases sit
// beside three reference tables read from KELVO_NUMBER_TABLES, each of which must hold exactly
// 1500 lines. typeNamed turns the type words of both into Type values. describe renders a coerced
// value as its type, declared type and text, so one string compares all three. A coercion that
// throws must leave its target Null.
Type typeNamed(const std::string& name) {
    // Names come from getName, so the null type is written "<null>"; "scaled" is handled after the
    // loop because no getName text matches it.
    for (int32_t i = 0; i < TypeCount; ++i)
        if (name == TypeUtil::getName(static_cast<Type>(i)))
            return static_cast<Type>(i);
    if (name == "scaled")
        return Type::ScaledNumeric;
    // An unknown word fails the test but still returns a type, so the case runs.
    ADD_FAILURE() << "no type " << name;
    return Type::Null;
}

// "type declared text" of a value.
std::string describe(const Value& v) {
    String text;
    v.getString(&text, nullptr, false);
    return std::string(TypeUtil::getName(v.type)) + " " + TypeUtil::getName(v.declaredType) + " " +
           text.getString();
}

TEST(ValueCoerce, IntoDescriptors) {
    const struct {
        const char* source;
        const char* type;
        int32_t precision;
        int32_t scale;
        // Coercion here does not round: 12.5 into integer at scale 0 fails while scale 2 gives
        // 12.5, and 12.345 into smallint at scale 2 fails. The rescaled value must fit the target:
        // smallint 300 at scale 2 is 30000 and fits, but 400 becomes 40000 and does not. Scale -1
        // into the value's own type, or an unchanged type and scale, keeps the value with no
        // declared type.
        const char* expected;
    } cases[] = {
        {"bigint:12345@3", "smallint", 0, 2,
         "!-8 Numeric overflow converting bigint of scale 3 to smallint of scale 2"},
        {"string:hello", "char", 3, 0, "!-8 overflow converting \"hello\" to char(3)"},
        {"string:h\xc3\xa9llo", "varchar", 5, 0, "varchar varchar h\xc3\xa9llo"},
        {"bytes:6869", "varchar", 0, 0, "varchar varchar hi"},
        {"bytes:FF", "varchar", 0, 0,
         "!-8 error converting from bytes to varchar: Invalid UTF-8 code sequence"},
        {"integer:42", "char", 10, 0, "char char 42"},
        {"string:12.5", "integer", 0, 0,
         "!-8 Numeric overflow converting smallint of scale 1 to integer of scale 0"},
        {"string:12.5", "integer", 0, 2, "integer integer 12.5"},
        {"integer:40000", "smallint", 0, 0,
         "!-8 Numeric overflow converting integer 40000 to smallint"},
        {"smallint:300", "smallint", 0, 2, "smallint smallint 300"},
        {"smallint:400", "smallint", 0, 2,
         "!-8 Numeric overflow converting smallint 40000 to smallint"},
        // Digits past 64 bits at the wanted scale fail instead of saturating.
        {"bigint:1000000000000000000", "bigint", 0, 2,
         "!-8 Numeric overflow converting bigint of scale 0 to bigint of scale 2"},
        {"bigint:1000000000000000000", "bigint", 0, 0, "bigint <null> 1000000000000000000"},
        {"double:1.5", "integer", 0, 0,
         "!-8 Numeric overflow converting numeric of scale 1 to integer of scale 0"},
        {"double:1.5", "integer", 0, 1, "integer integer 1.5"},
        {"double:0.1", "numeric", 0, 2, "numeric numeric .1"},
        {"double:0.3333333333333333", "bigint", 0, 2,
         "!-8 Numeric overflow converting double of scale 0 to bigint of scale 2"},
        {"double:2.5", "double", 0, 0, "double <null> 2.5"},  // same type and scale: kept as it is
        {"integer:7", "float", 0, 0, "float float 7"},
        {"integer:7", "number", 0, 0, "integer <null> 7"},
        {"string:42", "number", 0, 0, "smallint <null> 42"},
        {"string:abc", "number", 0, 0, "!-8 unable to convert string \"abc\" into type \"number\""},
        {"boolean:1", "integer", 0, 0, "integer integer 1"},
        {"date:86400", "bigint", 0, 0, "bigint bigint 86400"},
        {"integer:1", "boolean", 0, 0, "boolean boolean TRUE"},
        {"integer:5", "boolean", 0, 0, "!-8 error converting to boolean from '5'"},
        {"string:abc", "bytes", 2, 0, "!-8 error converting 3 bytes to bytes(2)"},
        {"string:ab", "binary", 0, 0, "binary binary 6162"},
        {"integer:5", "array", 0, 0,
         "!-8 conversion from type \"integer\" to \"array\" is not implemented"},
        {"null", "integer", 0, 0, "<null> <null> "},
        {"integer:5", "<null>", 0, 0, "<null> <null> "},
        {"integer:5", "integer", 0, -1, "integer <null> 5"},
        {"char:abc", "char", 2, 0, "char <null> abc"},  // same type and scale: kept as it is
        {"numeric:1.25", "scaled", 0, 3, "numeric numeric 1.25"},
        // The new scale may pass the source's width but not 64 bits.
        {"smallint:30000", "scaled", 0, 2, "numeric numeric 30000"},
        {"integer:5", "clob", 0, 0, "clob clob 5"},
        {"integer:5", "numeric", 0, -1, "numeric numeric 5"},
        {"bigint:125@2", "numeric", 0, -1, "numeric numeric 1.25"},
        {"double:1.5", "numeric", 0, -1,
         "numeric numeric 1.5"},  // all its digits, not rounded to 2
        {"numeric:123456789012345678901", "integer", 0, 0,
         "!-8 Numeric overflow converting 123456789012345678901 to integer"},
        // Beyond 64 bits at its own scale: never read rounded to a whole number.
        {"numeric:447954993127444.76834", "bigint", 0, 5,
         "!-8 Numeric overflow converting 447954993127444.76834 to bigint"},
        {"numeric:447954993127444.76834", "scaled", 0, 5,
         "!-8 Numeric overflow converting 447954993127444.76834 to numeric"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.type);
        Value source;
        make(source, c.source);
        Value v;
        // Starting v as a string makes any leftover of its old content show after a failed or
        // partial coercion.
        v.setString(3, "old");
        std::string got = outcome([&] {
            v.coerce(source, TypeDescriptor(typeNamed(c.type), c.precision, c.scale), nullptr);
            return describe(v);
        });
        EXPECT_EQ(got, c.expected);
        // On failure v must be cleared to Null, not left as "old" or half converted.
        if (got[0] == '!') {
            EXPECT_EQ(v.type, Type::Null) << "a failed coercion leaves the value cleared";
        }
    }
}

TEST(ValueCoerce, KindsOfStoredResults) {
    Value source;
    Value v;
    make(source, "numeric:1.25");
    // Scale 3 is not forced: 1.25 is stored as 125 at its own scale 2.
    v.coerce(source, TypeDescriptor(Type::ScaledNumeric, 0, 3), nullptr);
    EXPECT_EQ(v.type, Type::ScaledNumeric);
    EXPECT_EQ(v.store.bigInt.value, 125);
    EXPECT_EQ(v.store.bigInt.scale, 2);
    make(source, "integer:5");
    v.coerce(source, TypeDescriptor(Type::Clob, 0, 0), nullptr);
    EXPECT_EQ(v.type, Type::ClobObject) << "a large object is held as an object";
    EXPECT_EQ(v.declaredType, Type::ClobObject);
    // The source may be the value itself.
    make(v, "string:12.5");
    // Coercing a value into itself needs the source read before it is overwritten: 12.5 at scale 2
    // reads back as 1250.
    v.coerce(v, TypeDescriptor(Type::Integer, 0, 2), nullptr);
    EXPECT_EQ(v.type, Type::Integer);
    EXPECT_EQ(v.getInteger(2), 1250);
    // The numeric part alone, called directly with a type it does not take.
    make(source, "integer:5");
    // Only the first 61 characters, the fixed text of internal error -17, are compared, so
    // anything the message adds after them is ignored.
    EXPECT_EQ(outcome([&] {
                  v.coerceNumber(source, TypeDescriptor(Type::String, 0, 0), nullptr);
                  return std::string();
              }).substr(0, 61),
              "!-17 Internal error: failed check Coerce: invalid toType type");
}

TEST(ValueCoerce, EnumerationNames) {
    // Names in the "^"-separated list are numbered from 1, so green is 2 and the integer 3 reads
    // back as blue. The test releases its own reference at once, so the later getEnum checks rely
    // on the descriptor's.
    Enum* colours = new Enum("^red^green^blue^");
    TypeDescriptor descriptor(Type::SmallInt, 0, 0, colours);
    colours->release();
    Value source;
    Value v;
    make(source, "string:green");
    v.coerce(source, descriptor, nullptr);
    EXPECT_EQ(v.type, Type::SmallInt);
    EXPECT_EQ(v.store.smallInt.value, 2);
    EXPECT_EQ(v.store.smallInt.scale, 0);
    EXPECT_EQ(v.getEnum(), colours);
    EXPECT_EQ(describe(v), "smallint smallint green");
    make(source, "integer:3");
    v.coerce(source, descriptor, nullptr);
    EXPECT_EQ(describe(v), "smallint smallint blue");
    // A name missing from the list fails with code -5 and clears the value.
    make(source, "string:purple");
    EXPECT_EQ(outcome([&] {
                  v.coerce(source, descriptor, nullptr);
                  return std::string();
              }).substr(0, 3),
              "!-5");
    EXPECT_EQ(v.type, Type::Null);
}

TEST(ValueCoerce, NumbersAgreeWithPythonDecimal) {
    std::ifstream in(std::string(KELVO_NUMBER_TABLES) + "/coerce_cases.txt");
    ASSERT_TRUE(in) << "reference table missing";
    std::string line;
    int checked = 0;
    // Each line holds the operand kind, its text, the target type word, the scale, "=" and the
    // result. p parses the text to a number, n makes a numeric and anything else a double, and a
    // success must have exactly the descriptor's type.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, text, type, equals, expected;
        int32_t scale;
        words >> kind >> text >> type >> scale >> equals >> expected;
        SCOPED_TRACE(line);
        Value source;
        if (kind == "p") {
            source.setString(text.size(), text.data());
            ASSERT_TRUE(source.parseNumber(nullptr, false));
        } else {
            make(source, (kind == "n" ? "numeric:" : "double:") + text);
        }
        const TypeDescriptor d(typeNamed(type), 0, scale);
        Value v;
        if (auto caught = catchSqlError([&] { v.coerce(source, d, nullptr); })) {
            EXPECT_EQ("!" + std::to_string(caught->code), expected) << caught->text();
            EXPECT_EQ(v.type, Type::Null);
        } else {
            ASSERT_NE(expected[0], '!');
            EXPECT_EQ(v.type, d.getType());
            ArbitraryDecimal got;
            v.getDecimal(got, -1);
            ArbitraryDecimal want;
            want.parse(expected.data(), expected.size());
            EXPECT_EQ(got.compare(want), 0) << got.toString().getString();
        }
        ++checked;
    }
    EXPECT_EQ(checked, 1500);
}

// Each bound is the nearest value strictly below or above the source that the target type can hold
// at the given scale, or false when there is none: integer 2.0 gives 1 and 3, and -1.5 as bigint
// gives -2 and -1. Bigint -9223372036854775807 at scale 1 has nothing below, because the least
// value there, -922337203685477580.8, is already above it. Double, char, null and numbers past 64
// bits give no bound either way.
TEST(ValueIndexBounds, Cases) {
    const struct {
        const char* source;
        const char* type;
        int32_t scale;
        const char* below;
        const char* above;
    } cases[] = {
        {"bigint:20@1", "integer", 0, "1", "3"},
        {"integer:2147483647", "integer", 0, "2147483646", "false"},
        {"smallint:-32768", "smallint", 0, "false", "-32767"},
        {"numeric:-1.5", "bigint", 0, "-2", "-1"},
        {"numeric:-1", "bigint", 0, "-2", "0"},
        {"bigint:9223372036854775807", "bigint", 0, "9223372036854775806", "false"},
        {"bigint:-9223372036854775807", "bigint", 1, "false", "-922337203685477580.8"},
        {"numeric:1.5", "double", 0, "false", "false"},
        {"double:1.5", "double", 0, "false", "false"},
        {"string:abc", "char", 0, "false", "false"},
        {"null", "integer", 0, "false", "false"},
        {"numeric:123456789012345678901234.5", "bigint", 0, "false", "false"},
        {"numeric:1.000000000000000000001", "bigint", 2, "1", "1.01"},
        {"numeric:-1.000000000000000000001", "bigint", 2, "-1.01", "-1"},
        {"scaled:12345@2", "scaled", 1, "123.4", "123.5"},
        {"integer:7", "smallint", 2, "6.99", "7.01"},
    };
    for (const auto& c : cases) {
        for (bool below : {true, false}) {
            SCOPED_TRACE(std::string(c.source) + (below ? " below " : " above ") + c.type);
            Value v;
            make(v, c.source);
            TypeDescriptor d(typeNamed(c.type), 0, c.scale);
            bool found = below ? v.setNextBelow(d) : v.setNextAbove(d);
            String text;
            EXPECT_EQ(found ? v.getString(&text, nullptr, false) : "false",
                      std::string(below ? c.below : c.above));
            // A found bound takes the descriptor's type, whatever the source type was.
            if (found) {
                EXPECT_EQ(v.type, d.getType());
            }
        }
    }
}

TEST(ValueIndexBounds, AgreeWithPythonDecimal) {
    std::ifstream in(std::string(KELVO_NUMBER_TABLES) + "/bound_cases.txt");
    ASSERT_TRUE(in) << "reference table missing";
    std::string line;
    int checked = 0;
    // Lines hold the direction, kind, text, type word, scale, "=" and either false or the bound; p
    // parses the text and any other kind makes a numeric.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string direction, kind, text, type, equals, expected;
        int32_t scale;
        words >> direction >> kind >> text >> type >> scale >> equals >> expected;
        SCOPED_TRACE(line);
        Value v;
        if (kind == "p") {
            v.setString(text.size(), text.data());
            ASSERT_TRUE(v.parseNumber(nullptr, false));
        } else {
            make(v, "numeric:" + text);
        }
        TypeDescriptor d(typeNamed(type), 0, scale);
        bool found = direction == "below" ? v.setNextBelow(d) : v.setNextAbove(d);
        if (expected == "false") {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found);
            ArbitraryDecimal got;
            v.getDecimal(got, -1);
            ArbitraryDecimal want;
            want.parse(expected.data(), expected.size());
            EXPECT_EQ(got.compare(want), 0) << got.toString().getString();
            EXPECT_EQ(v.type, d.getType());
        }
        ++checked;
    }
    EXPECT_EQ(checked, 1500);
}

// stepBelow and stepAbove work on a bare mantissa m at a scale and return it at the descriptor's
// scale. 15 at scale 1 is 1.5, so the next integer below is 1, and the next value above at scale 2
// is 151, meaning 1.51. INT64_MAX at scale 0 lies above everything bigint holds at scale 2, so the
// step below gives INT64_MAX and there is none above; INT64_MIN as a scaled numeric at scale 1 is
// the mirror case.
TEST(ValueIndexBounds, StepsAtTheTypeLimits) {
    const struct {
        int64_t m;
        int32_t scale;
        Type type;
        int32_t targetScale;
        bool below;
        bool found;
        int64_t result;
    } cases[] = {
        {5, 0, Type::SmallInt, 0, true, true, 4},
        {-32768, 0, Type::SmallInt, 0, true, false, 0},
        {32767, 0, Type::SmallInt, 0, false, false, 0},
        {40000, 0, Type::SmallInt, 0, true, false, 0},  // the value lies outside the type
        {15, 1, Type::Integer, 0, true, true, 1},
        {-15, 1, Type::Integer, 0, true, true, -2},
        {-15, 1, Type::Integer, 0, false, true, -1},
        {15, 1, Type::BigInt, 2, false, true, 151},
        {INT64_MAX, 0, Type::BigInt, 2, true, true, INT64_MAX},  // every value at scale 2 is below
        {INT64_MAX, 0, Type::BigInt, 2, false, false, 0},
        {INT64_MIN, 0, Type::BigInt, 0, true, false, 0},
        {INT64_MIN, 0, Type::ScaledNumeric, 1, false, true, INT64_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.m) + "@" + std::to_string(c.scale));
        int64_t m = c.m;
        TypeDescriptor d(c.type, 0, c.targetScale);
        bool found = c.below ? Value::stepBelow(m, c.scale, d) : Value::stepAbove(m, c.scale, d);
        EXPECT_EQ(found, c.found);
        if (found) {
            EXPECT_EQ(m, c.result);
        }
    }
}

// In these cases isMinimum holds for the type's least value: -32768 for smallint, the least 64-bit
// value for bigint, the empty string for varchar and -inf for double. Numeric -5, null and a value
// not comparable with the type give false.
TEST(ValueIndexBounds, MinimumAndNullStandIns) {
    const struct {
        const char* source;
        Type type;
        bool minimum;
    } minimums[] = {
        {"smallint:-32768", Type::SmallInt, true},
        {"smallint:-32767", Type::SmallInt, false},
        {"bigint:-9223372036854775808", Type::BigInt, true},
        {"string:", Type::VarChar, true},
        {"string:a", Type::VarChar, false},
        {"double:-inf", Type::Double, true},
        {"numeric:-5", Type::Numeric, false},
        {"null", Type::Integer, false},
        {"string:x", Type::Integer, false},  // not comparable: no
    };
    for (const auto& c : minimums) {
        Value v;
        make(v, c.source);
        EXPECT_EQ(v.isMinimum(TypeDescriptor(c.type, 0, 0)), c.minimum) << c.source;
    }
    const struct {
        const char* source;
        Type target;
        bool isNull;
    } nulls[] = {
        {"null", Type::Integer, true},       {"string:", Type::Date, true},
        {"string:", Type::Integer, false},   {"bytes:", Type::Time, true},
        {"string:x", Type::Date, false},     {"binary:", Type::Timestamp, false},
        {"varchar:", Type::Timestamp, true},
    };
    // For date, time and timestamp targets, an empty string, varchar or bytes value counts as
    // null, while an empty binary, a non-empty string or an integer target does not.
    for (const auto& c : nulls) {
        Value v;
        make(v, c.source);
        EXPECT_EQ(v.isNullFor(c.target), c.isNull) << c.source;
    }
}

}  // namespace
