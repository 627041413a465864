// The exact-result cases of the General Decimal Arithmetic test files for
// add, subtract and multiply, read where the Python installation keeps them
// (its test-suite package); never copied into this repository.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"
#include "Types/ArbitraryDecimal.h"
#include "Types/MathException.h"

namespace {

// Looks under /usr/lib, then /usr/local/lib, for python3* folders holding
// test/decimaltestdata/add.decTest. It returns the greatest match by path comparison, or an empty
// path if neither root has one. The error_code overload makes a missing root iterate nothing
// instead of throwing.
std::filesystem::path findCaseFolder() {
    std::error_code error;
    for (const char* root : {"/usr/lib", "/usr/local/lib"}) {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
            const std::string name = entry.path().filename().string();
            const auto folder = entry.path() / "test" / "decimaltestdata";
            // rfind at position 0 is a prefix test: it only finds "python3" at the start of the
            // name.
            if (name.rfind("python3", 0) == 0 && std::filesystem::exists(folder / "add.decTest"))
                found.push_back(folder);
        }
        if (!found.empty())
            return *std::max_element(found.begin(), found.end());
    }
    return {};
}

// Strips one pair of matching quotes, single or double, so 'abc' becomes abc. A lone quote or
// mismatched ends stay as they are.
std::string unquoted(std::string token) {
    if (token.size() >= 2 && (token.front() == '\'' || token.front() == '"') &&
        token.back() == token.front())
        token = token.substr(1, token.size() - 2);
    return token;
}

// Rejects "#" and any token containing inf or nan in any letter case, so Infinity, -Inf, NaN and
// sNaN cases are all skipped.
bool isFinite(const std::string& token) {
    std::string lower(token);
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    return token != "#" && lower.find("inf") == std::string::npos &&
           lower.find("nan") == std::string::npos;
}

// A result flagged only Rounded (zeros dropped) or Subnormal is still exact.
bool exactConditions(const std::vector<std::string>& conditions) {
    // An empty list counts as exact. Any other condition, such as Inexact, drops the case.
    for (const std::string& condition : conditions) {
        std::string lower(condition);
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        if (lower != "rounded" && lower != "subnormal")
            return false;
    }
    return true;
}

// A value the parser refuses makes the case skipped, not failed.
bool parsedDecimal(const std::string& text, ArbitraryDecimal& value) {
    try {
        value.parse(text.data(), text.size());
        return true;
    } catch (const MathException&) {
        return false;  // beyond the digit limit
    }
}

// Digits an exact sum or product may need, to leave out what is beyond the
// digit limit by design.
int64_t neededDigits(const std::string& op, const ArbitraryDecimal& a, const ArbitraryDecimal& b) {
    if (op == "multiply") {
        // Both scales are widened to 64 bits so their sum cannot wrap before the comparison.
        if (static_cast<uint64_t>(a.getScale()) + b.getScale() > UINT32_MAX)
            return INT64_MAX;  // more fraction digits than a scale can count
        return static_cast<int64_t>(a.getDigitCount()) + b.getDigitCount();
    }
    // Both operands are aligned to the larger scale, and 1 more digit is allowed for a carry. For
    // example, digit counts 3 and 1 at scales 1 and 3 give common 3 and widths 3+3-1 = 5 and 1+3-3
    // = 1, so the bound is 5 + 1 = 6.
    const int64_t common = std::max(a.getScale(), b.getScale());
    return std::max<int64_t>(a.getDigitCount() + common - a.getScale(),
                             b.getDigitCount() + common - b.getScale()) +
           1;
}

// Runs every exact case of one file; returns how many ran.
int runFile(const std::filesystem::path& file, const std::string& op) {
    std::ifstream in(file);
    std::string line;
    int ran = 0;
    while (std::getline(in, line)) {
        // In these files, everything after -- is a comment.
        const size_t comment = line.find("--");
        if (comment != std::string::npos)
            line.resize(comment);
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;)
            tokens.push_back(word);
        // A case line reads id, operation, two operands, "->", result, then any conditions.
        // Directives and other operations have fewer tokens or a different second token.
        if (tokens.size() < 6 || tokens[1] != op || tokens[4] != "->")
            continue;
        const std::string left = unquoted(tokens[2]), right = unquoted(tokens[3]);
        const std::string expectedText = unquoted(tokens[5]);
        if (!isFinite(left) || !isFinite(right) || !isFinite(expectedText) ||
            !exactConditions({tokens.begin() + 6, tokens.end()}))
            continue;
        ArbitraryDecimal value, other, expected;
        if (!parsedDecimal(left, value) || !parsedDecimal(right, other) || !parsedDecimal(expectedText, expected) ||
            neededDigits(op, value, other) > ArbitraryDecimal::DigitLimit)
            continue;
        // The trace puts the file and the case id on every failure below.
        SCOPED_TRACE(file.filename().string() + ": " + tokens[0]);
        auto caught = catchSqlError([&] {
            if (op == "add")
                value.add(other);
            else if (op == "subtract")
                value.subtract(other);
            else
                value.multiply(other);
        });
        if (caught) {
            ADD_FAILURE() << caught->text();
            continue;
        }
        // A compare result of 0 is the pass condition against the expected result.
        EXPECT_EQ(value.compare(expected), 0)
            << left << " " << op << " " << right << " gave " << value.toString().getString()
            << ", expected " << expectedText;
        // Only cases that reached the comparison are counted; those that threw were reported above
        // and are left out.
        ++ran;
    }
    return ran;
}

}  // namespace

TEST(DecimalArithmeticCases, AddSubtractMultiplyExactResults) {
    const std::filesystem::path folder = findCaseFolder();
    // Without the files the test is skipped, not failed.
    if (folder.empty())
        GTEST_SKIP() << "decimaltestdata not found: install the Python test-suite package "
                        "(libpython3.11-testsuite)";
    // The files hold several hundred exact cases each; far fewer means they
    // were not read.
    const int added = runFile(folder / "add.decTest", "add");
    const int subtracted = runFile(folder / "subtract.decTest", "subtract");
    const int multiplied = runFile(folder / "multiply.decTest", "multiply");
    RecordProperty("cases", std::to_string(added) + " add, " + std::to_string(subtracted) +
                                " subtract, " + std::to_string(multiplied) + " multiply");
    // These lower bounds catch a file that was found but read only in part or matched no cases.
    EXPECT_GT(added, 400);
    EXPECT_GT(subtracted, 200);
    EXPECT_GT(multiplied, 150);
}
