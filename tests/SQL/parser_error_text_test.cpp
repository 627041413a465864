// Rewording of the parser's conventional syntax-error messages.
#include <gtest/gtest.h>

#include <string>

#include "SQL/grammar/SyntaxErrorText.h"

using kelsql::parser::conventionalSyntaxError;
using kelsql::parser::isLiteralTokenName;
using kelsql::parser::printableSymbolName;
using kelsql::parser::replaceFirst;
using kelsql::parser::rewordSyntaxError;

// A stored name in double quotes prints without them unless its content holds a comma or an
// apostrophe. A doubled backslash inside prints as one, while a lone backslash keeps the quotes.
// Names stored bare, such as SELECT and $undefined, print unchanged.
TEST(ParserErrorText, PrintableNamesDropQuotesUnlessCommaOrApostrophe) {
    struct Case {
        const char* stored;
        const char* printed;
    };
    const Case cases[] = {
        {"SELECT", "SELECT"},
        {"$undefined", "$undefined"},
        {"\"end of statement\"", "end of statement"},
        {"\"SHOW TABLES\"", "SHOW TABLES"},
        {"\",\"", "\",\""},
        {"\", CREATE\"", "\", CREATE\""},
        {"\"it's\"", "\"it's\""},
        {"\"a\\\\b\"", "a\\b"},
        {"\"a\\b\"", "\"a\\b\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printableSymbolName(c.stored), c.printed) << c.stored;
}

// Only these eight token names count as literal classes. Another identifier kind, the
// end-of-statement symbol, a keyword, object size and a capitalised Identifier do not, so the
// match is exact and case-sensitive.
TEST(ParserErrorText, LiteralClassesAreExactlyTheEight) {
    for (const char* name :
         {"identifier", "backtick identifier", "decimal number", "quoted identifier", "number",
          "hexidecimal number", "string literal", "scientific notation number"})
        EXPECT_TRUE(isLiteralTokenName(name)) << name;
    for (const char* name :
         {"square bracket identifier", "end of statement", "SELECT", "object size", "Identifier"})
        EXPECT_FALSE(isLiteralTokenName(name)) << name;
}

// replaceFirst edits the string in place. Only the first " or" goes, and a pattern that never
// occurs leaves the text as it was.
TEST(ParserErrorText, ReplaceFirstTouchesOneOccurrenceOnly) {
    std::string text = "a or b or c";
    replaceFirst(text, " or", "");
    EXPECT_EQ(text, "a b or c");
    replaceFirst(text, "zz", "y");
    EXPECT_EQ(text, "a b or c");
}

// The count says how many entries of expected to name. With 0 only the unexpected token is named,
// 1 adds "expecting FROM", and 4 joins every entry with " or ", printed as stored, the quoted
// comma included.
TEST(ParserErrorText, ConventionalFormsByArgumentCount) {
    const std::string expected[] = {"FROM", "\",\"", "WHERE", "end of statement"};
    EXPECT_EQ(conventionalSyntaxError("identifier", expected, 0),
              "syntax error, unexpected identifier");
    EXPECT_EQ(conventionalSyntaxError("identifier", expected, 1),
              "syntax error, unexpected identifier, expecting FROM");
    EXPECT_EQ(conventionalSyntaxError("identifier", expected, 4),
              "syntax error, unexpected identifier, expecting FROM or \",\" or WHERE or end of "
              "statement");
}

TEST(ParserErrorText, RewordingTable) {
    struct Case {
        const char* message;
        const char* token;  // source text of the token the parser stopped at
        const char* reworded;
    };
    // rewordSyntaxError takes a conventional message and the source text of the offending token.
    // Every reworded text in the table ends in a newline, passed-through messages too. Token names
    // become words: PAREN_CLOSE reads "closing parenthesis", FROM alone reads "FROM clause", and
    // the AUTOCOMMIT alternatives read "statement".
    const Case cases[] = {
        // A literal class is replaced by the offending text.
        {"syntax error, unexpected identifier, expecting FROM", "form",
         "expected FROM clause got form\n"},
        // Five or more expected: only the unexpected token is named.
        {"syntax error, unexpected identifier", "selct", "unexpected selct\n"},
        {"syntax error, unexpected string literal", "'abc'", "unexpected 'abc'\n"},
        {"syntax error, unexpected SELECT", "select", "unexpected SELECT\n"},
        // end of statement is no literal class.
        {"syntax error, unexpected end of statement, expecting PAREN_CLOSE", "",
         "expected closing parenthesis got end of statement\n"},
        // A leading comma entry and its "or" vanish; the double blank collapses.
        {"syntax error, unexpected number, expecting \",\" or PAREN_CLOSE", "42",
         "expected closing parenthesis got 42\n"},
        // A comma that is not followed by "or" stays, unquoted.
        {"syntax error, unexpected number, expecting PAREN_CLOSE or \",\"", "7",
         "expected closing parenthesis or , got 7\n"},
        // ";" as the last alternative is dropped.
        {"syntax error, unexpected identifier, expecting WHERE or ;", "x",
         "expected WHERE got x\n"},
        {"syntax error, unexpected identifier, expecting AUTOCOMMIT or AUTOCOMMIT_SP_MODE", "selec",
         "expected statement got selec\n"},
        {"syntax error, unexpected end of statement, expecting parenthesis or SELECT", "",
         "expected SELECT got end of statement\n"},
        {"syntax error, unexpected identifier, expecting - or + or number", "x",
         "expected number got x\n"},
        {"syntax error, unexpected FROM, expecting ? or identifier", "FROM",
         "expected identifier got FROM\n"},
        {"syntax error, unexpected FROM, expecting identifier or ? or number", "FROM",
         "expected identifier or number got FROM\n"},
        {"syntax error, unexpected FROM, expecting identifier or ?", "FROM",
         "expected identifier got FROM\n"},
        // Each fixed rewrite happens once: the second PAREN_CLOSE stays.
        {"syntax error, unexpected AS, expecting PAREN_CLOSE or PAREN_CLOSE", "as",
         "expected closing parenthesis or PAREN_CLOSE got AS\n"},
        // No lookahead: only steps 5 to 8 apply.
        {"syntax error", "", "syntax error\n"},
        // Messages from actions pass through.
        {"unexpected identifier after RETURNS", "x", "unexpected identifier after RETURNS\n"},
    };
    // The conventional message is streamed on failure, since several cases share the same token
    // text.
    for (const Case& c : cases)
        EXPECT_EQ(rewordSyntaxError(c.message, c.token), c.reworded) << c.message;
}
