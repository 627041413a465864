// Real SQL written elsewhere: every statement either parses or fails with an
// SQL error whose caret points into the quoted source line, and the share
// that parses does not fall.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/SQLError.h"
#include "SQL/SQLParse.h"

namespace {

std::vector<std::string> corpusStatements()
{
    const std::string here = __FILE__;
    std::ifstream in(here.substr(0, here.find_last_of('/')) + "/corpus/catalog_views.sql");
    std::vector<std::string> statements;
    std::string line, current;
    bool header = true;
    while (std::getline(in, line)) {
        if (line == "@@") {
            if (!header && !current.empty())
                statements.push_back(current);
            header = false;
            current.clear();
        } else if (!header) {
            current += line + "\n";
        }
    }
    if (!current.empty())
        statements.push_back(current);
    return statements;
}

// The report is "<kind> on line N\n<source line>\n<blanks>^ <message>".
void expectCaretInsideLine(const std::string& report)
{
    const size_t sourceStart = report.find('\n');
    ASSERT_NE(sourceStart, std::string::npos) << report;
    const size_t caretStart = report.find('\n', sourceStart + 1);
    ASSERT_NE(caretStart, std::string::npos) << report;
    const std::string source = report.substr(sourceStart + 1, caretStart - sourceStart - 1);
    const size_t caret = report.find('^', caretStart + 1);
    ASSERT_NE(caret, std::string::npos) << report;
    EXPECT_LE(caret - caretStart - 1, source.size()) << report;
}

} // namespace

TEST(ParserCorpus, CatalogViewsParseOrFailWithCaret)
{
    const std::vector<std::string> statements = corpusStatements();
    ASSERT_GT(statements.size(), 200u);
    size_t parsed = 0;
    for (const std::string& statement : statements) {
        SQLParse parse;
        try {
            parse.parseStatement(String(statement.c_str()));
            ++parsed;
        } catch (const SQLEngine::SQLError& error) {
            expectCaretInsideLine(error.getText());
        }
    }
    // 170 of 262 when this floor was set (113 views, 53 of them parse); the
    // rest use another dialect's casts (::type), types, operators, routine
    // signatures and SELECT without FROM.
    EXPECT_GE(parsed * 100, statements.size() * 64) << parsed << " of " << statements.size();
    RecordProperty("parsed", static_cast<int>(parsed));
}
