// Exact decimals: the parser's accepted and refused texts, the messages of
// failures, the digit limit, rounding, printing into small buffers, and the
// comparisons whose alignment would pass the digit limit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Foundation/SQLError.h"
#include "NumberTables.h"
#include "Support/SqlErrorExpect.h"
#include "Types/ArbitraryDecimal.h"
#include "Types/MathException.h"

using NumberTables::decimalOf;
using SQLEngine::SQLError;

namespace {

// Returns the printed text as a std::string, so EXPECT_EQ compares text rather than pointers.
std::string decimalTextOf(const ArbitraryDecimal& value) {
    return value.toString().getString();
}

// The message of the SQL error an action raises.
template <typename Action>
std::string decimalMessageOf(Action action, int expectedCode = -5) {
    // When the action raises an SQL error, its code is checked too. -5 is the code every decimal
    // failure here carries, except the printing truncations, which pass -9.
    if (auto caught = catchSqlError(action)) {
        EXPECT_EQ(caught->code, expectedCode);
        return caught->message;
    }
    // An action that finishes without an error is a failure, and the empty text returned cannot
    // equal any expected message.
    ADD_FAILURE() << "no SQL error";
    return {};
}

}  // namespace

// Each text gives the printed form, the scale and the digit count. Fraction zeros are dropped but
// integer zeros are kept: " -12.340 " has scale 2 and four digits, while "100" has three. An
// exponent moves the point: "12.5e1" is 125 at scale 0, and "1.5E-2" is .015 at scale 3 with two
// digits, since leading zeros do not count. Every form of zero, even "0e99999", is 0 with one
// digit and scale 0, and printing drops its sign.
TEST(ArbitraryDecimal, ParsesTextForms) {
    struct Case {
        const char* text;
        const char* printed;
        uint32_t scale;
        int32_t digits;
    };
    // Blanks may stand around the text, after a sign and around an exponent's sign, as "+ 7" and
    // "1e - 2" show. A point may end the digits or begin them.
    const Case cases[] = {
        {" -12.340 ", "-12.34", 2, 4},
        {"1e3", "1000", 0, 4},
        {"1.5E-2", ".015", 3, 2},
        {"0x1F", "31", 0, 2},
        {"-0X1f", "-31", 0, 2},
        {"0.0", "0", 0, 1},
        {"0", "0", 0, 1},
        {"000", "0", 0, 1},
        {"-0", "0", 0, 1},
        {"0x0", "0", 0, 1},
        {"0e99999", "0", 0, 1},
        {"+ 7", "7", 0, 1},
        {"1e - 2", ".01", 2, 1},
        {"1.", "1", 0, 1},
        {".5", ".5", 1, 1},
        {"\t12\n", "12", 0, 2},
        {"100", "100", 0, 3},
        {"1E+2", "100", 0, 3},
        {"12.5e1", "125", 0, 3},
        {"12.5e5", "1250000", 0, 7},
    };
    // The trace names the input in any failure, since all cases share one body.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ArbitraryDecimal value = decimalOf(c.text);
        EXPECT_EQ(decimalTextOf(value), c.printed);
        EXPECT_EQ(value.getScale(), c.scale);
        EXPECT_EQ(value.getDigitCount(), c.digits);
    }
}

// Each text is refused with error -5. A blank between digits ("1 2") is refused though one after a
// sign is not. Hexadecimal digits with a fraction or a p exponent get messages of their own
// instead of the general one.
TEST(ArbitraryDecimal, RefusesMalformedTexts) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "Malformed string input to numeric conversion."},
        {"   ", "Malformed string input to numeric conversion."},
        {"-", "Malformed string input to numeric conversion."},
        {".", "Malformed string input to numeric conversion."},
        {"1e", "Malformed string input to numeric conversion."},
        {"e5", "Malformed string input to numeric conversion."},
        {"1 2", "Malformed string input to numeric conversion."},
        {"12a", "Malformed string input to numeric conversion."},
        {"0x", "Malformed string input to numeric conversion."},
        {"0x1g", "Malformed string input to numeric conversion."},
        {"--1", "Malformed string input to numeric conversion."},
        {"0x1.8", "Hexadecimal fractional part not supported."},
        {"0x1p3", "Hexadecimal exponential notation not supported."},
        {"0x1P-3", "Hexadecimal exponential notation not supported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decimalMessageOf([&] { decimalOf(c.text); }), c.message);
    }
}

// Overflow while parsing is raised as MathException, not as an SQL error. DigitLimit digits pass
// and one more does not, and an exponent is counted the same way: "1e24999" has 25000 digits and
// passes, while "1e25000" is refused.
TEST(ArbitraryDecimal, ParserSignalsOverflowWithMathException) {
    const std::string limit(ArbitraryDecimal::DigitLimit, '7');
    EXPECT_NO_THROW(decimalOf(limit));
    EXPECT_THROW(decimalOf(limit + "7"), MathException);
    EXPECT_THROW(decimalOf("1e4294967296"), MathException);     // exponent beyond 32 bits
    EXPECT_THROW(decimalOf("0.1e-4294967295"), MathException);  // scale beyond 32 bits
    // The scale is an unsigned 32-bit number: 4294967295 fits exactly, while "0.1e-4294967295"
    // needs one place more and is refused.
    EXPECT_EQ(decimalOf("1e-4294967295").getScale(), 4294967295u);
    EXPECT_THROW(decimalOf("1e25000"), MathException);
    EXPECT_EQ(decimalOf("1e24999").getDigitCount(), 25000);
    // A default-constructed MathException carries the generic text shown.
    const MathException error;
    EXPECT_STREQ(error.what(), "Uncaught internal math error.");
}

TEST(ArbitraryDecimal, DivisionKeepsSixPlacesAndRoundsHalvesAwayFromZero) {
    struct Case {
        const char* dividend;
        const char* divisor;
        const char* quotient;
    };
    const Case cases[] = {
        {"1", "3", ".333333"},
        {"2", "3", ".666667"},
        {"-2", "3", "-.666667"},
        {"-1", "2", "-.5"},
        {"1", "-8", "-.125"},
        {"1", "16", ".0625"},
        {"-1", "1600000", "-.0000006"},  // seven digits of divisor: seven places
        {"1000001", "2000000", ".500001"},
        {"-1000001", "2000000", "-.500001"},
        {"1000001", "-2000000", "-.500001"},
        {"-1000001", "-2000000", ".500001"},
        {"-0.0000025", "2", "-.0000013"},
        {"10", "4", "2.5"},
        {"0", "7", "0"},
        {"7.50", "2.5", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dividend) + " / " + c.divisor);
        ArbitraryDecimal value = decimalOf(c.dividend);
        value.divide(decimalOf(c.divisor));
        EXPECT_EQ(decimalTextOf(value), c.quotient);
    }
    // A default-constructed decimal is zero, as the messages show. Division and modulo by it raise
    // -5 with both operands in the text.
    ArbitraryDecimal five = decimalOf("5");
    EXPECT_EQ(decimalMessageOf([&] { five.divide(ArbitraryDecimal()); }), "Divide by zero: 5 / 0");
    EXPECT_EQ(decimalMessageOf([&] { five.modulo(ArbitraryDecimal()); }), "Modulus by zero: 5 % 0");
}

// Addition aligns to the larger scale: .1 + .25 is .35 at scale 2. The product 1.5 × 2 reports
// scale 0, not 1. The remainder takes the dividend's sign: -7.5 % 2 is -1.5.
TEST(ArbitraryDecimal, SmallArithmeticAndRounding) {
    ArbitraryDecimal sum = decimalOf("0.1");
    sum.add(decimalOf("0.25"));
    EXPECT_EQ(decimalTextOf(sum), ".35");
    EXPECT_EQ(sum.getScale(), 2u);
    ArbitraryDecimal product = decimalOf("1.5");
    product.multiply(decimalOf("2"));
    EXPECT_EQ(decimalTextOf(product), "3");
    EXPECT_EQ(product.getScale(), 0u);
    ArbitraryDecimal remainder = decimalOf("-7.5");
    remainder.modulo(decimalOf("2"));
    EXPECT_EQ(decimalTextOf(remainder), "-1.5");

    // A negative scale rounds left of the point: 1234.5 to -2 is 1200, and -1250 is -1300, the
    // half going away from zero. 9.96 to one place carries to 10. Scales far beyond the digits, as
    // 5 to -30000 or 1e-30000 to 0, give 0. A scale above the value's own leaves it as it was.
    struct Rounding {
        const char* value;
        int64_t scale;
        const char* rounded;
    };
    const Rounding roundings[] = {
        {"2.5", 0, "3"},        {"-2.5", 0, "-3"},  {"1.25", 1, "1.3"}, {"1234.5", -2, "1200"},
        {"-1250", -2, "-1300"}, {"0.0004", 3, "0"}, {"9.96", 1, "10"},  {"5", -30000, "0"},
        {"1e-30000", 0, "0"},   {"-0.5", 0, "-1"},  {"0.49", 0, "0"},   {"2.5", 3, "2.5"},
    };
    for (const Rounding& r : roundings) {
        SCOPED_TRACE(std::string(r.value) + " round " + std::to_string(r.scale));
        ArbitraryDecimal value = decimalOf(r.value);
        value.round(r.scale);
        EXPECT_EQ(decimalTextOf(value), r.rounded);
    }
    // Rescale cuts rather than rounds: 1.99 to one place is 1.9. Raising the scale pads zeros: 1.5
    // at scale 4 is 1.5000, five digits.
    ArbitraryDecimal truncated = decimalOf("1.99");
    truncated.rescale(1);
    EXPECT_EQ(decimalTextOf(truncated), "1.9");
    EXPECT_EQ(truncated.getScale(), 1u);
    ArbitraryDecimal extended = decimalOf("1.5");
    extended.rescale(4);
    EXPECT_EQ(extended.getScale(), 4u);
    EXPECT_EQ(extended.getDigitCount(), 5);
    EXPECT_EQ(decimalTextOf(extended), "1.5");  // printing drops the zeros, the value keeps them
}

TEST(ArbitraryDecimal, PowerAndItsLimit) {
    ArbitraryDecimal value = decimalOf("1.5");
    value.power(2);
    EXPECT_EQ(decimalTextOf(value), "2.25");
    // power(0) gives 1 whatever the base.
    value.power(0);
    EXPECT_EQ(decimalTextOf(value), "1");
    ArbitraryDecimal tenth = decimalOf("-0.1");
    tenth.power(3);
    EXPECT_EQ(decimalTextOf(tenth), "-.001");
    ArbitraryDecimal two = decimalOf("2");
    two.power(83000);  // 24986 digits
    // The count is floor(83000 × log10 2) + 1 = floor(24985.49) + 1, under the limit.
    EXPECT_EQ(two.getDigitCount(), 24986);
    ArbitraryDecimal three = decimalOf("3");
    // 3^4000000000 would pass the digit limit. The error names base and exponent, and the value is
    // still 3 afterwards.
    EXPECT_EQ(decimalMessageOf([&] { three.power(4000000000u); }),
              "Result NUMBER exceeds digit limit due to power: 3 ^ 4000000000");
    EXPECT_EQ(decimalTextOf(three), "3");
}

// Each failure names the digit count the result would need. 25000 nines plus 1 is 1 followed by
// 25000 zeros, 25001 digits, and the negative case minus 1 is the same. 1 + 1e-25000 needs one
// integer digit and 25000 fraction digits.
TEST(ArbitraryDecimal, DigitLimitFailuresNameTheDigits) {
    const ArbitraryDecimal nines = decimalOf(std::string(25000, '9'));
    ArbitraryDecimal sum(nines);
    EXPECT_EQ(decimalMessageOf([&] { sum.add(decimalOf("1")); }),
              "Addition is too large for NUMBER: 25001 digits");
    ArbitraryDecimal difference = decimalOf("-" + std::string(25000, '9'));
    EXPECT_EQ(decimalMessageOf([&] { difference.subtract(decimalOf("1")); }),
              "Subtraction is too large for NUMBER: 25001 digits");
    ArbitraryDecimal aligned = decimalOf("1");
    EXPECT_EQ(decimalMessageOf([&] { aligned.add(decimalOf("1e-25000")); }),
              "Addition is too large for NUMBER: 25001 digits");
    ArbitraryDecimal zero;
    zero.add(decimalOf("1e-25000"));  // zero aligns to any scale
    EXPECT_EQ(zero.getScale(), 25000u);
    // A product of a nines and b nines, (10^a − 1)(10^b − 1), has a + b digits: 12501 + 12500 =
    // 25001.
    ArbitraryDecimal product = decimalOf(std::string(12501, '9'));
    EXPECT_EQ(decimalMessageOf([&] { product.multiply(decimalOf(std::string(12500, '9'))); }),
              "Multiplication is too large for NUMBER: 25001 digits");
    // Rescaling 12 to 24999 places needs 2 + 24999 = 25001 digits.
    ArbitraryDecimal rescaled = decimalOf("12");
    EXPECT_EQ(decimalMessageOf([&] { rescaled.rescale(24999); }),
              "Rescale failed. NUMBER digit limit exceeded: 25001 digits");
    // setFromText reports the overflow as SQL error -5 with the whole text in its message, where
    // parsing through decimalOf raised MathException.
    ArbitraryDecimal fromText;
    EXPECT_EQ(decimalMessageOf([&] { fromText.setFromText(std::string(25001, '1').c_str()); }),
              "Value too large for NUMBER: " + std::string(25001, '1'));
}

TEST(ArbitraryDecimal, CompareBeyondTheDigitLimitIsExact) {
    // Aligning these would take more than 25000 digits; the order is plain.
    const ArbitraryDecimal big = decimalOf(std::string(20000, '9'));
    const ArbitraryDecimal tiny = decimalOf("1e-20000");
    const ArbitraryDecimal negativeTiny = decimalOf("-1e-20000");
    EXPECT_EQ(big.compare(tiny), 1);
    EXPECT_EQ(tiny.compare(big), -1);
    EXPECT_EQ(negativeTiny.compare(big), -1);
    EXPECT_EQ(big.compare(negativeTiny), 1);
    const ArbitraryDecimal negativeBig = decimalOf("-" + std::string(20000, '9'));
    EXPECT_EQ(negativeBig.compare(negativeTiny), -1);
    EXPECT_EQ(negativeTiny.compare(negativeBig), 1);
    // The two-argument constructor takes an unscaled integer and a scale: (10, 1) is 1.0, equal to
    // (1, 0) though the scales differ.
    ArbitraryDecimal one(10, 1);
    EXPECT_EQ(one.compare(ArbitraryDecimal(1, 0)), 0);
}

// 130 fours, a point and a 5 are 132 characters, so the 133-byte buffer holds them and the
// terminator. A 100-byte buffer raises error -9, as does a 2-byte one for "-1", which needs three
// bytes.
TEST(ArbitraryDecimal, PrintsIntoSmallBuffersOrRaisesTruncation) {
    const ArbitraryDecimal value = decimalOf(std::string(130, '4') + ".5");
    const std::string expected = std::string(130, '4') + ".5";
    char exact[133];
    value.toString(sizeof(exact), exact);  // below the bound, but the text fits
    EXPECT_EQ(std::string(exact), expected);
    char small[100];
    EXPECT_EQ(decimalMessageOf([&] { value.toString(sizeof(small), small); }, -9),
              "string truncation during conversion");
    char tiny[2];
    EXPECT_EQ(decimalMessageOf([&] { decimalOf("-1").toString(sizeof(tiny), tiny); }, -9),
              "string truncation during conversion");
    // Printing drops the zero before the point and keeps the sign. It drops trailing fraction
    // zeros without changing the value's scale.
    char text[16];
    decimalOf("-0.05").toString(sizeof(text), text);
    EXPECT_STREQ(text, "-.05");
    ArbitraryDecimal trailing(-150, 2);
    trailing.toString(sizeof(text), text);
    EXPECT_STREQ(text, "-1.5");
    EXPECT_EQ(trailing.getScale(), 2u);
}

// fromDouble(0.1) yields .1, not the many digits of the double's exact binary value. NaN and
// infinities raise -5, naming the value as printed.
TEST(ArbitraryDecimal, DoublesAndIntegers) {
    ArbitraryDecimal value;
    EXPECT_TRUE(value.fromDouble(0.1));
    EXPECT_EQ(decimalTextOf(value), ".1");
    EXPECT_TRUE(value.fromDouble(-2.5));
    EXPECT_EQ(decimalTextOf(value), "-2.5");
    EXPECT_EQ(decimalMessageOf([&] { value.fromDouble(std::numeric_limits<double>::quiet_NaN()); }),
              "Non-finite value nan cannot be converted to type NUMBER.");
    EXPECT_EQ(decimalMessageOf([&] { value.fromDouble(-HUGE_VAL); }),
              "Non-finite value -inf cannot be converted to type NUMBER.");
    EXPECT_DOUBLE_EQ(decimalOf("-123.456").toDouble(), -123.456);
    // Beyond the double range in parts, inside it as a whole.
    EXPECT_DOUBLE_EQ(decimalOf(std::string(400, '1') + "e-390").toDouble(), 1.1111111111111111e9);
    // Far below the double range, the result compares equal to zero. 1000 nines overflow to
    // HUGE_VAL.
    EXPECT_EQ(decimalOf("-1e-4000000000").toDouble(), 0.0);
    EXPECT_EQ(decimalOf(std::string(1000, '9')).toDouble(), HUGE_VAL);
    // INT64_MIN has 19 digits and fits at scale 0, but fitsInt64 refuses it at 1. The unsigned
    // maximum has 20 digits and does not fit at all.
    value.set(INT64_MIN, 0);
    EXPECT_EQ(value.getDigitCount(), 19);
    EXPECT_TRUE(value.fitsInt64(0));
    EXPECT_EQ(value.getInt64(), INT64_MIN);
    EXPECT_FALSE(value.fitsInt64(1));
    value.set(uint64_t{18446744073709551615u}, 0);
    EXPECT_EQ(value.getDigitCount(), 20);
    EXPECT_FALSE(value.fitsInt64(0));
    EXPECT_EQ(value.compareUnsigned(18446744073709551615u), 0);
    // fitsPrecision rounds to the scale before counting: 99.994 is 99.99, four digits, while
    // 99.995 is five.
    EXPECT_TRUE(decimalOf("123.45").fitsPrecision(5, 2));
    EXPECT_FALSE(decimalOf("123.45").fitsPrecision(4, 2));
    EXPECT_TRUE(decimalOf("99.994").fitsPrecision(4, 2));
    EXPECT_FALSE(decimalOf("99.995").fitsPrecision(4, 2));  // rounds to 100.00
}

// Floor goes toward minus infinity and ceiling toward plus: -0.5 gives -1 and 0, and even -1e-30
// floors to -1.
TEST(ArbitraryDecimal, FloorCeilingAndIntegerOperations) {
    struct Case {
        const char* value;
        const char* floor;
        const char* ceiling;
    };
    const Case cases[] = {{"-0.5", "-1", "0"},  {"0.5", "0", "1"}, {"2.1", "2", "3"},
                          {"-2.1", "-3", "-2"}, {"7", "7", "7"},   {"-1e-30", "-1", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ArbitraryDecimal down = decimalOf(c.value), up = decimalOf(c.value);
        down.floor();
        up.ceiling();
        EXPECT_EQ(decimalTextOf(down), c.floor);
        EXPECT_EQ(decimalTextOf(up), c.ceiling);
    }
    // 1.5 is 15 tenths; adding 5 tenths gives 20, printed as 2. The printed -1 after that equals 2
    // × 7 − 15.
    ArbitraryDecimal value = decimalOf("1.5");
    value.addUnsigned(5);  // units of the last fraction digit
    EXPECT_EQ(decimalTextOf(value), "2");
    value.multiplyUnsigned(7);
    value.subtractUnsigned(15);
    EXPECT_EQ(decimalTextOf(value), "-1");
    // divideUnsigned floors while moduloUnsigned truncates: -7 / 2 is -3.5, giving -4, yet -7 mod
    // 2 is -1.
    value.set(int64_t{-7}, 0);
    value.divideUnsigned(2);
    EXPECT_EQ(decimalTextOf(value), "-4");  // floor
    value.set(int64_t{-7}, 0);
    value.moduloUnsigned(2);
    EXPECT_EQ(decimalTextOf(value), "-1");  // truncating
    // Division by zero names the current value, -1 here.
    EXPECT_EQ(decimalMessageOf([&] { value.divideUnsigned(0); }), "Divide by zero: -1 / 0");
}

// For each k, k nines count k digits with or without a sign, while 10^k and 10^k + 1 count k + 1.
// Adding 1 to the nines carries to k + 1 digits, and subtracting 1 takes it back to k. At k =
// 24999 the carry reaches 25000 digits.
TEST(ArbitraryDecimal, DigitCountsAtPowersOfTen) {
    // Around every power of ten the count is exact, from one limb to the limit.
    for (size_t k : {1u, 18u, 19u, 20u, 38u, 39u, 64u, 100u, 1000u, 4931u, 24999u}) {
        SCOPED_TRACE(k);
        const std::string nines(k, '9');
        const std::string power = "1" + std::string(k, '0');
        // For k = 1 this is "11", since k − 1 zeros is none.
        const std::string above = "1" + std::string(k - 1, '0') + "1";
        EXPECT_EQ(decimalOf(nines).getDigitCount(), static_cast<int32_t>(k));
        EXPECT_EQ(decimalOf("-" + nines).getDigitCount(), static_cast<int32_t>(k));
        EXPECT_EQ(decimalOf(power).getDigitCount(), static_cast<int32_t>(k + 1));
        EXPECT_EQ(decimalOf(above).getDigitCount(), static_cast<int32_t>(k + 1));
        ArbitraryDecimal sum = decimalOf(nines);
        sum.add(decimalOf("1"));
        EXPECT_EQ(sum.getDigitCount(), static_cast<int32_t>(k + 1));
        sum.subtract(decimalOf("1"));
        EXPECT_EQ(sum.getDigitCount(), static_cast<int32_t>(k));
    }
}
