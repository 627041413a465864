// Syntax errors as the client reports them: the line, the source line, a
// caret under the offending token and the reworded message.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/SQLError.h"
#include "SQL/SQLParse.h"
#include "Support/SqlErrorExpect.h"

namespace {

struct SyntaxErrorCase {
    const char* statement;
    const char* report;  // the whole error text
};

std::string parseError(const char* statement, int* code = nullptr) {
    SQLParse parse;
    if (auto caught = catchSqlError([&] { parse.parseStatement(String(statement)); })) {
        if (code)
            *code = caught->code;
        EXPECT_EQ(parse.nodeCount(), 0u) << statement;
        return caught->message;
    }
    ADD_FAILURE() << "accepted: " << statement;
    return {};
}

}  // namespace

TEST(ParserSyntaxErrors, ReportTable) {
    const SyntaxErrorCase cases[] = {
        // A misspelt keyword at the start: the empty optional SET leaves
        // AUTOCOMMIT and AUTOCOMMIT_SP_MODE expected, reworded as "statement".
        {"selec * from t",
         "syntax error on line 1\nselec * from t\n^ expected statement got selec\n"},
        // The expected FROM gains "clause"; the identifier class becomes its text.
        {"DELETE form t",
         "syntax error on line 1\nDELETE form t\n       ^ expected FROM clause got form\n"},
        {"SELECT * FRM t",
         "syntax error on line 1\nSELECT * FRM t\n         ^ expected FROM clause got FRM\n"},
        // Five or more expected tokens: only the unexpected one is named.
        {"SELECT POSITION('a' x) FROM t",
         "syntax error on line 1\nSELECT POSITION('a' x) FROM t\n                    ^ unexpected "
         "x\n"},
        // A leading "," alternative and its "or" vanish.
        {"INSERT INTO t (a b) VALUES (1)",
         "syntax error on line 1\nINSERT INTO t (a b) VALUES (1)\n                 ^ expected "
         "closing parenthesis got b\n"},
        // A "," that is no first alternative stays, without quotes; so does a lone one.
        {"SELECT a FROM {oj t LEFT OUTER JOIN u ON t.a = u.a x",
         "syntax error on line 1\nSELECT a FROM {oj t LEFT OUTER JOIN u ON t.a = u.a x\n"
         "                                                   ^ expected closing brace or , got "
         "x\n"},
        {"SELECT DATEDIFF(DAY 1, 2) FROM t",
         "syntax error on line 1\nSELECT DATEDIFF(DAY 1, 2) FROM t\n                    ^ expected "
         ", got 1\n"},
        // A number is named by its text; a keyword by its token name.
        {"SELECT SUBSTR(a FROM 1 2) FROM t",
         "syntax error on line 1\nSELECT SUBSTR(a FROM 1 2) FROM t\n                       ^ "
         "expected closing parenthesis or FOR got 2\n"},
        {"SELECT CAST(a INTEGER) FROM t",
         "syntax error on line 1\nSELECT CAST(a INTEGER) FROM t\n              ^ expected AS got "
         "INTEGER\n"},
        // Statements that must stand alone.
        {"SET AUTOCOMMIT ON; SELECT 1 FROM t",
         "syntax error on line 1\nSET AUTOCOMMIT ON; SELECT 1 FROM t\n                   ^ "
         "expected end of statement got SELECT\n"},
        // The line count and the caret line start after the second newline.
        {"SELECT a,\n  b\nFROM t WHERE a = = 1",
         "syntax error on line 3\nFROM t WHERE a = = 1\n                 ^ unexpected =\n"},
        {"VAR a INTEGER\nSELECT 1 FROM t",
         "syntax error on line 2\nSELECT 1 FROM t\n^ expected end of statement got SELECT\n"},
    };
    for (const SyntaxErrorCase& c : cases) {
        int code = 0;
        EXPECT_EQ(parseError(c.statement, &code), c.report) << c.statement;
        EXPECT_EQ(code, -1) << c.statement;
    }
}

// Where the caret stands at the end of the input is the scanner's affair;
// the message names the end of the statement.
TEST(ParserSyntaxErrors, EndOfInput) {
    const SyntaxErrorCase cases[] = {
        {"UPDATE t SET a = 1 WHERE", " unexpected end of statement\n"},
        {"CREATE TABLE t (a INTEGER", " expected closing parenthesis got end of statement\n"},
        {"", " expected statement got end of statement\n"},
        {"SELECT a FROM t WHERE a IN (1, 2",
         " expected closing parenthesis got end of statement\n"},
    };
    for (const SyntaxErrorCase& c : cases) {
        const std::string report = parseError(c.statement);
        const size_t caret = report.rfind('^');
        ASSERT_NE(caret, std::string::npos) << report;
        EXPECT_EQ(report.substr(caret + 1), c.report) << c.statement;
        EXPECT_EQ(report.rfind("syntax error on line 1\n", 0), 0u) << report;
    }
}

// The grammar's two known conflicts resolve by shifting: the inner
// parentheses of IF ((...)) hold a query, and ON after a join without a
// condition belongs to the join just read.
TEST(ParserSyntaxErrors, KnownConflictsResolveByShifting) {
    for (const char* text : {"IF ((SELECT a FROM t)) SELECT 1 FROM t; END_IF",
                             "SELECT * FROM a JOIN b JOIN c ON a.x = c.x"}) {
        SQLParse parse;
        EXPECT_NO_THROW(parse.parseStatement(String(text))) << text;
    }
    EXPECT_EQ(parseError("IF ((SELECT a FROM t) > 1) SELECT 1 FROM t; END_IF"),
              "syntax error on line 1\nIF ((SELECT a FROM t) > 1) SELECT 1 FROM t; END_IF\n"
              "                      ^ expected closing parenthesis got >\n");
}

TEST(ParserSyntaxErrors, SqlStateOfASyntaxError) {
    SQLParse parse;
    if (auto caught = catchSqlError([&] { parse.parseStatement(String("DROP")); })) {
        EXPECT_EQ(caught->code, -1);
        EXPECT_STREQ(caught->sqlState.c_str(), "42000");
    } else {
        FAIL() << "accepted";
    }
}

TEST(ParserSyntaxErrors, ScannerErrorsPassThroughUnchanged) {
    int code = 0;
    const std::string report = parseError("SELECT * FROM t WHERE a = 'x", &code);
    EXPECT_EQ(code, -51);
    EXPECT_EQ(report.rfind("syntax error on line 1\nSELECT * FROM t WHERE a = 'x\n", 0), 0u)
        << report;
}
