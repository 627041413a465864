// Arithmetic and comparison of exact numbers of every width against Python's
// decimal module (reference table written by make_value_tables.py).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Support/SqlErrorExpect.h"
#include "ValueTestValues.h"

namespace {

// Replays a reference table of exact arithmetic and comparisons, one case per line: the operation,
// two operands each given as a kind and a text, "=", and the expected result. makeOperand builds
// each operand in one of three stored forms, and check runs the operation on fresh values. Errors
// are expected as "!" and the SQL code alone, and results are compared as decimals rather than as
// text.
void makeOperand(Value& v, const std::string& kind, const std::string& text) {
    if (kind == "p") {
        v.setString(text.size(), text.data());
        ASSERT_TRUE(v.parseNumber(nullptr, false)) << text;
    } else if (kind == "n") {
        ArbitraryDecimal d;
        d.parse(text.data(), text.size());
        v.setNumeric(&d);
    } else {
        // Any other kind parses the text and stores it again as a scaled numeric, so the same
        // digits are tried in a third representation.
        v.setString(text.size(), text.data());
        ASSERT_TRUE(v.parseNumber(nullptr, false)) << text;
        TimeValue t = v.getScaledNumeric();
        v.setScaledNumeric(t.value, t.scale);
    }
}

void check(const std::string& op, const std::string& kindA, const std::string& textA,
           const std::string& kindB, const std::string& textB, const std::string& expected);

TEST(ValueArithReference, AgreesWithPythonDecimal) {
    std::ifstream in(std::string(KELVO_NUMBER_TABLES) + "/value_cases.txt");
    ASSERT_TRUE(in) << "reference table missing";
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string op, kindA, textA, kindB, textB, equals, expected;
        words >> op >> kindA >> textA >> kindB >> textB >> equals >> expected;
        if (op == "dtext")
            continue;
        SCOPED_TRACE(line);
        try {
            check(op, kindA, textA, kindB, textB, expected);
        } catch (...) {
            ADD_FAILURE() << "unexpected exception";
        }
        ++checked;
    }
    // A lower bound on the lines checked catches a truncated or misplaced table.
    EXPECT_GT(checked, 3500);
}

void check(const std::string& op, const std::string& kindA, const std::string& textA,
           const std::string& kindB, const std::string& textB, const std::string& expected) {
    {
        const char* names[] = {"add", "sub", "mul", "/", "mod"};
        Value a;
        Value b;
        makeOperand(a, kindA, textA);
        makeOperand(b, kindB, textB);
        if (op == "cmp") {
            int c = a.compare(b);
            int d = b.compare(a);
            // Both orders are compared and reduced to -1, 0 or 1, so the comparison must also be
            // antisymmetric.
            EXPECT_EQ((c > 0) - (c < 0), std::stoi(expected));
            EXPECT_EQ((d > 0) - (d < 0), -std::stoi(expected));
            return;
        }
        int operation = 0;
        // The position of op in names is the operation number that arithmetic takes.
        while (op != names[operation])
            ++operation;
        if (auto caught = catchSqlError([&] { a.arithmetic(b, operation); })) {
            EXPECT_EQ("!" + std::to_string(caught->code), expected) << caught->text();
        } else {
            ASSERT_NE(expected[0], '!');
            ArbitraryDecimal got;
            a.getDecimal(got, -1);
            ArbitraryDecimal want;
            want.parse(expected.data(), expected.size());
            EXPECT_EQ(got.compare(want), 0) << got.toString().getString();
        }
    }
}

}  // namespace
