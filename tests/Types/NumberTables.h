#pragma once
// Reading the reference tables written by make_number_tables.py: one case a
// line, "<op> <operand>... = <outcome>...".

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"
#include "Types/ArbitraryDecimal.h"

namespace NumberTables {

struct Case {
    int line = 0;                       // line in the table, for failure reports
    std::vector<std::string> operands;  // texts before "="
    std::vector<std::string> outcome;   // texts after "="
};

inline std::vector<Case> load(const char* table, const std::string& op) {
    std::vector<Case> cases;
    std::ifstream in(std::string(KELVO_NUMBER_TABLES) + "/" + table);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word != op)
            continue;
        Case entry;
        entry.line = number;
        bool after = false;
        while (words >> word) {
            if (word == "=")
                after = true;
            else
                (after ? entry.outcome : entry.operands).push_back(word);
        }
        cases.push_back(std::move(entry));
    }
    return cases;
}

// Long numbers are cut in failure reports.
inline std::string shortened(const std::string& text) {
    return text.size() <= 60 ? text
                             : text.substr(0, 25) + "...(" + std::to_string(text.size()) +
                                   " chars)..." + text.substr(text.size() - 25);
}

// Whole texts are compared; only the report is cut.
inline void expectText(const std::string& actual, const std::string& expected) {
    EXPECT_TRUE(actual == expected)
        << "actual " << shortened(actual) << ", expected " << shortened(expected);
}

inline ArbitraryDecimal decimalOf(const std::string& text) {
    ArbitraryDecimal value;
    value.parse(text.data(), text.size());
    return value;
}

// The SQL error code an action raises, 0 when it raises none.
template <typename Action>
int sqlCodeOf(Action action) {
    auto caught = catchSqlError(action);
    return caught ? caught->code : 0;
}

}  // namespace NumberTables
