// Exact decimals against Python's decimal module: every result of the
// generated table (signs, zero, carries, scale changes, 1 to 25000 digits).

#include <gtest/gtest.h>

#include <functional>

#include "NumberTables.h"
#include "Types/ArbitraryDecimal.h"
#include "Types/MathException.h"

using NumberTables::Case;
using NumberTables::decimalOf;
using NumberTables::shortened;

namespace {

// Runs the operation on each case of the op and checks text and digit count,
// or SQL error -5 where the table says "!".
void checkTable(const std::string& op,
                const std::function<void(ArbitraryDecimal&, const Case&)>& operation) {
    const std::vector<Case> cases = NumberTables::load("decimal_cases.txt", op);
    // The size check stops a missing or short table from passing with few or no cases.
    ASSERT_GT(cases.size(), 100u) << "reference table missing or short for " << op;
    for (const Case& entry : cases) {
        SCOPED_TRACE("decimal_cases.txt line " + std::to_string(entry.line));
        // operands[0] is the starting value that operation changes in place. The lambdas read
        // operands[1] when the operation needs a second operand.
        ArbitraryDecimal value = decimalOf(entry.operands[0]);
        if (entry.outcome[0] == "!") {
            EXPECT_EQ(NumberTables::sqlCodeOf([&] { operation(value, entry); }), -5);
            continue;
        }
        operation(value, entry);
        NumberTables::expectText(value.toString().getString(), entry.outcome[0]);
        // outcome[1] is the digit count the result must report, checked as well as the printed
        // text.
        EXPECT_EQ(value.getDigitCount(), std::stoi(entry.outcome[1]));
    }
}

}  // namespace

TEST(DecimalReference, AddSubtractMultiplyAreExact) {
    checkTable("add", [](ArbitraryDecimal& v, const Case& c) { v.add(decimalOf(c.operands[1])); });
    checkTable("sub",
               [](ArbitraryDecimal& v, const Case& c) { v.subtract(decimalOf(c.operands[1])); });
    checkTable("mul",
               [](ArbitraryDecimal& v, const Case& c) { v.multiply(decimalOf(c.operands[1])); });
}

TEST(DecimalReference, DivideRoundsHalfAwayFromZeroAtTheQuotientScale) {
    checkTable("div",
               [](ArbitraryDecimal& v, const Case& c) { v.divide(decimalOf(c.operands[1])); });
}

TEST(DecimalReference, ModuloTruncates) {
    checkTable("mod",
               [](ArbitraryDecimal& v, const Case& c) { v.modulo(decimalOf(c.operands[1])); });
}

TEST(DecimalReference, RoundRescaleFloorCeiling) {
    // round takes a signed operand through stoll, while rescale's operand goes through stoul to an
    // unsigned scale. floor and ceiling take no operand.
    checkTable("round",
               [](ArbitraryDecimal& v, const Case& c) { v.round(std::stoll(c.operands[1])); });
    checkTable("rescale", [](ArbitraryDecimal& v, const Case& c) {
        v.rescale(static_cast<uint32_t>(std::stoul(c.operands[1])));
    });
    checkTable("floor", [](ArbitraryDecimal& v, const Case&) { v.floor(); });
    checkTable("ceiling", [](ArbitraryDecimal& v, const Case&) { v.ceiling(); });
}

TEST(DecimalReference, CompareGivesTheSignOfTheDifference) {
    const std::vector<Case> cases = NumberTables::load("decimal_cases.txt", "cmp");
    ASSERT_GT(cases.size(), 100u);
    for (const Case& entry : cases) {
        SCOPED_TRACE("decimal_cases.txt line " + std::to_string(entry.line));
        const ArbitraryDecimal left = decimalOf(entry.operands[0]);
        const ArbitraryDecimal right = decimalOf(entry.operands[1]);
        const int expected = std::stoi(entry.outcome[0]);
        // Both orders are checked, so compare must be antisymmetric: if left against right gives
        // 1, right against left must give -1.
        EXPECT_EQ(left.compare(right), expected);
        EXPECT_EQ(right.compare(left), -expected);
    }
}

TEST(DecimalReference, ParseEveryWrittenFormAndPrint) {
    const std::vector<Case> cases = NumberTables::load("decimal_cases.txt", "parse");
    ASSERT_GT(cases.size(), 100u);
    for (const Case& entry : cases) {
        // Operands can run to thousands of digits, so the trace carries a shortened copy of the
        // text.
        SCOPED_TRACE("decimal_cases.txt line " + std::to_string(entry.line) + ": " +
                     shortened(entry.operands[0]));
        // Parsing reports failure by throwing MathException itself, while arithmetic failures are
        // checked as SQL code -5 through sqlCodeOf.
        if (entry.outcome[0] == "MathException") {
            EXPECT_THROW(decimalOf(entry.operands[0]), MathException);
            continue;
        }
        const ArbitraryDecimal value = decimalOf(entry.operands[0]);
        NumberTables::expectText(value.toString().getString(), entry.outcome[0]);
        EXPECT_EQ(value.getDigitCount(), std::stoi(entry.outcome[1]));
    }
}
