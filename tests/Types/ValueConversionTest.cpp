// Readings of values at other scales and widths, the numbers texts spell,
// the common number type of two values, and the support arithmetic beneath.
#include <gtest/gtest.h>

#include <string>

#include "Types/IntegerOverflow.h"
#include "Types/ValueErrors.h"
#include "Types/ValueScaling.h"
#include "ValueTestValues.h"

namespace {

using ValueTestValues::make;
using ValueTestValues::outcome;

// Each case reads the value at the given scale with round half away from zero, then checks the
// target's range. For example, 12.345 at scale 2 is 1234.5 and gives 1235. Saturation clamps
// bigint and integer overflow to the type bounds, but double 40000 to SmallInt and nan still
// raise. Byte strings read big-endian: 0100 gives 256, eight FF bytes give -1, 8000 overflows
// SmallInt and empty gives 0. bigint 5 at scale 19 fails unless saturated, which gives INT64_MAX.
TEST(ValueConversion, IntegersAtScalesAndWidths) {
    const struct {
        const char* source;
        int32_t scale;
        Type target;
        bool saturate;
        const char* result;
    } cases[] = {
        {"string:12.345", 2, Type::Integer, false, "1235"},
        {"string:-0.5", 0, Type::Integer, false, "-1"},
        {"string:  42", 0, Type::SmallInt, false, "42"},
        {"string:123456789012345678901.5", 0, Type::BigInt, false,
         "!-8 Numeric overflow converting 123456789012345678902 to bigint"},
        {"double:2.5", 0, Type::BigInt, false, "3"},
        {"double:-2.5", 0, Type::BigInt, false, "-3"},
        {"double:1e19", 0, Type::BigInt, false,
         "!-8 Numeric overflow converting double 1e+19 to bigint"},
        {"double:1e19", 0, Type::BigInt, true, "9223372036854775807"},
        {"double:-1e19", 0, Type::BigInt, true, "-9223372036854775808"},
        {"double:1.25", 1, Type::BigInt, false, "13"},
        {"double:40000", 0, Type::SmallInt, true,
         "!-8 Numeric overflow converting double 40000 to smallint"},
        {"double:nan", 0, Type::BigInt, true,
         "!-8 Numeric overflow converting double nan to bigint"},
        {"bigint:3000000000", 0, Type::Integer, false,
         "!-8 Numeric overflow converting bigint 3000000000 to integer"},
        {"bigint:3000000000", 0, Type::Integer, true, "2147483647"},
        {"bigint:-3000000000", 0, Type::Integer, true, "-2147483648"},
        {"bigint:5", 19, Type::BigInt, false, "!-8 can't convert 5 to bigint scale 19"},
        {"bigint:5", 19, Type::BigInt, true, "9223372036854775807"},
        {"bigint:-15@1", 0, Type::BigInt, false, "-2"},
        {"bigint:70000@1", 0, Type::SmallInt, false, "7000"},
        {"bigint:700000@1", 0, Type::SmallInt, false,
         "!-8 Numeric overflow converting bigint 700000 to smallint"},
        {"bigint:700000@1", 0, Type::SmallInt, true, "32767"},
        {"numeric:99999999999999999999.4", 0, Type::BigInt, true, "9223372036854775807"},
        {"numeric:-99999999999999999999.4", 0, Type::BigInt, true, "-9223372036854775808"},
        {"numeric:1.00000000000000000000001", 2, Type::BigInt, true, "100"},
        {"numeric:12.5", 0, Type::BigInt, false, "13"},
        {"bytes:0100", 0, Type::BigInt, false, "256"},
        {"bytes:FFFFFFFFFFFFFFFF", 0, Type::BigInt, false, "-1"},
        {"bytes:8000", 0, Type::SmallInt, false,
         "!-8 Numeric overflow converting bytes 32768 to smallint"},
        {"bytes:", 0, Type::BigInt, false, "0"},
        {"date:86400@2", 0, Type::BigInt, false, "864"},
        {"boolean:1", 2, Type::BigInt, false, "100"},
        {"null", 5, Type::SmallInt, false, "0"},
    };
    for (const auto& c : cases) {
        Value v;
        make(v, c.source);
        std::string got = outcome(
            [&] { return std::to_string(v.convertToInteger(c.scale, c.target, c.saturate)); });
        EXPECT_EQ(got, c.result) << c.source << " at " << c.scale;
    }
}

// getByte wraps to the low 8 bits: 300 gives 44 (300 - 256), and -129 gives 127. 1.5 rounds up to
// 2. Booleans accept "TRUE" and "False" in any case, plus "1" and "0", but not "yes". Number texts
// may carry trailing spaces or a 0x prefix, as "0x10" gives 16, while "1.5x" is rejected by every
// getter.
TEST(ValueConversion, BytesBooleansAndDoubles) {
    const struct {
        const char* source;
        const char* byte;
        const char* boolean;
        const char* real;
    } cases[] = {
        {"smallint:300", "44", "!-8 error converting to boolean from '300'", "300"},
        {"smallint:15@1", "2", "!-8 error converting to boolean from '2'", "1.5"},
        {"integer:-129", "127", "!-8 error converting to boolean from '-129'", "-129"},
        {"string:TRUE", "!-8 unable to convert string \"TRUE\" into type \"bigint\"", "true",
         "!-8 unable to convert string \"TRUE\" into type \"double\""},
        {"string:False", "!-8 unable to convert string \"False\" into type \"bigint\"", "false",
         "!-8 unable to convert string \"False\" into type \"double\""},
        {"string:1", "1", "true", "1"},
        {"string:0", "0", "false", "0"},
        {"string:yes", "!-8 unable to convert string \"yes\" into type \"bigint\"",
         "!-8 error converting to boolean from 'yes' of type string",
         "!-8 unable to convert string \"yes\" into type \"double\""},
        {"string:1.5  ", "2", "!-8 error converting to boolean from '1.5  ' of type string", "1.5"},
        {"string:1.5x", "!-8 unable to convert string \"1.5x\" into type \"bigint\"",
         "!-8 error converting to boolean from '1.5x' of type string",
         "!-8 unable to convert string \"1.5x\" into type \"double\""},
        {"string:0x10", "16", "!-8 error converting to boolean from '0x10' of type string", "16"},
        {"double:1.0", "1", "true", "1"},
        {"numeric:0", "0", "false", "0"},
        {"null", "0", "false", "0"},
    };
    for (const auto& c : cases) {
        Value v;
        make(v, c.source);
        EXPECT_EQ(outcome([&] { return std::to_string(v.getByte()); }), c.byte) << c.source;
        EXPECT_EQ(outcome([&]() -> std::string { return v.getBoolean() ? "true" : "false"; }),
                  c.boolean)
            << c.source;
        EXPECT_EQ(outcome([&] { return ValueTestValues::doubleText(v.getDouble()); }), c.real)
            << c.source;
    }
}

// parseNumber chooses the narrowest type that holds the digits. 123 becomes SmallInt, 40000
// Integer and 5000000000 BigInt. "50000000.00" also becomes BigInt, because its unscaled
// 5000000000 exceeds Integer. INT64_MAX stays BigInt, while one more becomes Numeric. Trailing
// zeros can go, so "1.50" is stored at scale 1. A rescale of 2 gives "1.500" at scale 3, -1 gives
// "1" at scale 0, and 19 forces Numeric.
TEST(ValueConversion, ParsedNumbersTakeTheNarrowestType) {
    const struct {
        const char* text;
        int32_t scale;  // the rescale asked for; 0: none
        Type type;
        const char* value;  // getString of the result
        int32_t storedScale;
    } cases[] = {
        {"123", 0, Type::SmallInt, "123", 0},
        {"1.50", 0, Type::SmallInt, "1.5", 1},
        {"40000", 0, Type::Integer, "40000", 0},
        {"5000000000", 0, Type::BigInt, "5000000000", 0},
        {"50000000.00", 0, Type::BigInt, "50000000.00", 2},
        {"12345678901234567890", 0, Type::Numeric, "12345678901234567890", 0},
        {"  -7", 0, Type::SmallInt, "-7", 0},
        {"0x7FFF", 0, Type::SmallInt, "32767", 0},
        {"1.5", 2, Type::SmallInt, "1.500", 3},
        {"1.5", -1, Type::SmallInt, "1", 0},
        {"9223372036854775807", 0, Type::BigInt, "9223372036854775807", 0},
        {"9223372036854775808", 0, Type::Numeric, "9223372036854775808", 0},
        {"1", 19, Type::Numeric, "1", 19},
    };
    for (const auto& c : cases) {
        Value v;
        make(v, std::string("string:") + c.text);
        int32_t scale = c.scale;
        // The flag is true only when a rescale was asked for.
        ASSERT_TRUE(v.parseNumber(&scale, c.scale != 0)) << c.text;
        EXPECT_EQ(v.type, c.type) << c.text;
        String text;
        EXPECT_STREQ(v.getString(&text, nullptr, false), c.value) << c.text;
        EXPECT_EQ(v.getScale(), c.storedScale) << c.text;
    }
    // Rejected texts return false rather than raising, and a null scale pointer is accepted when
    // no rescale is asked.
    for (const char* bad : {"abc", "", "1.2.3", "--1", "1e"}) {
        Value v;
        make(v, std::string("string:") + bad);
        EXPECT_FALSE(v.parseNumber(nullptr, false)) << bad;
    }
    Value text;
    make(text, "string:abc");
    // toNumber raises on the same text for which parseNumber only returns false.
    EXPECT_EQ(outcome([&]() -> std::string {
                  text.toNumber();
                  return "";
              }),
              "!-8 unable to convert string \"abc\" into type \"number\"");
}

// unifyNumbers picks a common type and scale for two values. Integer with double gives Double, but
// scaled or numeric with double gives Numeric. Text "1.25" is parsed first, so with SmallInt 3 the
// result is SmallInt at scale 2. Scaled 15@1 with BigInt stays ScaledNumeric at scale 1, and
// SmallInt with bigint 5@3 takes BigInt at the larger scale 3.
TEST(ValueConversion, CommonNumberTypes) {
    const struct {
        const char* left;
        const char* right;
        Type type;
        int32_t scale;
    } cases[] = {
        {"integer:1", "double:2", Type::Double, 0},
        {"scaled:1@0", "double:2", Type::Numeric, 0},
        {"string:1.25", "smallint:3", Type::SmallInt, 2},
        {"scaled:15@1", "bigint:1", Type::ScaledNumeric, 1},
        {"numeric:1.5", "double:2", Type::Numeric, 1},
        {"smallint:1", "bigint:5@3", Type::BigInt, 3},
    };
    for (const auto& c : cases) {
        Value a;
        Value b;
        make(a, c.left);
        make(b, c.right);
        Value left;
        Value right;
        Type type;
        int32_t scale;
        ASSERT_TRUE(a.unifyNumbers(b, left, right, &type, &scale)) << c.left;
        EXPECT_EQ(type, c.type) << c.left << " " << c.right;
        EXPECT_EQ(scale, c.scale) << c.left << " " << c.right;
    }
    Value a;
    Value b;
    Value left;
    Value right;
    make(a, "string:abc");
    make(b, "integer:1");
    // Non-number text and a boolean make unification fail, and null type and scale pointers are
    // then accepted.
    EXPECT_FALSE(a.unifyNumbers(b, left, right, nullptr, nullptr));
    make(a, "boolean:1");
    EXPECT_FALSE(a.unifyNumbers(b, left, right, nullptr, nullptr));
}

TEST(ValueConversion, ScaledReadingsAndPrecision) {
    Value v;
    make(v, "bigint:1500@2");
    // Trailing zeros are stripped: 1500 at scale 2 reads as 15 at scale 0.
    TimeValue t = v.getScaledNumeric();
    EXPECT_EQ(t.value, 15);
    EXPECT_EQ(t.scale, 0);
    EXPECT_EQ(v.getPrecision(), 4);
    // 15 × 10^17 is 1.5e18, which fits below INT64_MAX (about 9.22e18). 15 × 10^18 is 1.5e19,
    // which does not fit.
    EXPECT_TRUE(v.fitsScaledInt64(17));
    EXPECT_FALSE(v.fitsScaledInt64(18));
    make(v, "numeric:-1234.5678");
    EXPECT_EQ(v.getPrecision(), 8);
    EXPECT_FALSE(v.fitsScaledInt64(0));
    ArbitraryDecimal d;
    // Asking for scale 2 rounds -1234.5678 to -1234.57. Asking for scale 6 records scale 6, but
    // the text keeps the four stored digits without padding.
    v.getDecimal(d, 2);
    EXPECT_STREQ(d.toString().getString(), "-1234.57");
    v.getDecimal(d, 6);
    EXPECT_EQ(d.getScale(), 6u);
    EXPECT_STREQ(d.toString().getString(), "-1234.5678");
    make(v, "integer:0@0");
    EXPECT_EQ(v.getPrecision(), 0);
}

TEST(ValueConversion, OverflowPredicatesAndAlignment) {
    using IntegerOverflow::wouldOverflow;
    // The second argument selects the operation. With 0, SmallInt 32767 and 1 overflow. Double is
    // never flagged, even with INT64_MAX on both sides.
    EXPECT_TRUE(wouldOverflow(Type::SmallInt, 0, 32767, 1));
    EXPECT_TRUE(wouldOverflow(Type::SmallInt, 0, -32768, -1));
    EXPECT_TRUE(wouldOverflow(Type::Integer, 2, -1, INT32_MIN));
    EXPECT_FALSE(wouldOverflow(Type::Integer, 2, -1, 5));
    EXPECT_TRUE(wouldOverflow(Type::BigInt, 1, 0, INT64_MIN));
    EXPECT_FALSE(wouldOverflow(Type::BigInt, 0, 1, 2));
    EXPECT_TRUE(wouldOverflow(Type::BigInt, 2, INT64_MAX / 2 + 1, 2));
    EXPECT_FALSE(wouldOverflow(Type::Double, 0, INT64_MAX, INT64_MAX));
    EXPECT_FALSE(wouldOverflow(Type::BigInt, 3, INT64_MAX, 0));

    int64_t p = 1;
    int64_t q = 3;
    int32_t rp = 0;
    int32_t rq = 0;
    int32_t want = 6;
    // Scaling 1 up to six places for division by 3 makes p 1000000 with rp 6 and returns false.
    EXPECT_FALSE(alignForDivision(p, q, rp, rq, want));
    EXPECT_EQ(p, 1000000);
    EXPECT_EQ(rp, 6);
    EXPECT_EQ(want, 6);
    p = INT64_MAX / 10;
    q = 1;
    rp = 0;
    rq = 5;
    want = 0;
    // With p at INT64_MAX / 10 and q at scale 5, the alignment returns true instead.
    EXPECT_TRUE(alignForDivision(p, q, rp, rq, want));
    p = 7;
    q = 5;
    rp = 0;
    rq = 2;
    // 7 at scale 0 is raised to 700 at scale 2 to match q, and q stays 5.
    EXPECT_FALSE(alignForModulo(p, q, rp, rq, 2));
    EXPECT_EQ(p, 700);
    EXPECT_EQ(q, 5);
    // Positive scales divide and negative scales multiply. The expectation divides in the same two
    // steps, by 1e10 and then 100, so the double compares exactly.
    EXPECT_EQ(scaleDouble(1.5, 12), 1.5 / 1e10 / 100);
    EXPECT_EQ(scaleDouble(1.5, -3), 1500);
    EXPECT_EQ(scaleDouble(1.5, 0), 1.5);

    // Narrowing 40000 from BigInt into SmallInt raises, while INT64_MIN kept as BigInt passes
    // without error.
    EXPECT_EQ(outcome([] {
                  checkIntegerNarrowing(Type::BigInt, Type::SmallInt, 40000);
                  return std::string();
              }),
              "!-8 Numeric overflow converting bigint 40000 to smallint");
    checkIntegerNarrowing(Type::BigInt, Type::BigInt, INT64_MIN);
}

}  // namespace
