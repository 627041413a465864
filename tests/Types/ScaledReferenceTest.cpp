// 64-bit scaled numbers against Python's decimal module: parsing, and the
// arithmetic with its fall-back to exact decimals when a step overflows.

#include <gtest/gtest.h>

#include <functional>

#include "NumberTables.h"
#include "Types/MathException.h"
#include "Types/ScaledNumber.h"

using NumberTables::Case;
using Scaled = ScaledNumber<int64_t>;

namespace {

// std::stoll throws on text that is not an integer or that is outside the long long range, so a
// damaged table row fails loudly.
int64_t integerOf(const std::string& text) {
    return std::stoll(text);
}

// Table operands are stored as a mantissa followed by its scale, so a scaled operand takes two
// slots. The second operand of a binary operation therefore starts at index 2.
Scaled numberOf(const Case& c, size_t at) {
    return Scaled(integerOf(c.operands[at]), static_cast<uint32_t>(std::stoul(c.operands[at + 1])));
}

// The result's value as exact-decimal text, whichever form it took.
std::string referenceTextOf(const ScaledResult& result) {
    if (result.exact)
        return result.decimal.toString().getString();
    // A scaled result is turned into an exact decimal with the same mantissa and scale, so both
    // forms are compared through the same text.
    return ArbitraryDecimal(result.mantissa, static_cast<int32_t>(result.scale))
        .toString()
        .getString();
}

// Runs every table row for op. Each row's decimal text must match outcome[0], and outcome[1]
// states which path the result must take: "scaled" or "exact". Any other kind checks the value
// only.
void checkScaledTable(const std::string& op, const std::function<ScaledResult(const Case&)>& operation) {
    const std::vector<Case> cases = NumberTables::load("scaled_cases.txt", op);
    // An ASSERT inside this helper returns only from the helper, so a short table for one op does
    // not stop the checks for the other ops.
    ASSERT_GT(cases.size(), 100u) << "reference table missing or short for " << op;
    int exact = 0;
    for (const Case& entry : cases) {
        SCOPED_TRACE("scaled_cases.txt line " + std::to_string(entry.line));
        const ScaledResult result = operation(entry);
        EXPECT_EQ(referenceTextOf(result), entry.outcome[0]);
        const std::string& kind = entry.outcome[1];
        if (kind == "scaled") {
            EXPECT_FALSE(result.exact);
        } else if (kind == "exact") {
            EXPECT_TRUE(result.exact);
        }
        if (!result.exact) {
            // Scaled results are in normal form.
            EXPECT_TRUE(result.scale == 0 || result.mantissa % 10 != 0);
        }
        // Exact results are counted so the table can be required to cover both paths, at least one
        // exact and at least one scaled.
        exact += result.exact;
    }
    // The table holds both paths.
    EXPECT_GT(exact, 0) << op;
    EXPECT_LT(exact, static_cast<int>(cases.size())) << op;
}

}  // namespace

TEST(ScaledReference, AddSubtractMultiply) {
    checkScaledTable("add", [](const Case& c) { return numberOf(c, 0).add(numberOf(c, 2)); });
    checkScaledTable("sub", [](const Case& c) { return numberOf(c, 0).subtract(numberOf(c, 2)); });
    checkScaledTable("mul", [](const Case& c) { return numberOf(c, 0).multiply(numberOf(c, 2)); });
    // In the integer variants, operand 2 is read as a plain int64 rather than as a mantissa/scale
    // pair.
    checkScaledTable("addi", [](const Case& c) { return numberOf(c, 0).add(integerOf(c.operands[2])); });
    checkScaledTable("subi",
               [](const Case& c) { return numberOf(c, 0).subtract(integerOf(c.operands[2])); });
    checkScaledTable("muli",
               [](const Case& c) { return numberOf(c, 0).multiply(integerOf(c.operands[2])); });
}

TEST(ScaledReference, DivideAndModulo) {
    checkScaledTable("div", [](const Case& c) { return numberOf(c, 0).divide(numberOf(c, 2)); });
    checkScaledTable("mod", [](const Case& c) { return numberOf(c, 0).modulo(numberOf(c, 2)); });
    checkScaledTable("divi",
               [](const Case& c) { return numberOf(c, 0).divide(integerOf(c.operands[2])); });
    checkScaledTable("modi",
               [](const Case& c) { return numberOf(c, 0).modulo(integerOf(c.operands[2])); });
}

TEST(ScaledReference, Power) {
    // The exponent in operand 2 is passed as an unsigned 32-bit count.
    checkScaledTable("pow", [](const Case& c) {
        return numberOf(c, 0).power(static_cast<uint32_t>(std::stoul(c.operands[2])));
    });
}

// "sparse" rows hold one text operand. The outcome is either "MathException" or the expected
// mantissa, scale and trailing-zero count.
TEST(ScaledReference, ParseText) {
    const std::vector<Case> cases = NumberTables::load("scaled_cases.txt", "sparse");
    ASSERT_GT(cases.size(), 100u);
    for (const Case& entry : cases) {
        const std::string& text = entry.operands[0];
        SCOPED_TRACE("scaled_cases.txt line " + std::to_string(entry.line) + ": " + text);
        // Starts at -1 so that a constructor that leaves the count unset cannot match a row's
        // expected count.
        int32_t trailingZeros = -1;
        if (entry.outcome[0] == "MathException") {
            EXPECT_THROW(Scaled(text.data(), text.size(), trailingZeros), MathException);
            continue;
        }
        const Scaled number(text.data(), text.size(), trailingZeros);
        EXPECT_EQ(number.getMantissa(), integerOf(entry.outcome[0]));
        EXPECT_EQ(number.getScale(), std::stoul(entry.outcome[1]));
        EXPECT_EQ(trailingZeros, std::stoi(entry.outcome[2]));
    }
}
