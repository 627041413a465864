// Ordering of values: the rules for like and unlike types, and the order
// laws over a random sample of mixed number kinds and texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ValueTestValues.h"

namespace {

using ValueTestValues::make;
using ValueTestValues::outcome;

// Collapses any compare result to -1, 0 or 1, so expectations do not depend on the magnitude
// compare returns. For example, 7 gives 1 and -3 gives -1.
int sign(int c) {
    return (c > 0) - (c < 0);
}

// Each case builds two values from "kind:text" specs and expects the sign of left.compare(right),
// or the error text outcome yields. Some results are not what one might assume: null against null
// gives -1, "ab" equals "ab   " because trailing spaces are padding, and 15 at scale 1 equals 150
// at scale 2. A trailing tab is not padding, so "ab\t" sorts below "ab". A double nan compares
// equal to 1, and text against a number compares numerically or raises a conversion error.
TEST(ValueCompare, Rules) {
    const struct {
        const char* left;
        const char* right;
        const char* result;  // the sign, or the error
    } cases[] = {
        {"null", "null", "-1"},
        {"null", "integer:5", "-1"},
        {"integer:5", "null", "1"},
        {"smallint:7", "smallint:9", "-1"},
        {"integer:15@1", "bigint:150@2", "0"},
        {"double:1.5", "string:1.5", "0"},
        {"integer:3", "string:abc", "!-8 unable to convert string \"abc\" into type \"integer\""},
        {"string:ab", "string:ab   ", "0"},
        {"string:ab", "string:abc", "-1"},
        {"string:abc", "string:ab", "1"},
        {"string:ab\t", "string:ab", "-1"},
        {"string:\xc3\xa9", "string:e", "1"},
        {"bytes:0102", "bytes:01", "1"},
        {"bytes:80", "bytes:01", "1"},
        {"blobobject:\x80", "blobobject:\x01", "1"},
        {"clobobject:\xc3\xa9", "clobobject:e", "1"},
        {"double:nan", "double:1", "0"},
        {"numeric:1.5", "integer:15@1", "0"},
        {"numeric:100000000000000000000", "bigint:9223372036854775807", "1"},
        {"bigint:9223372036854775807", "integer:1@1", "1"},
        {"scaled:10@1", "integer:1", "0"},
        {"boolean:1", "boolean:0", "1"},
        {"date:86400", "date:86401", "-1"},
        {"date:864000@1", "timestamp:86400", "0"},
        {"string:12", "integer:12", "0"},
        {"string:12", "integer:13", "-1"},
        {"array:2", "array:3", "-1"},
    };
    for (const auto& c : cases) {
        Value a;
        Value b;
        make(a, c.left);
        make(b, c.right);
        // outcome turns a thrown error into its text, so error rows compare as plain strings
        // alongside signs.
        std::string got = outcome([&] { return std::to_string(sign(a.compare(b))); });
        EXPECT_EQ(got, c.result) << c.left << " vs " << c.right;
    }
    // Each brace pair is a value and a scale, so 1 at scale 0 equals 10 at scale 1. The later rows
    // put scales of 18 and 30 against 64-bit extremes, where the signs must still hold.
    EXPECT_EQ(Value::compareScaledInt({1, 0}, {10, 1}), 0);
    EXPECT_EQ(Value::compareScaledInt({INT64_MAX, 0}, {1, 18}), 1);
    EXPECT_EQ(Value::compareScaledInt({-5, 0}, {1, 30}), -1);
    EXPECT_EQ(Value::compareScaledInt({0, 0}, {0, 30}), 0);
    EXPECT_EQ(Value::compareScaledInt({1, 30}, {INT64_MIN, 0}), 1);
}

// Comparable values of many kinds, all of them multiples of 1/8 so that the
// double and exact paths agree: antisymmetric and transitive.
TEST(ValueCompare, OrderLawsOverMixedKinds) {
    // The fixed seed gives the same sample on every run, so a failure can be reproduced.
    std::mt19937_64 random(8);
    std::vector<std::string> sample;
    // Texts are left out: among themselves they compare as texts.
    const char* kinds[] = {"smallint", "integer", "bigint", "scaled", "numeric", "double"};
    for (int i = 0; i < 90; ++i) {
        // Eighths run from -2000 to 2000, which puts values between -250 and 250 in steps of
        // 0.125.
        int64_t eighths = static_cast<int64_t>(random() % 4001) - 2000;
        // Every ninth value is 0, 8, 16, 24 or 32 eighths, the whole numbers 0 to 4. This makes
        // exact ties between different kinds likely.
        if (i % 9 == 0)
            eighths = static_cast<int64_t>(random() % 5) * 8;  // small whole numbers repeat
        // Multiplying by 125 turns eighths into thousandths. For example, 3 eighths becomes 375,
        // which is 0.375 at scale 3.
        int64_t m = eighths * 125;                             // eighths at scale 3
        std::string kind = kinds[random() % 6];
        // Builds a decimal text with a three-digit fraction: adding 1000 and dropping the leading
        // digit zero-pads it. For m = 1375 this gives "1" + "." + "375".
        std::string text =
            std::to_string(m / 1000) + "." + std::to_string(std::abs(m % 1000) + 1000).substr(1);
        // For -1 < x < 0 the integer part is 0 and carries no minus sign, so one is prepended. For
        // m = -375 the text becomes "-0.375".
        if (m < 0 && m > -1000)
            text = "-" + text;
        if (kind == "smallint" || kind == "integer") {
            // A fractional smallint beyond 32767 thousandths, such as m = 40125, is stored as
            // bigint instead.
            if (m % 1000 != 0 && kind == "smallint" && std::abs(m) > 32767)
                kind = "bigint";
            sample.push_back(kind + ":" + std::to_string(m) + "@3");
        } else if (kind == "bigint" || kind == "scaled") {
            // Bigint and scaled values carry the same number one place further: m × 10 at scale 4.
            sample.push_back(kind + ":" + std::to_string(m * 10) + "@4");
        } else {
            sample.push_back(kind + ":" + text);
        }
    }
    std::vector<Value> values(sample.size());
    for (size_t i = 0; i < sample.size(); ++i)
        make(values[i], sample[i]);
    // The sign matrix is computed once, so both law checks below read the same results.
    std::vector<std::vector<int>> order(sample.size(), std::vector<int>(sample.size()));
    for (size_t i = 0; i < sample.size(); ++i)
        for (size_t j = 0; j < sample.size(); ++j)
            order[i][j] = sign(values[i].compare(values[j]));
    for (size_t i = 0; i < sample.size(); ++i)
        for (size_t j = 0; j < sample.size(); ++j) {
            // Antisymmetry requires i against j to be the exact negation of j against i. Pairs
            // with i equal to j must therefore give 0.
            ASSERT_EQ(order[i][j], -order[j][i]) << sample[i] << " vs " << sample[j];
            for (size_t k = 0; k < sample.size(); ++k) {
                // Transitivity of "not greater": if i ≤ j and j ≤ k, then i ≤ k. All 90³ triples
                // are checked, and ASSERT stops at the first failure.
                if (order[i][j] <= 0 && order[j][k] <= 0) {
                    ASSERT_LE(order[i][k], 0) << sample[i] << " " << sample[j] << " " << sample[k];
                }
            }
        }
}

}  // namespace
