// Scaled numbers: text and double construction with their failures, the
// text form, scale operations, rounding, comparison, the narrow widths and
// the errors of the arithmetic.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"
#include "Types/MathException.h"
#include "Types/ScaledNumber.h"

using SQLEngine::SQLError;
using Scaled = ScaledNumber<int64_t>;

namespace {

// Builds a number with the length-taking text constructor and, when zeros is non-null, hands back
// the count of trailing fractional zeros that the constructor dropped. For example, "1.000" gives
// mantissa 1, scale 0 and a count of 3.
template <typename T = int64_t>
ScaledNumber<T> parsed(const std::string& text, int32_t* zeros = nullptr) {
    int32_t trailing = 0;
    ScaledNumber<T> number(text.data(), text.size(), trailing);
    if (zeros)
        *zeros = trailing;
    return number;
}

// Returns the SQLError message (checking its code is -5) for malformed text, "MathException" when
// the value is out of range, or "parsed" when no error is raised. A MathException is not turned
// into a message by catchSqlError, so it is caught here instead.
template <typename T = int64_t>
std::string parseFailure(const std::string& text) {
    try {
        if (auto caught = catchSqlError([&] { parsed<T>(text); })) {
            EXPECT_EQ(caught->code, -5);
            return caught->message;
        }
    } catch (const MathException&) {
        return "MathException";
    }
    return "parsed";
}

// Renders either form of a result as one string, so a single comparison checks both the path taken
// and the value. Exact results become "exact " plus the decimal text; scaled results become
// "(mantissa, scale)".
std::string textOf(const ScaledResult& result) {
    if (result.exact)
        return std::string("exact ") + result.decimal.toString().getString();
    return "(" + std::to_string(result.mantissa) + ", " + std::to_string(result.scale) + ")";
}

// Same message check as parseFailure for any action. "no error" is returned when nothing is
// thrown, so a missing error fails the comparison.
template <typename Action>
std::string messageOf(Action action) {
    if (auto caught = catchSqlError(action)) {
        EXPECT_EQ(caught->code, -5);
        return caught->message;
    }
    return "no error";
}

// The int64 bounds. Many edge cases below sit exactly on them.
const int64_t Min = std::numeric_limits<int64_t>::min();
const int64_t Max = std::numeric_limits<int64_t>::max();

}  // namespace

// Leading and trailing blanks are allowed, and so are blanks after a sign, around an exponent sign
// and after "0x". The exponent moves digits between mantissa and scale. For example, "1.55e1"
// reads as 155 at scale 2, then the exponent 1 lowers the scale to 1; "1.5e3" becomes 1500 at
// scale 0.
TEST(ScaledNumber, ParsesText) {
    struct Case {
        const char* text;
        int64_t mantissa;
        uint32_t scale;
        int32_t zeros;
    };
    // Each row gives the text, then the expected mantissa, scale and trailing-zero count. "10e-1"
    // keeps its zero as (10, 1), so only fractional zeros written in the text are dropped and
    // counted.
    const Case cases[] = {
        {" -12.50 ", -125, 1, 1},
        {"1.000", 1, 0, 3},
        {".5", 5, 1, 0},
        {"5.", 5, 0, 0},
        {"1e - 5", 1, 5, 0},
        {"- 7", -7, 0, 0},
        {"1.5e3", 1500, 0, 0},
        {"1.55e1", 155, 1, 0},
        {"15e-2", 15, 2, 0},
        {"10e-1", 10, 1, 0},
        {"0x7fffffffffffffff", Max, 0, 0},
        {"-0x8000000000000000", Min, 0, 0},
        {"0x 1F", 31, 0, 0},
        {"-9223372036854775808", Min, 0, 0},
        {"0.0000000000000000000000001", 1, 25, 0},
        {"0", 0, 0, 0},
        {"000", 0, 0, 0},
        {"0x0", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at -1, which no row expects, so a constructor that never writes the count fails
        // every row.
        int32_t zeros = -1;
        const Scaled number = parsed(c.text, &zeros);
        EXPECT_EQ(number.getMantissa(), c.mantissa);
        EXPECT_EQ(number.getScale(), c.scale);
        EXPECT_EQ(zeros, c.zeros);
    }
}

// Syntax faults raise an SQL error with code -5 and a message. Values outside the mantissa or
// scale range throw MathException instead.
TEST(ScaledNumber, RefusesTexts) {
    struct Case {
        const char* text;
        const char* failure;
    };
    const char* malformed = "Malformed string input to numeric conversion.";
    // "9223372036854775808" is one past Max, while its negative parses. "1e-4294967296" needs a
    // scale past the 32-bit range, and so does "0.1e-4294967295" once its own fractional digit
    // adds 1.
    const Case cases[] = {
        {".", malformed},
        {"+", malformed},
        {"", malformed},
        {"1e", malformed},
        {"1 e5", malformed},
        {"0x", malformed},
        {"0x1g", malformed},
        {"12 3", malformed},
        {"0x1.8", "Hexadecimal fractional part not supported."},
        {"0x1p4", "Hexadecimal exponential notation not supported."},
        {"9223372036854775808", "MathException"},
        {"12345678901234567890", "MathException"},
        {"1.00000000000000000000000001", "MathException"},
        {"0x10000000000000000", "MathException"},
        {"1e19", "MathException"},
        {"1e-4294967296", "MathException"},
        {"0.1e-4294967295", "MathException"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseFailure(c.text), c.failure);
    }
    // The range follows the template width. For int16, "3.2768e4" reaches 32768 only after its
    // exponent is applied, and it still overflows; "-2147.483648e6" shifts to exactly INT32_MIN.
    EXPECT_EQ(parseFailure<int16_t>("32768"), "MathException");
    EXPECT_EQ(parsed<int16_t>("-32768").getMantissa(), -32768);
    EXPECT_EQ(parseFailure<int16_t>("3.2768e4"), "MathException");
    EXPECT_EQ(parsed<int32_t>("-2147.483648e6").getMantissa(), INT32_MIN);
}

// Each double maps to the short decimal it is written as; for example 0.1 gives (1, 1). -2^63 is
// exactly representable and maps to Min, while +2^63, infinities and NaN throw.
TEST(ScaledNumber, FromDouble) {
    struct Case {
        double value;
        int64_t mantissa;
        uint32_t scale;
    };
    const Case cases[] = {{0.5, 5, 1}, {1.25, 125, 2},   {2.0, 2, 0},
                          {0.1, 1, 1}, {-2.5, -25, 1},   {-9223372036854775808.0, Min, 0},
                          {0.0, 0, 0}, {-0.125, -125, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Scaled number(c.value);
        EXPECT_EQ(number.getMantissa(), c.mantissa);
        EXPECT_EQ(number.getScale(), c.scale);
    }
    for (double outside : {1e20, 9223372036854775808.0, -1e19, HUGE_VAL, -HUGE_VAL,
                           std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(Scaled{outside}, MathException) << outside;
    EXPECT_THROW(ScaledNumber<int16_t>{32768.0}, MathException);
    EXPECT_THROW(ScaledNumber<int32_t>{std::nan("")}, MathException);
    // 314159 exceeds 32767, so the last digit is cut. The result is 31415 rather than 31416, so
    // the extra digit is dropped without rounding.
    const ScaledNumber<int16_t> narrow(3.14159);  // as many places as fit
    EXPECT_EQ(narrow.getMantissa(), 31415);
    EXPECT_EQ(narrow.getScale(), 4u);
}

// Values whose magnitude is at least one print as plain decimals. Smaller values print with one
// leading digit and an exponent: (123, 5) is 0.00123 and prints "1.23e-3", and zero at scale 3
// prints "0e-3".
TEST(ScaledNumber, TextAndDouble) {
    struct Case {
        int64_t mantissa;
        uint32_t scale;
        const char* text;
    };
    const Case cases[] = {{12345, 2, "123.45"},  {5, 1, "5e-1"},
                          {-125, 3, "-1.25e-1"}, {100, 0, "100"},
                          {-15, 1, "-1.5"},      {25, 2, "2.5e-1"},
                          {123, 5, "1.23e-3"},   {-5, 2, "-5e-2"},
                          {0, 3, "0e-3"},        {Min, 0, "-9223372036854775808"}};
    for (const Case& c : cases)
        EXPECT_STREQ(Scaled(c.mantissa, c.scale).toString().getString(), c.text);
    EXPECT_DOUBLE_EQ(Scaled(-125, 3).toDouble(), -0.125);
    // parseInteger reads a signed integer prefix and sets end just past it. For "-42 rest", end
    // points at the blank, three characters in.
    const char* end = nullptr;
    const char* text = "-42 rest";
    EXPECT_EQ(Scaled::parseInteger(text, end), -42);
    EXPECT_EQ(end, text + 3);
    // Overflow throws, and the limit is that of the width. 40000 fits int64 but not int16.
    EXPECT_THROW(Scaled::parseInteger("99999999999999999999", end), MathException);
    EXPECT_THROW(ScaledNumber<int16_t>::parseInteger("40000", end), MathException);
}

// floor, ceil and truncate return whole values. -5e-25 floors to -1 but ceils and truncates to 0,
// and a scale-30 zero stays 0.
TEST(ScaledNumber, ScaleOperationsAndRounding) {
    struct Whole {
        int64_t mantissa;
        uint32_t scale;
        int64_t floor, ceil, truncate;
    };
    const Whole wholes[] = {{-15, 1, -2, -1, -1}, {15, 1, 1, 2, 1}, {0, 30, 0, 0, 0},
                            {-10, 1, -1, -1, -1}, {10, 1, 1, 1, 1}, {-5, 25, -1, 0, 0},
                            {7, 0, 7, 7, 7}};
    for (const Whole& w : wholes) {
        SCOPED_TRACE(Scaled(w.mantissa, w.scale).toString().getString());
        const Scaled number(w.mantissa, w.scale);
        EXPECT_EQ(number.floor(), w.floor);
        EXPECT_EQ(number.ceil(), w.ceil);
        EXPECT_EQ(number.truncate(), w.truncate);
    }
    struct Reduce {
        int64_t mantissa;
        uint32_t scale, places;
        int64_t reducedMantissa;
        uint32_t reducedScale;
    };
    // reduceScale rounds half away from zero to the given number of places. For example, 1.255
    // becomes 1.3 (13 at scale 1) and -1.255 becomes -13, while 1.249 becomes 12. Max at scale 19
    // is about 0.92 and rounds to 1; at scale 20 it is about 0.092 and rounds to 0.
    const Reduce reductions[] = {{1255, 3, 1, 13, 1},  {-1255, 3, 1, -13, 1}, {1249, 3, 1, 12, 1},
                                 {1255, 3, 2, 126, 2}, {5, 1, 0, 1, 0},       {-5, 1, 0, -1, 0},
                                 {Max, 19, 0, 1, 0},   {Min, 19, 0, -1, 0},   {Max, 20, 0, 0, 0}};
    for (const Reduce& r : reductions) {
        Scaled number(r.mantissa, r.scale);
        number.reduceScale(r.places);
        EXPECT_EQ(number.getMantissa(), r.reducedMantissa) << r.mantissa;
        EXPECT_EQ(number.getScale(), r.reducedScale) << r.mantissa;
    }
    // A negative place count rounds left of the point: 1234 becomes 1200. Results come back
    // normalized, so 125.0 gives (125, 0). Max rounded to tens passes int64 and comes back exact.
    EXPECT_EQ(textOf(Scaled(1234, 0).round(-2)), "(1200, 0)");
    EXPECT_EQ(textOf(Scaled(1250, 1).round(0)), "(125, 0)");
    EXPECT_EQ(textOf(Scaled(-1255, 3).round(2u)), "(-126, 2)");
    EXPECT_EQ(textOf(Scaled(Max, 0).round(-1)), "exact 9223372036854775810");
    // scaleUp multiplies the mantissa by a power of ten and raises the scale: 15 at scale 1
    // becomes 1500 at scale 3. It returns false rather than throwing when the mantissa would
    // overflow, as with 19 more places.
    Scaled number(15, 1);
    EXPECT_TRUE(number.scaleUp(2));
    EXPECT_EQ(number.getMantissa(), 1500);
    EXPECT_FALSE(number.scaleUp(19));
    // setScale takes a signed count; after this call the state is 150000 at scale 0. Unlike
    // scaleUp, it throws MathException on a shift it cannot make.
    EXPECT_TRUE(number.setScale(-2));
    EXPECT_EQ(number.getMantissa(), 150000);
    EXPECT_EQ(number.getScale(), 0u);
    EXPECT_THROW(number.setScale(-17), MathException);
    EXPECT_THROW(number.setScale(4294967295LL), MathException);
    // getValueAtScale does not round when it lowers the scale: 1.599 at scale 1 gives 15. -1 at
    // scale 19 would be -10^19, beyond int64, and the expected answer is Min.
    EXPECT_EQ(Scaled(15, 1).getValueAtScale(3), 1500);
    EXPECT_EQ(Scaled(1599, 3).getValueAtScale(1), 15);
    EXPECT_EQ(Scaled(-1, 0).getValueAtScale(19), Min);
    // fits(precision, scale) checks the value after rounding to the given scale. 123.45 needs five
    // digits, so four fail. 99.995 rounds to 100.00, which needs five digits, so it fails
    // precision 3.
    EXPECT_TRUE(Scaled(12345, 2).fits(5, 2));
    EXPECT_FALSE(Scaled(12345, 2).fits(4, 2));
    EXPECT_FALSE(Scaled(99995, 3).fits(3, 2));  // rounds to 100.00
    EXPECT_TRUE(Scaled(0, 0).fits(1, 1));
}

TEST(ScaledNumber, Compare) {
    // In these pairs, bringing one side to the other's scale would leave int64: -10^18 at scale 2
    // is -10^20. The answers still follow the true values.
    EXPECT_EQ(Scaled(1, 2).compareTo(int64_t{-1000000000000000000}), 1);
    EXPECT_EQ(Scaled(-1, 2).compareTo(int64_t{1000000000000000000}), -1);
    EXPECT_EQ(Scaled(150, 2).compareTo(Scaled(15, 1)), 0);
    EXPECT_EQ(Scaled(Max, 0).compareTo(Scaled(1, 5)), 1);
    EXPECT_EQ(Scaled(1, 5).compareTo(Scaled(Max, 0)), -1);
    EXPECT_EQ(Scaled(1, 5).compareTo(Scaled(Min, 0)), 1);
    EXPECT_EQ(Scaled(-15, 1).compareTo(int64_t{-1}), -1);
    // == compares the representation, not the value: 1.0 as (10, 1) is not == to (1, 0), although
    // compareTo on such pairs returns 0.
    EXPECT_FALSE(Scaled(10, 1) == Scaled(1, 0));
    EXPECT_TRUE(Scaled(10, 1) == Scaled(10, 1));
}

TEST(ScaledNumber, ArithmeticEdges) {
    struct Case {
        ScaledResult result;
        const char* expected;
    };
    // Scaled results are normalized, so 1.5/0.5 gives (3, 0) and 1.5+2.5 gives (4, 0). A quotient
    // that does not end gets six places, rounded: -2/-3 is (666667, 6). Any step that passes
    // int64, such as Min/-1, Max+1, 2^63 or abs(Min), yields an exact decimal instead.
    const Case cases[] = {
        {Scaled(15, 1).divide(Scaled(5, 1)), "(3, 0)"},
        {Scaled(1, 0).divide(Scaled(1, 3)), "(1000, 0)"},
        {Scaled(-1, 0).divide(Scaled(3, 0)), "(-333333, 6)"},
        {Scaled(-2, 0).divide(Scaled(-3, 0)), "(666667, 6)"},
        {Scaled(1, 0).divide(Scaled(-3, 0)), "(-333333, 6)"},
        {Scaled(10, 0).divide(Scaled(4, 0)), "(25, 1)"},
        {Scaled(1, 20).divide(Scaled(3, 0)), "(3, 21)"},
        {Scaled(Min, 0).divide(Scaled(-1, 0)), "exact 9223372036854775808"},
        {Scaled(Min, 10).divide(Scaled(-1, 0)), "exact 922337203.6854775808"},
        {Scaled(Min, 10).divide(int64_t{-1}), "exact 922337203.6854775808"},
        {Scaled(15, 1).add(Scaled(25, 1)), "(4, 0)"},
        {Scaled(1, 0).add(Scaled(5, 1)), "(15, 1)"},
        {Scaled(Max, 0).add(int64_t{1}), "exact 9223372036854775808"},
        {Scaled(5, 1).multiply(Scaled(2, 0)), "(1, 0)"},
        {Scaled(Max, 3).multiply(Scaled(Max, 4)), "exact 8507059173023461584739690778423.2501249"},
        {Scaled(7, 0).modulo(Scaled(2, 0)), "(1, 0)"},
        {Scaled(-7, 0).modulo(Scaled(2, 0)), "(-1, 0)"},
        {Scaled(75, 1).modulo(Scaled(2, 0)), "(15, 1)"},
        {Scaled(29999999, 0).modulo(Scaled(10000000, 0)), "(9999999, 0)"},
        {Scaled(29999999, 7).modulo(int64_t{1}), "(9999999, 7)"},
        {Scaled(Min, 0).modulo(int64_t{-1}), "(0, 0)"},
        {Scaled(15, 1).power(2), "(225, 2)"},
        {Scaled(10, 1).power(3), "(1, 0)"},
        {Scaled(2, 0).power(63), "exact 9223372036854775808"},
        {Scaled(2, 0).power(62), "(4611686018427387904, 0)"},
        {Scaled(-3, 1).power(0), "(1, 0)"},
        {Scaled(Min, 0).abs(), "exact 9223372036854775808"},
        {Scaled(-15, 1).abs(), "(15, 1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(c.result), c.expected);

    // Operands appear in their text form; the zero divisor at scale 4 is shown as "0".
    EXPECT_EQ(messageOf([] { Scaled(15, 1).divide(Scaled(0, 4)); }), "Divide by zero: 1.5 / 0");
    EXPECT_EQ(messageOf([] { Scaled(15, 1).divide(int64_t{0}); }), "Divide by zero: 1.5 / 0");
    EXPECT_EQ(messageOf([] { Scaled(-7, 0).modulo(Scaled(0, 0)); }), "Modulo by zero: -7 % 0");
    // Result scales are added: 4000000000 twice exceeds the 32-bit limit of 4294967295, so the
    // result is refused as too small rather than wrapping.
    EXPECT_EQ(messageOf([] { Scaled(2, 4000000000u).multiply(Scaled(3, 4000000000u)); }),
              "Result Number too small due to multiplication: 2e-4000000000 * 3e-4000000000");
    EXPECT_EQ(messageOf([] { Scaled(2, 4000000000u).power(2); }),
              "Result Number too small due to power: 2e-4000000000 ^ 2");
    EXPECT_EQ(messageOf([] { Scaled(2, 0).divide(Scaled(3, 4294967295u)); }),
              "Result Number too small due to division: 2 / 3e-4294967295");
}

TEST(ScaledNumber, NarrowWidths) {
    using Small = ScaledNumber<int16_t>;
    using Medium = ScaledNumber<int32_t>;
    // Six places do not fit 16 bits: a non-zero quotient is exact.
    EXPECT_EQ(textOf(Small(int16_t{1}).divide(Small(int16_t{3}))), "exact .333333");
    // A zero quotient needs no places, so it stays scaled as (0, 0).
    EXPECT_EQ(textOf(Small(int16_t{0}).divide(Small(int16_t{3}))), "(0, 0)");
    // 60000 exceeds the int16 maximum of 32767, so the sum is exact. For the same reason, 181^2 =
    // 32761 stays scaled, while 182^2 = 33124 becomes exact.
    EXPECT_EQ(textOf(Small(int16_t{30000}).add(Small(int16_t{30000}))), "exact 60000");
    EXPECT_EQ(textOf(Small(int16_t{-32768}).divide(int16_t{-1})), "exact 32768");
    EXPECT_EQ(textOf(Small(int16_t{300}).multiply(int16_t{100})), "(30000, 0)");
    EXPECT_EQ(textOf(Small(int16_t{181}).power(2)), "(32761, 0)");
    EXPECT_EQ(textOf(Small(int16_t{182}).power(2)), "exact 33124");
    EXPECT_EQ(textOf(Medium(2000000000).add(Medium(2000000000))), "exact 4000000000");
    // At int32 width, six places fit, so 2/3 stays scaled as (666667, 6), unlike the int16 case
    // above.
    EXPECT_EQ(textOf(Medium(2, 0).divide(Medium(3, 0))), "(666667, 6)");
    // -0.7 % 2 returns the dividend unchanged, keeping both its sign and its scale.
    EXPECT_EQ(textOf(Medium(-7, 1).modulo(Medium(2, 0))), "(-7, 1)");
    EXPECT_EQ(Small(int16_t{-15}, 1).floor(), -2);
    EXPECT_EQ(Small(int16_t{1}, 9).truncate(), 0);
    // The most negative value of each width is counted by its magnitude's digits without
    // overflowing: 32768 has 5 digits, 2147483648 has 10, and 2^63 has 19.
    EXPECT_EQ(Small::countDigits(-32768), 5u);
    EXPECT_EQ(Medium::countDigits(INT32_MIN), 10u);
    EXPECT_EQ(Scaled::countDigits(Min), 19u);
}
