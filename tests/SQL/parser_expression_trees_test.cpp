// Trees the parser builds for expressions, literals, names, predicates,
// function calls and data types, and the errors their checks report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompactTree.h"
#include "Foundation/SQLError.h"
#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "Support/SqlErrorExpect.h"

namespace {

// Renders a tree as printToString lays it out from level 0. A null root prints as "(no tree)", so
// the comparison fails with a readable value instead of dereferencing null.
std::string printed(Syntax* node) {
    if (!node)
        return "(no tree)";
    // Each deeper level adds three blanks; the copy takes length() bytes from getString().
    String lines = node->printToString(0);
    return std::string(lines.getString(), lines.length());
}

// The tree of one expression, or the text of the error it raised.
std::string expressionTreeOf(SQLParse& parse, const std::string& sql) {
    // tree is set only when parseExpression returns. A thrown SQL error is caught and its report
    // returned instead, so one string carries either outcome.
    std::string tree;
    if (auto caught = catchSqlError([&] { tree = printed(parse.parseExpression(sql.c_str())); }))
        return errorReport(*caught);
    return tree;
}

// What the error report of a one-line statement looks like: the line, then
struct ExpressionCase {
    std::string sql;
    std::string tree;  // printed: "<kind> <text>" per node, 3 blanks per level
};

// 128 characters is the longest name the cases accept; 129 is one over the limit the error cases
// check.
const std::string name128(128, 'n');
const std::string name129(129, 'n');

// Repeats text times times; zero or a negative count gives the empty string. It builds the name of
// 200 é below: with é two bytes in UTF-8, x plus 127 of them make 255 bytes, and a 128th would
// pass the 256-byte quote, so that report stops at 127 and adds "...".
std::string repeatedText(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}
// Plain names fold to upper case, so the 128-character lower-case name prints as this.
const std::string upper128(128, 'N');

// Each line is a node kind, a blank and the node's text, so a kind without text ends in a trailing
// blank, as in "add \n". Operators of one level group to the left, as "7 % 2 / 1" shows. The
// parameter markers are numbered 0, 1 and 2 whether named or not.
const std::vector<ExpressionCase> expressionCases = {
    // Operator levels: || and the bitwise operators bind like + and -.
    {"1 + 2 * 3", "add \n   number 1\n   multiply \n      number 2\n      number 3\n"},
    {"a - b - c",
     "subtract \n   subtract \n      Identifier \n         Name A\n      Identifier \n         "
     "Name B\n"
     "   Identifier \n      Name C\n"},
    {"a || b + c",
     "add \n   concatenation \n      Identifier \n         Name A\n      Identifier \n         "
     "Name B\n"
     "   Identifier \n      Name C\n"},
    {"a & b * c",
     "bitwise and \n   Identifier \n      Name A\n   multiply \n      Identifier \n         Name "
     "B\n"
     "      Identifier \n         Name C\n"},
    {"a = b < c",
     "Lss \n   Eql \n      Identifier \n         Name A\n      Identifier \n         Name B\n"
     "   Identifier \n      Name C\n"},
    {"a <> b", "Neq \n   Identifier \n      Name A\n   Identifier \n      Name B\n"},
    {"a < = b", "Leq \n   Identifier \n      Name A\n   Identifier \n      Name B\n"},
    {"7 % 2 / 1", "divide \n   modulus \n      number 7\n      number 2\n   number 1\n"},
    // Signs fold into numeric literals; two minus signs cancel.
    {"-5", "number -5\n"},
    {"- -5", "number 5\n"},
    {"-(5)", "number -5\n"},
    {"-1.5e3", "Scientific Notation Number -1.5e3\n"},
    {"-2.50", "Decimal Number -2.50\n"},
    {"-0x1F", "number -0x1F\n"},
    {"- - x", "Identifier \n   Name X\n"},
    {"-x", "negate \n   Identifier \n      Name X\n"},
    {"+x", "Identifier \n   Name X\n"},
    {"~x", "bitwise not \n   Identifier \n      Name X\n"},
    {"(a, b)", "row value tuple \n   Identifier \n      Name A\n   Identifier \n      Name B\n"},
    {"TRUE", "True TRUE\n"},
    {"UNKNOWN", "Null \n"},
    // CASE forms.
    {"CASE WHEN p THEN 1 END", "case \n   Identifier \n      Name P\n   number 1\n"},
    {"CASE x WHEN 1 THEN 'a' WHEN 2 THEN 'b' ELSE 'c' END",
     "caseSearch \n   Identifier \n      Name X\n   number 1\n   Quoted String a\n   number 2\n"
     "   Quoted String b\n   Quoted String c\n"},
    // Literals: a doubled quote is one character of the content.
    {"'it''s'", "Quoted String it's\n"},
    {"''''", "Quoted String '\n"},
    // Names: plain and backtick names fold to upper case, delimited ones
    // keep their case; keywords stand as names where allowed.
    {"MyCol", "Identifier \n   Name MYCOL\n"},
    {"`MyCol`", "Identifier \n   Name MYCOL\n"},
    {"\"MyCol\"", "Identifier \n   Name MyCol\n"},
    {"[My\"Col]", "Identifier \n   Name My\"Col\n"},
    {"\"a\"\"b\"", "Identifier \n   Name a\"b\n"},
    {"s.t.c", "Identifier \n   Name S\n   Name T\n   Name C\n"},
    {"t.order", "Identifier \n   Name T\n   Name ORDER\n"},
    {"data", "Identifier \n   Name DATA\n"},
    {"Data.change  rules", "Identifier \n   Name DATA\n   Name CHANGE  RULES\n"},
    {"0x1F", "number 0x1F\n"},
    {"Year + count", "add \n   Identifier \n      Name YEAR\n   Identifier \n      Name COUNT\n"},
    {name128, "Identifier \n   Name " + upper128 + "\n"},
    {"NEXT VALUE FOR s", "next value \n   Identifier \n      Name S\n"},
    {"NEXT_VALUE s", "next value \n   Identifier \n      Name S\n"},
    // Predicates.
    {"a OR b AND c",
     "Or \n   Identifier \n      Name A\n   And \n      Identifier \n         Name B\n"
     "      Identifier \n         Name C\n"},
    {"NOT a = b",
     "Not \n   Eql \n      Identifier \n         Name A\n      Identifier \n         Name B\n"},
    {"x LIKE 'a%'", "Like \n   Identifier \n      Name X\n   Quoted String a%\n"},
    {"x LIKE 'a!%' ESCAPE '!'",
     "Like \n   Identifier \n      Name X\n   Quoted String a!%\n   Quoted String !\n"},
    {"x NOT LIKE 'a%'",
     "Not \n   Like \n      Identifier \n         Name X\n      Quoted String a%\n"},
    {"x NOT BETWEEN 1 AND 2",
     "Not \n   Between \n      Identifier \n         Name X\n      number 1\n      number 2\n"},
    {"x IS NULL", "is null \n   Identifier \n      Name X\n"},
    {"x IS NOT NULL", "Not Null \n   Identifier \n      Name X\n"},
    {"x IS NOT DISTINCT FROM y",
     "Not Distinct \n   Identifier \n      Name X\n   Identifier \n      Name Y\n"},
    {"x STARTING 'ab'", "starts with \n   Identifier \n      Name X\n   Quoted String ab\n"},
    {"x STARTING WITH 'ab'", "starts with \n   Identifier \n      Name X\n   Quoted String ab\n"},
    {"x NOT CONTAINING 'b'",
     "Not \n   Containing \n      Identifier \n         Name X\n      Quoted String b\n"},
    {"x REGEXP 'b'", "Regular expression \n   Identifier \n      Name X\n   Quoted String b\n"},
    // General calls, aggregates and windows.
    {"count(x)",
     "Function \n   Identifier \n      Name COUNT\n   list \n      Identifier \n         Name X\n  "
     " null\n"},
    {"COUNT(*)", "Function \n   Identifier \n      Name COUNT\n   list \n   null\n"},
    {"COUNT(DISTINCT a)",
     "Function \n   Identifier \n      Name COUNT\n   list \n      Identifier \n         Name A\n  "
     "    Distinct \n"
     "   null\n"},
    {"COUNT(ALL a)",
     "Function \n   Identifier \n      Name COUNT\n   list \n      Identifier \n         Name A\n  "
     " null\n"},
    {"s.sum(x)",
     "Function \n   Identifier \n      Name S\n      Name SUM\n   list \n      Identifier \n       "
     "  Name X\n   null\n"},
    {"SUM(x) OVER ()",
     "Window Function \n   Function \n      Identifier \n         Name SUM\n      list \n         "
     "Identifier \n"
     "            Name X\n      null\n   window clause \n      null\n      null\n"},
    {"ROW_NUMBER() OVER ()",
     "Window Function \n   Function \n      Identifier \n         Name ROW_NUMBER\n      list \n   "
     "   null\n"
     "   window clause \n      null\n      null\n"},
    {"LEFT(s, 2)",
     "Function \n   Identifier \n      Name LEFT\n   list \n      Identifier \n         Name S\n   "
     "   number 2\n   null\n"},
    {"{fn UCASE(x)}",
     "Function \n   Identifier \n      Name UCASE\n   list \n      Identifier \n         Name X\n  "
     " null\n"},
    // Built-in functions.
    {"TRIM(x)",
     "Function \n   Identifier \n      Name TRIM\n   list \n      Identifier \n         Name X\n   "
     "     \n      both \n   null\n"},
    {"SUBSTRING(a FROM 2 FOR 3)",
     "Function \n   Identifier \n      Name SUBSTR\n   list \n      Identifier \n         Name A\n "
     "     number 2\n"
     "      number 3\n   null\n"},
    {"SUBSTR(a, 2)",
     "Function \n   Identifier \n      Name SUBSTR\n   list \n      Identifier \n         Name A\n "
     "     number 2\n   null\n"},
    {"CHAR_LENGTH(a USING OCTETS)",
     "Function \n   Identifier \n      Name CHARACTER_LENGTH\n   list \n      Identifier \n        "
     " Name A\n      octets \n"
     "   null\n"},
    {"CURRENT_TIME(3)",
     "Function \n   Identifier \n      Name CURRENT_TIME\n   list \n      number 3\n   null\n"},
    {"CURRENT_TIME()", "Function \n   Identifier \n      Name CURRENT_TIME\n   list \n   null\n"},
    {"CURRENT TIME", "Function \n   Identifier \n      Name CURRENT_TIME\n   list \n   null\n"},
    {"EXTRACT(YEAR FROM d)",
     "Function \n   Identifier \n      Name EXTRACT\n   list \n      Identifier \n         Name "
     "D\n      year \n   null\n"},
    {"DATE_ADD(d, INTERVAL 3 DAY)",
     "Function \n   Identifier \n      Name DATE_ADD\n   list \n      Identifier \n         Name "
     "D\n      number 3\n"
     "      day \n   null\n"},
    {"DATEDIFF(MINUTE, a, b)",
     "Function \n   Identifier \n      Name DATEDIFF\n   list \n      min \n      Identifier \n    "
     "     Name A\n"
     "      Identifier \n         Name B\n   null\n"},
    {"POSITION('a' IN s)",
     "Function \n   Identifier \n      Name POSITION\n   list \n      Quoted String a\n      "
     "Identifier \n"
     "         Name S\n   null\n"},
    {"DATEINTERVAL(WEEK, a, b)",
     "Function \n   Identifier \n      Name DATEINTERVAL\n   list \n      week \n      Identifier "
     "\n         Name A\n"
     "      Identifier \n         Name B\n   null\n"},
    {"DATE_SUB(d, INTERVAL 1 MINUTE)",
     "Function \n   Identifier \n      Name DATE_SUB\n   list \n      Identifier \n         Name "
     "D\n      number 1\n"
     "      min \n   null\n"},
    {"OPTIONAL_FIELD(f, 1)", "optional field \n   Identifier \n      Name F\n   number 1\n"},
    {"CAST(x AS INTEGER) + 1",
     "add \n   cast \n      Identifier \n         Name X\n      integer \n   number 1\n"},
    // JDBC escapes and parameter markers, numbered in text order.
    {"{d '2020-01-01'}", "cast \n   Quoted String 2020-01-01\n   date \n      null\n"},
    {"{ts '2020-01-01 10:00:00'}",
     "cast \n   Quoted String 2020-01-01 10:00:00\n   timestamp \n      null\n"},
    {"{t '10:00:00'}", "cast \n   Quoted String 10:00:00\n   time \n      null\n"},
    {"x LIKE 'a' {escape '!'}",
     "Like \n   Identifier \n      Name X\n   Quoted String a\n   Quoted String !\n"},
    {"{fn CURRENT_DATE}",
     "Function \n   Identifier \n      Name CURRENT_DATE\n   list \n   null\n"},
    {"(?, ?.p, ?)",
     "row value tuple \n   Parameter \n      null\n      number 0\n   Parameter \n      Name P\n   "
     "   number 1\n"
     "   Parameter \n      null\n      number 2\n"},
};

// One SQLParse parses every case, so each case also checks that nothing from the previous parse
// shows up in the next tree.
TEST(ParserExpressionTrees, TextGivesTree) {
    SQLParse parse;
    for (const ExpressionCase& c : expressionCases)
        EXPECT_EQ(expressionTreeOf(parse, c.sql), c.tree) << c.sql;
}

// Every spelling of a type, read as the target of CAST.
const std::vector<ExpressionCase> typeCases = {
    {"INTEGER", "integer \n"},
    {"STRING", "string \n"},
    {"NUMBER", "number \n   null\n"},
    {"NUMBER SCALE 3", "number \n   number 3\n"},
    {"BOOLEAN", "boolean \n"},
    {"BYTES", "bytes \n"},
    {"REAL", "real \n   null\n"},
    {"FLOAT(8)", "float \n   number 8\n"},
    {"DOUBLE", "double \n"},
    {"DOUBLE PRECISION", "double precision \n"},
    {"DATE", "date \n"},
    {"DATETIME", "datetime \n   null\n"},
    {"TIMESTAMP(9)", "timestamp \n   number 9\n"},
    {"TIME(0)", "time \n   number 0\n"},
    {"BIGINT", "bigint \n"},
    {"SMALLINT", "smallint \n"},
    {"BINARY", "binary \n   null\n"},
    {"CHAR(10)", "char \n   number 10\n"},
    {"CHAR(10 CHARACTERS)", "char \n   number 10\n"},
    {"CHAR(10 OCTETS)", "char \n   number 10\n"},
    {"CHAR(0)", "char \n   number 0\n"},
    {"NATIONAL CHAR", "national char \n   null\n"},
    {"CHARACTER(5)", "character \n   number 5\n"},
    {"NCHAR(2k)", "nchar \n   object size 2K\n"},
    {"CHAR LARGE OBJECT", "char large object \n   null\n"},
    {"BINARY LARGE OBJECT(3M)", "binary large object \n   object size 3M\n"},
    {"CLOB(2g)", "clob \n   object size 2G\n"},
    {"NCLOB", "nclob \n   null\n"},
    {"TEXT(100)", "text \n   number 100\n"},
    {"BLOB(100 CHARACTERS)", "blob \n   number 100\n"},
    {"BLOB", "blob \n   null\n"},
    {"IMAGE(1t CHARACTERS)", "image \n   object size 1T\n"},
    {"VARCHAR(1M)", "varchar \n   object size 1M\n"},
    {"CHAR VARYING", "char varying \n   null\n"},
    {"NATIONAL CHARACTER VARYING (20)", "national character varying \n   number 20\n"},
    {"BINARY VARYING(4)", "binary varying \n   number 4\n"},
    {"VARBINARY(16)", "varbinary \n   number 16\n"},
    {"NUMERIC", "numeric \n   null\n"},
    {"NUMERIC(10)", "numeric \n   precision and scale \n      number 10\n      null\n"},
    {"NUMERIC(007)", "numeric \n   precision and scale \n      number 007\n      null\n"},
    {"DECIMAL(10, 2)", "decimal \n   precision and scale \n      number 10\n      number 2\n"},
    {"DECIMAL(5, 5)", "decimal \n   precision and scale \n      number 5\n      number 5\n"},
    {"DECIMAL(25000)", "decimal \n   precision and scale \n      number 25000\n      null\n"},
    {"DECIMAL(25000, 0)",
     "decimal \n   precision and scale \n      number 25000\n      number 0\n"},
    // With a scale the precision has no upper bound.
    {"DECIMAL(25001, 2)",
     "decimal \n   precision and scale \n      number 25001\n      number 2\n"},
    {"NUMERIC(30000,2)", "numeric \n   precision and scale \n      number 30000\n      number 2\n"},
    {"ENUM('a', 'b')", "enum \n   Quoted String a\n   Quoted String b\n"},
};

TEST(ParserExpressionTrees, TypeSpellingGivesTypeNode) {
    SQLParse parse;
    for (const ExpressionCase& c : typeCases) {
        // Wrapping the type in CAST makes its node the second child of cast, after Identifier X.
        const std::string cast = "CAST(x AS " + c.sql + ")";
        const std::string expected = "cast \n   Identifier \n      Name X\n";
        std::string indented;
        // Splits the expected type tree at each newline and indents every line one level: "number
        // \n   null\n" becomes "   number \n      null\n".
        size_t start = 0;
        while (start < c.tree.size()) {
            const size_t end = c.tree.find('\n', start);
            indented += "   " + c.tree.substr(start, end + 1 - start);
            start = end + 1;
        }
        // The expected text is the cast head, the operand, then the indented type tree.
        EXPECT_EQ(expressionTreeOf(parse, cast), expected + indented) << cast;
    }
}

struct ExpressionErrorCase {
    std::string sql;
    size_t caret;         // offset the report points at
    std::string message;  // after the caret
};

// Carets are offsets into the text. In "SUM(*)", 4 is the *. In "x LIKE 'a' ESCAPE 'ab'", 18 is
// the quote opening the escape string. In "CAST(x AS DECIMAL(5, 6))", 18 is the precision and 21
// the scale. A precision is quoted as written, leading zeros and digits past any integer width
// included.
const std::vector<ExpressionErrorCase> syntaxErrorCases = {
    {"SUM(*)", 4, "expected closing parenthesis got *"},
    // Pointing at the call, not at the start of the statement.
    {"1 + COUNT()", 4, "count requires arguments"},
    {"UPPER(DISTINCT a)", 6, "aggregate syntax found in non-aggregate function"},
    {"UPPER(ALL a)", 6, "aggregate syntax found in non-aggregate function"},
    {"UPPER(x) OVER ()", 9, "aggregate syntax found in non-aggregate function"},
    {"x LIKE 'a' ESCAPE 'ab'", 18, "escape requires a single character got ab\n"},
    {"x LIKE 'a' ESCAPE ''", 18, "escape requires a single character got \n"},
    {"x LIKE 'a' ESCAPE ''''", 18, "escape requires a single character got '\n"},
    {name129, 0, "expected name to be <= 128 characters got " + std::string(129, 'N')},
    {"1 + " + name129, 4, "expected name to be <= 128 characters got " + std::string(129, 'N')},
    // A longer name is quoted to its first 256 bytes, cut between characters.
    {std::string(256, 'N'), 0, "expected name to be <= 128 characters got " + std::string(256, 'N')},
    {std::string(3000, 'N'), 0,
     "expected name to be <= 128 characters got " + std::string(256, 'N') + "..."},
    {"\"x" + repeatedText("\u00e9", 200) + "\"", 0,
     "expected name to be <= 128 characters got x" + repeatedText("\u00e9", 127) + "..."},
    {"CAST(x AS DECIMAL(0))", 18, "Precision 0 must be greater than or equal to 1."},
    {"CAST(x AS DECIMAL(0, 0))", 18, "Precision 0 must be greater than or equal to 1."},
    {"CAST(x AS NUMERIC(000))", 18, "Precision 000 must be greater than or equal to 1."},
    {"CAST(x AS DECIMAL(25001))", 18, "Precision 25001 must be less than or equal to 25000."},
    {"CAST(x AS DECIMAL(99999999999999999999))", 18,
     "Precision 99999999999999999999 must be less than or equal to 25000."},
    {"CAST(x AS DECIMAL(5, 6))", 21, "Scale 6 must be between 0 and precision 5."},
    {"CAST(x AS DATETIME(10))", 19, "expected valid precision (0 - 9)"},
    {"CAST(x AS TIME( 12 ))", 16, "expected valid precision (0 - 9)"},
};

// syntaxErrorAt builds the expected one-line report with its caret at the given offset. The same
// parse survives each throw and is reused for the next case.
TEST(ParserExpressionTrees, ChecksReportAtTheOffendingText) {
    SQLParse parse;
    for (const ExpressionErrorCase& c : syntaxErrorCases)
        EXPECT_EQ(expressionTreeOf(parse, c.sql), syntaxErrorAt(c.sql, c.caret, c.message)) << c.sql;
}

TEST(ParserExpressionTrees, MalformedTextIsASyntaxError) {
    // CASE without WHEN has no position; the rest are grammar errors.
    SQLParse parse;
    // These reports carry -1 and the message alone, with no line or caret.
    for (const char* sql : {"CASE END", "CASE ELSE 1 END", "CASE x END"})
        EXPECT_EQ(expressionTreeOf(parse, sql), "error -1: CASE needs at least one test expression") << sql;
    // Only the start is compared, since the rest quotes the line and caret. Each text sits close
    // to an accepted one. order alone is refused, though t.order is a valid name part. IS DISTINCT
    // FROM without NOT is refused. VARCHAR needs a length while CHAR VARYING does not. NUMBER
    // takes SCALE rather than a size in parentheses.
    for (const char* sql : {"order", "NOT NOT a", "x IS DISTINCT FROM y", "CAST(x AS VARCHAR)",
                            "CAST(x AS NUMBER(5))", "CAST(x AS INTEGER(4))", "CAST(x AS CHAR(-1))",
                            "CAST(x AS s.d)", "CAST(x AS VARBINARY)"})
        EXPECT_EQ(expressionTreeOf(parse, sql).rfind("error -1: syntax error on line 1\n", 0), 0u)
            << sql << expressionTreeOf(parse, sql);
}

// Follows child indexes from node in turn; an empty path returns node itself.
Syntax* childAt(Syntax* node, std::initializer_list<int> path) {
    for (int index : path)
        node = node->getChild(index);
    return node;
}

TEST(ParserExpressionTrees, NamesAreInternedOncePerParse) {
    SQLParse parse;
    Syntax* row = parse.parseExpression("(MyCol, mycol, `MyCol`, \"MyCol\", \"MyCol\")");
    ASSERT_NE(row, nullptr);
    // Row child i is an Identifier whose child 0 is its Name node. Symbol pointers are compared,
    // so equal folded spellings share one interned Symbol.
    Symbol* folded = childAt(row, {0, 0})->getSymbol();
    EXPECT_EQ(childAt(row, {1, 0})->getSymbol(), folded);
    EXPECT_EQ(childAt(row, {2, 0})->getSymbol(), folded);
    // The delimited spelling keeps its case, so it interns to another Symbol, and its repeat
    // interns to that same one.
    Symbol* exact = childAt(row, {3, 0})->getSymbol();
    EXPECT_NE(exact, folded);
    EXPECT_EQ(childAt(row, {4, 0})->getSymbol(), exact);
}

TEST(ParserExpressionTrees, AggregatesCarryTheirCategory) {
    struct Case {
        const char* sql;
        int32_t category;  // 3 aggregate, 5 other
    };
    SQLParse parse;
    // A backtick count folds to COUNT and stays an aggregate, while a delimited "count" keeps
    // lower case and does not. A qualified s.sum is not one either, and WITHIN GROUP does not turn
    // UPPER into one.
    for (const Case& c : {Case{"COUNT(*)", 3}, Case{"count(x)", 3}, Case{"`count`(x)", 3},
                          Case{"\"count\"(x)", 5}, Case{"AVG(DISTINCT x)", 3}, Case{"s.sum(x)", 5},
                          Case{"UPPER(x)", 5}, Case{"LISTAGG(x, ',') WITHIN GROUP (ORDER BY x)", 3},
                          Case{"UPPER(x) WITHIN GROUP (ORDER BY x)", 5}}) {
        Syntax* call = parse.parseExpression(c.sql);
        // The assertion stops the test at the first case that yields no tree, before getType would
        // dereference it.
        ASSERT_NE(call, nullptr) << c.sql;
        EXPECT_EQ(call->getType(), SyntaxType::Function220) << c.sql;
        EXPECT_EQ(call->getCategory(), c.category) << c.sql;
    }
    // Under a window the call stays an ordinary one.
    Syntax* window = parse.parseExpression("SUM(x) OVER ()");
    // The Function under the window node reports category 5, other, not the aggregate category it
    // carries alone.
    EXPECT_EQ(window->getChild(0)->getCategory(), 5);
}

TEST(ParserExpressionTrees, RangesCoverTheWrittenText) {
    struct Case {
        const char* sql;
        std::vector<int> path;  // child indexes from the root
        uint32_t begin;
        uint32_t end;
    };
    // begin is the first offset and end one past the last, so "'it''s'" spans 0 to 7 with the
    // doubled quote counted as written. A folded sign stays inside its literal's range. A
    // delimited name covers its quotes but not the blanks around it. In "DECIMAL (10, 2)" the
    // precision and scale node spans 18 to 25, both parentheses included.
    const std::vector<Case> cases = {
        {"'it''s'", {}, 0, 7},
        {"-5", {}, 0, 2},
        {"+x", {}, 0, 2},
        {"(a)", {}, 0, 3},
        {"  \"MyCol\" ", {0}, 2, 9},
        {"x LIKE 'a' ESCAPE '!'", {2}, 17, 21},
        {"CAST(x AS DOUBLE PRECISION)", {1}, 10, 26},
        {"CAST(x AS NATIONAL CHARACTER VARYING (20))", {1}, 10, 40},
        {"CAST(x AS DECIMAL (10, 2))", {1, 0}, 18, 25},
        {"NEXT VALUE FOR s", {}, 0, 16},
        {"NEXT_VALUE s", {}, 0, 12},
        {"x NOT IN (1)", {}, 0, 12},
        {"COUNT(*)", {}, 0, 8},
        {"?.p", {}, 0, 3},
    };
    SQLParse parse;
    for (const Case& c : cases) {
        Syntax* node = parse.parseExpression(c.sql);
        // An empty path leaves node at the root.
        for (int index : c.path)
            node = node->getChild(index);
        ASSERT_NE(node, nullptr) << c.sql;
        EXPECT_EQ(node->getRange(), SourceRange(c.begin, c.end)) << c.sql;
    }
}

TEST(ParserExpressionTrees, ParameterNumbersRestartWithEachParse) {
    SQLParse parse;
    // Both parses of "(?, ?)" number their markers from 0, so the two printed trees match.
    EXPECT_EQ(expressionTreeOf(parse, "(?, ?)"), expressionTreeOf(parse, "(?, ?)"));
    Syntax* again = parse.parseExpression("?");
    // A third parse with one marker still numbers it 0; child 1 of the Parameter holds that number
    // as text.
    EXPECT_STREQ(again->getChild(1)->getString(), "0");
}

TEST(ParserExpressionTrees, FailedParsesFreeEveryNode) {
    // The sanitizer build checks that nothing leaks; here the parse owns
    // nothing after a failure.
    SQLParse parse;
    // Each text is refused only after a valid leading part. For nodeCount to reach 0, the nodes
    // already built for that part must be released with the rest.
    for (const char* sql :
         {"a + CASE ELSE 1 END", "f(a, b) + SUM(*)", "CAST(x AS DECIMAL(5, 6))"}) {
        // EXPECT_THROW requires the thrown type to be SQLEngine::SQLError.
        EXPECT_THROW(parse.parseExpression(sql), SQLEngine::SQLError) << sql;
        // nodeCount is read after each throw on the same parse, so a node left over from one case
        // would also show in the next.
        EXPECT_EQ(parse.nodeCount(), 0u) << sql;
    }
}

}  // namespace
