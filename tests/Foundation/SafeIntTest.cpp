/*
 * Checks SafeInt's overflow predicates and digit parsers. The multiply, add and subtract
 * predicates are compared with the compiler's __builtin_*_overflow functions over edge values for
 * each width, plus 200000 seeded random pairs for multiply. The parsers take a cursor by reference
 * and an end pointer and advance the cursor past the digits they consume. Rather than overflow,
 * they stop before the first digit that would push the value out of range and return what they
 * have. Tables fix value and stopping point for whole numbers and for fraction digits, and a sweep
 * over 0 to 99999 checks the 16-bit decimal parsers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Foundation/SafeInt.h"

namespace {

// Returns the extremes, values one step in from them, halves of the range and small numbers around
// zero, then the roots added below.
template <typename T>
std::vector<T> edgeValues() {
    using L = std::numeric_limits<T>;
    std::vector<T> values = {L::min(),
                             static_cast<T>(L::min() + 1),
                             static_cast<T>(L::min() / 2),
                             static_cast<T>(-3),
                             static_cast<T>(-2),
                             static_cast<T>(-1),
                             0,
                             1,
                             2,
                             3,
                             static_cast<T>(L::max() / 2),
                             static_cast<T>(L::max() - 1),
                             L::max()};
    // Values near the square root of the range, where products cross the edge.
    for (T root = 1; root < L::max() / root; root = static_cast<T>(root * 2 + 1)) {
        values.push_back(root);
        // Negatives pair with positives so products of either sign reach the edge.
        values.push_back(static_cast<T>(-root));
    }
    return values;
}

template <typename T, typename Predicate>
void checkMultiplyAgainstBuiltin(Predicate canMultiply) {
    const std::vector<T> values = edgeValues<T>();
    for (T a : values)
        for (T b : values) {
            T product;
            // The builtin is the reference: canMultiply must be true exactly when the builtin
            // reports no overflow.
            EXPECT_EQ(canMultiply(a, b), !__builtin_mul_overflow(a, b, &product))
                << a << " * " << b;
        }
    // A fixed seed gives the same pairs on every run, so a failure reproduces.
    std::mt19937_64 random(20261214);
    for (int i = 0; i < 200000; ++i) {
        // Shifting right by 0 to 63 spreads magnitudes over every bit width before the cast
        // truncates to T, so both small and large operands appear.
        const T a = static_cast<T>(random() >> (random() % 64));
        const T b = static_cast<T>(random() >> (random() % 64));
        T product;
        // ASSERT stops at the first disagreement instead of reporting up to 200000 of them.
        ASSERT_EQ(canMultiply(a, b), !__builtin_mul_overflow(a, b, &product)) << a << " * " << b;
    }
}

TEST(SafeIntPredicates, AgreeWithCompilerOverflowBuiltins) {
    checkMultiplyAgainstBuiltin<int16_t>(SafeInt::canMultiply16);
    checkMultiplyAgainstBuiltin<int32_t>(SafeInt::canMultiply32);
    checkMultiplyAgainstBuiltin<int64_t>(SafeInt::canMultiply64);

    const std::vector<int64_t> values = edgeValues<int64_t>();
    for (int64_t a : values)
        for (int64_t b : values) {
            int64_t result;
            // Add and subtract are checked only at 64 bits and only over the edge pairs.
            EXPECT_EQ(SafeInt::canAdd64(a, b), !__builtin_add_overflow(a, b, &result))
                << a << "+" << b;
            EXPECT_EQ(SafeInt::canSubtract64(a, b), !__builtin_sub_overflow(a, b, &result))
                << a << "-" << b;
        }
}

TEST(SafeIntPredicates, EdgeCases) {
    constexpr int64_t Min = std::numeric_limits<int64_t>::min();
    constexpr int64_t Max = std::numeric_limits<int64_t>::max();
    // -1 times the minimum overflows because the minimum's magnitude is one more than the maximum,
    // while -1 times the maximum fits; 0 - Min fails for the same reason.
    EXPECT_FALSE(SafeInt::canMultiply64(-1, Min));
    EXPECT_TRUE(SafeInt::canMultiply64(-1, Max));
    EXPECT_FALSE(SafeInt::canMultiply16(-1, -32768));
    EXPECT_FALSE(SafeInt::canAdd64(Min, -1));
    EXPECT_FALSE(SafeInt::canSubtract64(0, Min));
}

// One parse: the function, the text, the value and where the cursor stops.
struct WholeCase {
    const char* name;
    // Advances cursor over the digits it takes and stops no later than end.
    int64_t (*parse)(const char*& cursor, const char* end);
    std::string text;
    int64_t value;
    size_t stop;  // index of the cursor afterwards
};

// Adapts a parser of any integer return type to the int64_t signature, so parsers of every width
// share one table.
template <auto F>
int64_t widen(const char*& cursor, const char* end) {
    return static_cast<int64_t>(F(cursor, end));
}

TEST(SafeIntDigits, WholeNumberRuns) {
    const std::string zeros22(22, '0');
    // For example, "32768" through parseDecimal16 gives 3276 and stops before the 8, at index 4,
    // while the negative parser reaches -32768. In hex16, "8000" stops at 0x800 = 2048. Twenty-two
    // leading zeros do not count against the digit limit, an empty or non-digit start gives 0 with
    // the cursor unmoved, and "decU32 neg one" is -1 wrapped to 4294967295.
    const WholeCase cases[] = {
        {"dec16 max", widen<SafeInt::parseDecimal16>, "32767", 32767, 5},
        {"dec16 over", widen<SafeInt::parseDecimal16>, "32768", 3276, 4},
        {"dec16 neg min", widen<SafeInt::parseDecimalNegative16>, "32768", -32768, 5},
        {"dec16 neg over", widen<SafeInt::parseDecimalNegative16>, "32769", -3276, 4},
        {"dec16 sixth digit", widen<SafeInt::parseDecimal16>, "327670", 32767, 5},
        {"hex16 max", widen<SafeInt::parseHex16>, "7fFf", 32767, 4},
        {"hex16 over", widen<SafeInt::parseHex16>, "8000", 2048, 3},
        {"hex16 neg min", widen<SafeInt::parseHexNegative16>, "8000", -32768, 4},
        {"hexU32 max", widen<SafeInt::parseHexU32>, "FFFFFFFF", 4294967295LL, 8},
        {"hexU32 ninth", widen<SafeInt::parseHexU32>, "FFFFFFFF0", 4294967295LL, 8},
        {"decU32 max", widen<SafeInt::parseDecimalU32>, "4294967295", 4294967295LL, 10},
        {"decU32 over", widen<SafeInt::parseDecimalU32>, "4294967296", 429496729, 9},
        {"decU32 neg one", widen<SafeInt::parseDecimalNegativeU32>, "1", 4294967295LL, 1},
        {"dec32 max", widen<SafeInt::parseDecimal32>, "2147483647", 2147483647, 10},
        {"dec32 over", widen<SafeInt::parseDecimal32>, "2147483648", 214748364, 9},
        {"dec32 neg min", widen<SafeInt::parseDecimalNegative32>, "2147483648", -2147483648LL, 10},
        {"hex32 neg min", widen<SafeInt::parseHexNegative32>, "80000000", -2147483648LL, 8},
        {"hex32 over", widen<SafeInt::parseHex32>, "80000000", 0x8000000, 7},
        {"dec64 max", widen<SafeInt::parseDecimal64>, "9223372036854775807",
         std::numeric_limits<int64_t>::max(), 19},
        {"dec64 over", widen<SafeInt::parseDecimal64>, "9223372036854775808", 922337203685477580,
         18},
        {"dec64 neg min", widen<SafeInt::parseDecimalNegative64>, "9223372036854775808",
         std::numeric_limits<int64_t>::min(), 19},
        {"hex64 neg min", widen<SafeInt::parseHexNegative64>, "8000000000000000",
         std::numeric_limits<int64_t>::min(), 16},
        {"hex64 max", widen<SafeInt::parseHex64>, "7FFFFFFFFFFFFFFF",
         std::numeric_limits<int64_t>::max(), 16},
        {"zeros 16", widen<SafeInt::parseDecimal16>, zeros22 + "42", 42, 24},
        {"zeros 32", widen<SafeInt::parseDecimal32>, zeros22 + "42", 42, 24},
        {"zeros U32", widen<SafeInt::parseDecimalU32>, zeros22 + "42", 42, 24},
        {"zeros 64", widen<SafeInt::parseDecimal64>, zeros22 + "42", 42, 24},
        {"zeros hex64", widen<SafeInt::parseHex64>, zeros22 + "42", 0x42, 24},
        {"one zero", widen<SafeInt::parseDecimal32>, "0", 0, 1},
        {"three zeros", widen<SafeInt::parseDecimal32>, "000", 0, 3},
        {"stray letter", widen<SafeInt::parseDecimal32>, "12a", 12, 2},
        {"empty", widen<SafeInt::parseDecimal64>, "", 0, 0},
        {"non-digit first", widen<SafeInt::parseDecimal64>, "x1", 0, 0},
        {"hex is not decimal", widen<SafeInt::parseDecimal64>, "f", 0, 0},
    };
    for (const WholeCase& c : cases) {
        const char* cursor = c.text.data();
        // The end pointer is one past the last character, so the parser is bounded by length
        // rather than by a terminator.
        const int64_t value = c.parse(cursor, c.text.data() + c.text.size());
        EXPECT_EQ(value, c.value) << c.name;
        EXPECT_EQ(static_cast<size_t>(cursor - c.text.data()), c.stop) << c.name;
    }
}

// The parser never reads past its end: parse a prefix of a longer text.
TEST(SafeIntDigits, StopsAtTheEndPointer) {
    // Digits continue past the end given, so reading beyond it would give more than 1234.
    const char* text = "123456789";
    const char* cursor = text;
    EXPECT_EQ(SafeInt::parseDecimal32(cursor, text + 4), 1234);
    EXPECT_EQ(cursor, text + 4);
}

struct FractionCase {
    const char* name;
    int64_t (*parse)(const char*& cursor, const char* end, uint32_t& zeros);
    std::string text;
    int64_t value;
    // Count of trailing zeros dropped from the value.
    uint32_t zeros;
    size_t stop;
};

template <auto F>
int64_t widenFraction(const char*& cursor, const char* end, uint32_t& zeros) {
    return static_cast<int64_t>(F(cursor, end, zeros));
}

TEST(SafeIntDigits, FractionRuns) {
    // Trailing zeros are removed from the value and counted. "500" gives 5 and 2, "050" gives 5
    // and 1, and "000" gives 0 and 3. Thirty zeros after a 1 give 1 and 30 without overflow.
    // Twenty digits ending in 0 fit because the 0 is only counted, while ending in 1 stops after
    // 19 digits with no zeros. "40001" overflows int16 at its last digit, so 4000 reduces to 4
    // with 3 zeros and the cursor stops at 4.
    const FractionCase cases[] = {
        {"500", widenFraction<SafeInt::parseFractionDecimal64>, "500", 5, 2, 3},
        {"050", widenFraction<SafeInt::parseFractionDecimal64>, "050", 5, 1, 3},
        {"000", widenFraction<SafeInt::parseFractionDecimal64>, "000", 0, 3, 3},
        {"1e30", widenFraction<SafeInt::parseFractionDecimal64>, "1" + std::string(30, '0'), 1, 30,
         31},
        {"20 digits", widenFraction<SafeInt::parseFractionDecimal64>, "12345678901234567890",
         1234567890123456789LL, 1, 20},
        {"20th digit 1", widenFraction<SafeInt::parseFractionDecimal64>, "12345678901234567891",
         1234567890123456789LL, 0, 19},
        {"40001", widenFraction<SafeInt::parseFractionDecimal16>, "40001", 4, 3, 4},
        {"negative", widenFraction<SafeInt::parseFractionDecimalNegative32>, "1200", -12, 2, 4},
        {"inner zeros", widenFraction<SafeInt::parseFractionDecimal32>, "10203", 10203, 0, 5},
        {"hex", widenFraction<SafeInt::parseFractionHex32>, "a0b0", 0xa0b, 1, 4},
        {"empty", widenFraction<SafeInt::parseFractionDecimal64>, "", 0, 0, 0},
        {"letter", widenFraction<SafeInt::parseFractionDecimal64>, "x", 0, 0, 0},
        {"stray", widenFraction<SafeInt::parseFractionDecimal64>, "25x", 25, 0, 2},
    };
    for (const FractionCase& c : cases) {
        const char* cursor = c.text.data();
        // 99 is a sentinel: the cases expecting 0 show that the parser stores zeros even when it
        // reads nothing.
        uint32_t zeros = 99;
        const int64_t value = c.parse(cursor, c.text.data() + c.text.size(), zeros);
        EXPECT_EQ(value, c.value) << c.name;
        EXPECT_EQ(zeros, c.zeros) << c.name;
        EXPECT_EQ(static_cast<size_t>(cursor - c.text.data()), c.stop) << c.name;
    }
}

// Every decimal text of up to 5 digits parses to strtol's value or stops on
// the digit that would overflow int16.
TEST(SafeIntDigits, Decimal16AgreesWithStrtolOverItsRange) {
    char text[8];
    for (long n = 0; n < 100000; ++n) {
        // snprintf returns the text's length; eight bytes hold five digits and the terminator.
        const int length = snprintf(text, sizeof text, "%ld", n);
        const char* cursor = text;
        const int16_t value = SafeInt::parseDecimal16(cursor, text + length);
        if (n <= 32767) {
            ASSERT_EQ(value, n);
            ASSERT_EQ(cursor, text + length);
        } else {
            // For any five-digit n above 32767, n / 10 fits, so only the last digit is dropped;
            // for 40000 the parser returns 4000 and stops one before the end.
            ASSERT_EQ(value, n / 10) << n;
            ASSERT_EQ(cursor, text + length - 1);
        }
        cursor = text;
        const int16_t negative = SafeInt::parseDecimalNegative16(cursor, text + length);
        // The negative parser reaches -32768, one further than the positive range; its cursor is
        // not checked here.
        if (n <= 32768) {
            ASSERT_EQ(negative, -n);
        } else {
            ASSERT_EQ(negative, -(n / 10)) << n;
        }
    }
}

}  // namespace
