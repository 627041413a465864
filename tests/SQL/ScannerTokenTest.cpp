/*
 * Checks the SQL scanner token by token. Each table case gives an input, a mode that sets the
 * scanner's client and view flags, and the code, text, length and offset expected of every token;
 * scanTokens collects these together with the closing token of code 0. Further tests check how
 * much source the current token covers, the header tokens a construct type puts before the text,
 * per-scanner parameter numbering, and that token texts still match the input after long inputs
 * have made the scanner read in several pieces.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScanTokens.h"

namespace {

using kelsql::parser::Scanner;

// Plain passes neither flag, Client sets the scanner's second constructor argument and View its
// third; the help, exit and viewdef cases show that the same text scans differently under each.
enum Mode { Plain, Client, View };

// One expected token, built by the helpers below and compared field by field against the scanned
// token.
struct Expected {
    // Scanner token code; the loop checks separately that 0 comes last as the end token.
    int code;
    const char* text;  // null: the token carries its offset only
    // For string literals and quoted names this counts the source between the outer quotes, with a
    // doubled quote counted twice: 'it''s' gives text it's (4 bytes) and length 5, and 'a''b' 'c'
    // gives 4 + 1 = 5. For JDBC escapes it is the collected text's size, e.g. 5 for {d '20''24'}.
    // -1 marks an offset-only token.
    int length;
    int offset;
};

// A token whose value is its matched text.
Expected t(int code, const char* text, int offset) {
    // The length is the text's own size, so such a token spans exactly its text; "NOT  IN" counts
    // both blanks, giving 7.
    return {code, text, static_cast<int>(std::strlen(text)), offset};
}
// A quoted token: collected text and the length it counts in the source.
Expected q(int code, const char* text, int length, int offset) {
    return {code, text, length, offset};
}
// A token that carries its offset only.
Expected o(int code, int offset) {
    // Null text with length -1; the loop compares a null text against the empty string.
    return {code, nullptr, -1, offset};
}

// One table row: the text to scan, the flags it runs with, and every token before the end token.
struct TokenCase {
    const char* input;
    Mode mode;
    std::vector<Expected> tokens;  // the end-of-statement token is checked for every case
};

// Renders each token as code:'text'/length@offset, followed by a blank, so a failure shows the
// whole scan at once.
std::string describe(const std::vector<ScannedToken>& tokens) {
    std::string out;
    for (const auto& token : tokens)
        out += std::to_string(token.code) + ":'" + token.text + "'/" +
               std::to_string(token.length) + "@" + std::to_string(token.offset) + " ";
    return out;
}

// The whole table runs in one test; SCOPED_TRACE labels each failure with its input and, per
// token, with the full scanned list.
TEST(ScannerTokens, TokenTable) {
    // Offsets count bytes from the start of the input: in "SeLeCt x" the identifier starts at 7,
    // after six letters and a blank. A number needs a delimiter after it unless it ends the input,
    // so "12." gives integer 12 followed by a dot token, while "12. " gives the decimal "12.".
    const TokenCase cases[] = {
        // Keywords match in either case and end where an identifier would.
        {"SeLeCt x", Plain, {t(Tok::TOK_SELECT, "SeLeCt", 0), t(Tok::TOK_IDENTIFIER, "x", 7)}},
        {"selectx", Plain, {t(Tok::TOK_IDENTIFIER, "selectx", 0)}},
        {"connid dec int",
         Plain,
         {t(Tok::TOK_CONNECTION_ID, "connid", 0), t(Tok::TOK_DECIMAL, "dec", 7),
          t(Tok::TOK_INTEGER, "int", 11)}},
        {"position", Plain, {t(Tok::TOK_POSITION, "position", 0)}},
        // Multi-word tokens take any white space and stop at their last letter.
        {"NOT  IN", Plain, {t(Tok::TOK_NOT_IN, "NOT  IN", 0)}},
        {"not\nin", Plain, {t(Tok::TOK_NOT_IN, "not\nin", 0)}},
        {"NOT INX", Plain, {t(Tok::TOK_NOT_IN, "NOT IN", 0), t(Tok::TOK_IDENTIFIER, "X", 6)}},
        {"show tables show index",
         Plain,
         {t(Tok::TOK_SHOW_TABLES, "show tables", 0), t(Tok::TOK_SHOW_INDEX, "show index", 12)}},
        {"STORE IN(",
         Plain,
         {t(Tok::TOK_IDENTIFIER, "STORE", 0), t(Tok::TOK_IN, "IN", 6),
          t(Tok::TOK_PAREN_OPEN, "(", 8)}},
        {"STORE IN (",
         Plain,
         {t(Tok::TOK_STORE_IN, "STORE IN ", 0), t(Tok::TOK_PAREN_OPEN, "(", 9)}},
        {", create table",
         Plain,
         {t(Tok::TOK_COMMA_CREATE, ", create ", 0), t(Tok::TOK_TABLE, "table", 9)}},
        // Function words take their parenthesis; without it they are names.
        {"cast  (x", Plain, {t(Tok::TOK_CAST, "cast  (", 0), t(Tok::TOK_IDENTIFIER, "x", 7)}},
        {"cast", Plain, {t(Tok::TOK_IDENTIFIER, "cast", 0)}},
        {"position(substring (datepart(",
         Plain,
         {t(Tok::TOK_POSITION_FN, "position(", 0), t(Tok::TOK_SUBSTR, "substring (", 9),
          t(Tok::TOK_EXTRACT, "datepart(", 20)}},
        // Operators; there are no two-character comparisons besides <> and !=.
        {"a<>b!=c||d<=e",
         Plain,
         {t(Tok::TOK_IDENTIFIER, "a", 0), t(Tok::TOK_NE, "<>", 1), t(Tok::TOK_IDENTIFIER, "b", 3),
          t(Tok::TOK_NE, "!=", 4), t(Tok::TOK_IDENTIFIER, "c", 6), t(Tok::TOK_CONCAT, "||", 7),
          t(Tok::TOK_IDENTIFIER, "d", 9), t(Tok::TOK_LT, "<", 10), t(Tok::TOK_EQ, "=", 11),
          t(Tok::TOK_IDENTIFIER, "e", 12)}},
        {"&& &a & b",
         Plain,
         {t(Tok::TOK_IDENTIFIER, "&&", 0), t(Tok::TOK_IDENTIFIER, "&a", 3),
          t(Tok::TOK_AMPERSAND, "&", 6), t(Tok::TOK_IDENTIFIER, "b", 8)}},
        {"#t $v", Plain, {t(Tok::TOK_IDENTIFIER, "#t", 0), t(Tok::TOK_IDENTIFIER, "$v", 3)}},
        // String literals: doubled quotes fold, adjacent pieces join, backslashes stay.
        {"'it''s'", Plain, {q(Tok::TOK_STRING_LITERAL, "it's", 5, 0)}},
        {"''''", Plain, {q(Tok::TOK_STRING_LITERAL, "'", 2, 0)}},
        // Continued literals join; a doubled quote may come before or after the gap.
        {"'ab'  'cd' x",
         Plain,
         {q(Tok::TOK_STRING_LITERAL, "abcd", 4, 0), t(Tok::TOK_IDENTIFIER, "x", 11)}},
        {"'a''b' 'c'", Plain, {q(Tok::TOK_STRING_LITERAL, "a'bc", 5, 0)}},
        {"'ab' 'c''d'", Plain, {q(Tok::TOK_STRING_LITERAL, "abc'd", 6, 0)}},
        {"'' 'a'", Plain, {q(Tok::TOK_STRING_LITERAL, "a", 1, 0)}},
        {"{d '20''24'}", Plain, {q(Tok::TOK_JDBC_DATE_ESCAPE, "20'24", 5, 0)}},
        {"'a' \n 'b' x",
         Plain,
         {q(Tok::TOK_STRING_LITERAL, "ab", 2, 0), t(Tok::TOK_IDENTIFIER, "x", 10)}},
        {"'x'  ;", Plain, {q(Tok::TOK_STRING_LITERAL, "x", 1, 0), t(Tok::TOK_SEMI, ";", 5)}},
        {"'ab\\'", Plain, {q(Tok::TOK_STRING_LITERAL, "ab\\", 3, 0)}},
        {"'a\\nb'", Plain, {q(Tok::TOK_STRING_LITERAL, "a\\nb", 4, 0)}},
        {"N'x' n'y'",
         Plain,
         {q(Tok::TOK_STRING_LITERAL, "x", 1, 0), q(Tok::TOK_STRING_LITERAL, "y", 1, 5)}},
        {"N 'x'", Plain, {t(Tok::TOK_IDENTIFIER, "N", 0), q(Tok::TOK_STRING_LITERAL, "x", 1, 2)}},
        // Three identifier quotings.
        {"[a]]b] x",
         Plain,
         {q(Tok::TOK_BRACKET_IDENTIFIER, "a]b", 4, 0), t(Tok::TOK_IDENTIFIER, "x", 7)}},
        {"`a``b`", Plain, {q(Tok::TOK_BACKTICK_IDENTIFIER, "a`b", 4, 0)}},
        {"\"a\"\"b\" \"c\\d\"",
         Plain,
         {q(Tok::TOK_QUOTED_IDENTIFIER, "a\"b", 4, 0),
          q(Tok::TOK_QUOTED_IDENTIFIER, "c\\d", 3, 7)}},
        // Numbers end at a delimiter, which is scanned again; undelimited only at the end.
        {"12 ", Plain, {t(Tok::TOK_INTEGER_NUMBER, "12", 0)}},
        {"12;", Plain, {t(Tok::TOK_INTEGER_NUMBER, "12", 0), t(Tok::TOK_SEMI, ";", 2)}},
        {"(12)",
         Plain,
         {t(Tok::TOK_PAREN_OPEN, "(", 0), t(Tok::TOK_INTEGER_NUMBER, "12", 1),
          t(Tok::TOK_PAREN_CLOSE, ")", 3)}},
        {"12", Plain, {t(Tok::TOK_INTEGER_NUMBER, "12", 0)}},
        {"12.", Plain, {t(Tok::TOK_INTEGER_NUMBER, "12", 0), t(Tok::TOK_DOT, ".", 2)}},
        {"12. ", Plain, {t(Tok::TOK_DECIMAL_NUMBER, "12.", 0)}},
        {"12.5", Plain, {t(Tok::TOK_DECIMAL_NUMBER, "12.5", 0)}},
        {"12_", Plain, {t(Tok::TOK_INTEGER_NUMBER, "12", 0), t(Tok::TOK_IDENTIFIER, "_", 2)}},
        {"1.5e-3 .5 0x1F ",
         Plain,
         {t(Tok::TOK_SCIENTIFIC_NUMBER, "1.5e-3", 0), t(Tok::TOK_DECIMAL_NUMBER, ".5", 7),
          t(Tok::TOK_HEX_NUMBER, "0x1F", 10)}},
        {"1E5", Plain, {t(Tok::TOK_SCIENTIFIC_NUMBER, "1E5", 0)}},
        {"1e", Plain, {t(Tok::TOK_INTEGER_NUMBER, "1", 0), t(Tok::TOK_IDENTIFIER, "e", 1)}},
        {"10K 10KB",
         Plain,
         {t(Tok::TOK_OBJECT_SIZE, "10K", 0), t(Tok::TOK_OBJECT_SIZE, "10K", 4),
          t(Tok::TOK_IDENTIFIER, "B", 7)}},
        // Comments nest only where an opener begins a match.
        {"/*/* a */ b */ x", Plain, {t(Tok::TOK_IDENTIFIER, "x", 15)}},
        {"/* a /* b */ x", Plain, {t(Tok::TOK_IDENTIFIER, "x", 13)}},
        {"/* a **/x", Plain, {t(Tok::TOK_IDENTIFIER, "x", 8)}},
        {"-- note\nx // more\ny",
         Plain,
         {t(Tok::TOK_IDENTIFIER, "x", 8), t(Tok::TOK_IDENTIFIER, "y", 18)}},
        // Hints.
        {"/*+ ORDERED */",
         Plain,
         {t(Tok::TOK_HINT_OPEN, "/*+ ", 0), t(Tok::TOK_ORDERED, "ORDERED", 4),
          t(Tok::TOK_HINT_CLOSE, "*/", 12)}},
        {"/*+ foo */", Plain, {t(Tok::TOK_HINT_OPEN, "/*+ ", 0), t(Tok::TOK_HINT_CLOSE, "*/", 8)}},
        {"/*+\nORDERED */",
         Plain,
         {t(Tok::TOK_HINT_OPEN, "/*+", 0), t(Tok::TOK_HINT_CLOSE, "*/", 12)}},
        {"/*+\r\nORDERED */",
         Plain,
         {t(Tok::TOK_HINT_OPEN, "/*+", 0), t(Tok::TOK_ORDERED, "ORDERED", 5),
          t(Tok::TOK_HINT_CLOSE, "*/", 13)}},
        {"/*+ USE_INDEX(t, i) */ x",
         Plain,
         {t(Tok::TOK_HINT_OPEN, "/*+ ", 0), t(Tok::TOK_USE_INDEX, "USE_INDEX", 4),
          t(Tok::TOK_PAREN_OPEN, "(", 13), t(Tok::TOK_IDENTIFIER, "t", 14),
          t(Tok::TOK_COMMA, ",", 15), t(Tok::TOK_IDENTIFIER, "i", 17),
          t(Tok::TOK_PAREN_CLOSE, ")", 18), t(Tok::TOK_HINT_CLOSE, "*/", 20),
          t(Tok::TOK_IDENTIFIER, "x", 23)}},
        // JDBC escapes.
        {"{d '2020-01-01'}", Plain, {q(Tok::TOK_JDBC_DATE_ESCAPE, "2020-01-01", 10, 0)}},
        {"{ts '2020-01-01 10:00:00' }",
         Plain,
         {q(Tok::TOK_JDBC_TIMESTAMP_ESCAPE, "2020-01-01 10:00:00", 19, 0)}},
        {"{t'10:00'}", Plain, {q(Tok::TOK_JDBC_TIME_ESCAPE, "10:00", 5, 0)}},
        {"{escape '#'}", Plain, {q(Tok::TOK_JDBC_LIKE_ESCAPE_ESCAPE, "#", 1, 0)}},
        {"{?= call p}",
         Plain,
         {t(Tok::TOK_OPEN_BRACE, "{", 0), t(Tok::TOK_QUESTION_MARK, "?", 1), t(Tok::TOK_EQ, "=", 2),
          t(Tok::TOK_CALL, "call", 4), t(Tok::TOK_IDENTIFIER, "p", 9),
          t(Tok::TOK_CLOSE_BRACE, "}", 10)}},
        {"{call p}",
         Plain,
         {o(Tok::TOK_JDBC_CALL_ESCAPE, 0), t(Tok::TOK_IDENTIFIER, "p", 6),
          t(Tok::TOK_CLOSE_BRACE, "}", 7)}},
        {"{ fn ucase('a')}",
         Plain,
         {o(Tok::TOK_JDBC_FUNCTION_ESCAPE, 0), t(Tok::TOK_IDENTIFIER, "ucase", 5),
          t(Tok::TOK_PAREN_OPEN, "(", 10), q(Tok::TOK_STRING_LITERAL, "a", 1, 11),
          t(Tok::TOK_PAREN_CLOSE, ")", 14), t(Tok::TOK_CLOSE_BRACE, "}", 15)}},
        {"{oj t}",
         Plain,
         {o(Tok::TOK_JDBC_OUTER_JOIN_ESCAPE, 0), t(Tok::TOK_IDENTIFIER, "t", 4),
          t(Tok::TOK_CLOSE_BRACE, "}", 5)}},
        // DELIMITER carries the new delimiter.
        {"DELIMITER //", Plain, {q(Tok::TOK_DELIMITER, "//", 2, 0)}},
        {"delimiter \t$$ x",
         Plain,
         {q(Tok::TOK_DELIMITER, "$$", 2, 0), t(Tok::TOK_IDENTIFIER, "x", 14)}},
        {"DELIMITER\n", Plain, {t(Tok::TOK_IDENTIFIER, "DELIMITER", 0)}},
        // Only at a statement's start (or after its SET): elsewhere it is a
        // name, and what follows is scanned on its own.
        {"order by delimiter ;x; delimiter $$",
         Plain,
         {t(Tok::TOK_ORDER, "order", 0), t(Tok::TOK_BY, "by", 6),
          t(Tok::TOK_IDENTIFIER, "delimiter", 9), t(Tok::TOK_SEMI, ";", 19),
          t(Tok::TOK_IDENTIFIER, "x", 20), t(Tok::TOK_SEMI, ";", 21),
          q(Tok::TOK_DELIMITER, "$$", 2, 23)}},
        {"set delimiter $$", Plain, {t(Tok::TOK_SET, "set", 0), q(Tok::TOK_DELIMITER, "$$", 2, 4)}},
        // Client mode: client words, HELP first on its line with its topics.
        {"help select;",
         Client,
         {o(Tok::TOK_HELP, 0), t(Tok::TOK_HELP_TOPIC, "select", 5), o(Tok::TOK_SEMI, 11)}},
        {"  help &t x;y",
         Client,
         {o(Tok::TOK_HELP, 0), t(Tok::TOK_HELP_TOPIC, "&t", 7), t(Tok::TOK_HELP_TOPIC, "x", 10),
          o(Tok::TOK_SEMI, 11), t(Tok::TOK_IDENTIFIER, "y", 12)}},
        {"help set, timing;",
         Client,
         {o(Tok::TOK_HELP, 0), t(Tok::TOK_HELP_TOPIC, "set", 5), t(Tok::TOK_COMMA, ",", 8),
          t(Tok::TOK_HELP_TOPIC, "timing", 10), o(Tok::TOK_SEMI, 16)}},
        {"x help", Client, {t(Tok::TOK_IDENTIFIER, "x", 0), t(Tok::TOK_IDENTIFIER, "help", 2)}},
        {"x\nhelp", Client, {t(Tok::TOK_IDENTIFIER, "x", 0), o(Tok::TOK_HELP, 2)}},
        {"x\rhelp", Client, {t(Tok::TOK_IDENTIFIER, "x", 0), t(Tok::TOK_IDENTIFIER, "help", 2)}},
        {"help", Plain, {t(Tok::TOK_IDENTIFIER, "help", 0)}},
        // HELP is the command only as a whole word: a longer word is a name,
        // also after the blanks that start a continuation line.
        {"SELECT id,\n  helper FROM hx;",
         Client,
         {t(Tok::TOK_SELECT, "SELECT", 0), t(Tok::TOK_IDENTIFIER, "id", 7),
          t(Tok::TOK_COMMA, ",", 9), t(Tok::TOK_IDENTIFIER, "helper", 13),
          t(Tok::TOK_FROM, "FROM", 20), t(Tok::TOK_IDENTIFIER, "hx", 25), t(Tok::TOK_SEMI, ";", 27)}},
        {"WHERE\n\thelp_text = 'h'",
         Client,
         {t(Tok::TOK_WHERE, "WHERE", 0), t(Tok::TOK_IDENTIFIER, "help_text", 7),
          t(Tok::TOK_EQ, "=", 17), q(Tok::TOK_STRING_LITERAL, "h", 1, 19)}},
        {"  helpdesk\n \f HELP#2 help",
         Client,
         {t(Tok::TOK_IDENTIFIER, "helpdesk", 2), t(Tok::TOK_IDENTIFIER, "HELP#2", 14),
          t(Tok::TOK_IDENTIFIER, "help", 21)}},
        {" helper", Plain, {t(Tok::TOK_IDENTIFIER, "helper", 1)}},
        {"  help", Plain, {t(Tok::TOK_IDENTIFIER, "  help", 0)}},
        {"exit quit history dump validate archive stop",
         Client,
         {o(Tok::TOK_EXIT, 0), o(Tok::TOK_QUIT, 5), o(Tok::TOK_HISTORY, 10), o(Tok::TOK_DUMP, 18),
          o(Tok::TOK_VALIDATE, 23), o(Tok::TOK_ARCHIVE, 32), o(Tok::TOK_STOP, 40)}},
        {"exit stop",
         Plain,
         {t(Tok::TOK_IDENTIFIER, "exit", 0), t(Tok::TOK_IDENTIFIER, "stop", 5)}},
        {"! !!", Client, {o(Tok::TOK_BANG, 0), o(Tok::TOK_BANGBANG, 2)}},
        // View definitions.
        {"viewdef", View, {t(Tok::TOK_VIEWDEF, "viewdef", 0)}},
        {"viewdef", Plain, {t(Tok::TOK_IDENTIFIER, "viewdef", 0)}},
        {"", Plain, {}},
    };
    // Every case gets a new Scanner, so nothing carries over from one input to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("input: ") + c.input);
        // Client and View each switch on one flag; Plain leaves both off.
        Scanner scanner(c.input, c.mode == Client, c.mode == View);
        // The list ends with the code-0 token, hence one entry more than the case lists.
        auto tokens = scanTokens(scanner);
        // A count mismatch ends the whole test here, before indexing could run past the shorter
        // list; describe(tokens) shows what was scanned.
        ASSERT_EQ(tokens.size(), c.tokens.size() + 1) << describe(tokens);
        for (size_t i = 0; i < c.tokens.size(); ++i) {
            const Expected& expected = c.tokens[i];
            const ScannedToken& actual = tokens[i];
            // Adds the token's index and the full scan to every failure inside this iteration.
            SCOPED_TRACE("token " + std::to_string(i) + ": " + describe(tokens));
            EXPECT_EQ(actual.code, expected.code);
            EXPECT_EQ(actual.offset, expected.offset);
            EXPECT_EQ(actual.length, expected.length);
            // An offset-only expectation demands empty text.
            EXPECT_EQ(actual.text, expected.text ? expected.text : "");
        }
        // The final token must be the end token, code 0.
        EXPECT_EQ(tokens.back().code, 0);
        // The end token sits at the input's length, e.g. 0 for the empty input and 3 for "12;".
        EXPECT_EQ(tokens.back().offset, static_cast<int>(std::strlen(c.input)));
    }
}

// getCurrentTokenSourceLength gives the span the current token covers in the input, quotes
// included: "x 'it''s'" yields 7 from offset 2, where the token value carries length 5.
TEST(ScannerTokens, CurrentTokenCoversTheQuotes) {
    struct Case {
        const char* input;
        int offset;
        int sourceLength;
    } cases[] = {
        {"''''", 0, 4},      {"x 'it''s'", 2, 7},  {"[a]]b]", 0, 6},
        {"x 12;", 2, 2},     {"{d '2020'}", 0, 6},  // the escape counts its collected text only
        {"abcdefgh!", 8, 1},                        // an offset-only token has its own length
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // The client flag is on so that '!' in the last case scans as an offset-only token, whose
        // span is 1.
        Scanner scanner(c.input, true, false);
        TokenValue value{};
        int code = scanner.lex(&value);
        // Every target token is first or second in its input, so one more call reaches the second
        // whenever the expected offset is past 0.
        if (c.offset > 0)
            code = scanner.lex(&value);
        // A zero code would mean the input ended before the target token.
        EXPECT_NE(code, 0);
        EXPECT_EQ(scanner.getCurrentTokenOffset(), c.offset);
        EXPECT_EQ(scanner.getCurrentTokenSourceLength(), c.sourceLength);
    }
}

// A Scanner built with a construct type makes lex return a fixed list of header codes before the
// text's own tokens.
TEST(ScannerTokens, ConstructsInjectTheirHeaderTokens) {
    struct Case {
        SyntaxType construct;
        std::vector<int> header;
    } cases[] = {
        {SyntaxType::CreateProcedure,
         {Tok::TOK_CREATE, Tok::TOK_PROCEDURE, Tok::TOK_IDENT_SYNTHETIC}},
        {SyntaxType::CreateTrigger,
         {Tok::TOK_CREATE, Tok::TOK_TRIGGER, Tok::TOK_IDENT_SYNTHETIC, Tok::TOK_IDENT_SYNTHETIC,
          Tok::TOK_AS}},
        {SyntaxType::CreateFunction,
         {Tok::TOK_CREATE, Tok::TOK_FUNCTION, Tok::TOK_IDENT_SYNTHETIC}},
        {SyntaxType::Boolean, {Tok::TOK_BOOLEAN_EXPRESSION}},
        {SyntaxType::Expression, {Tok::TOK_GENERAL_EXPRESSION}},
    };
    for (const auto& c : cases) {
        // Labels failures with the construct's name.
        SCOPED_TRACE(getSyntaxTypeName(c.construct));
        // The text "x" adds exactly one identifier after the header.
        Scanner scanner("x", c.construct);
        auto tokens = scanTokens(scanner);
        // Header, then the identifier x, then the end token.
        ASSERT_EQ(tokens.size(), c.header.size() + 2);
        for (size_t i = 0; i < c.header.size(); ++i) {
            EXPECT_EQ(tokens[i].code, c.header[i]);
            EXPECT_EQ(tokens[i].offset, -1);  // injected tokens write no value
        }
        // The first token after the header comes from the text.
        EXPECT_EQ(tokens[c.header.size()].code, Tok::TOK_IDENTIFIER);
        EXPECT_EQ(tokens.back().code, 0);

        // With empty text, only the header and the end token come out.
        Scanner empty("", c.construct);
        EXPECT_EQ(scanTokens(empty).size(), c.header.size() + 1);
    }
}

// The counter starts at 0 in each Scanner and advances on every call with no lexing at all, so the
// third call yields 2 although the text holds only two markers.
TEST(ScannerTokens, ParameterNumbersCountFromZeroPerScanner) {
    Scanner first("? ?");
    EXPECT_EQ(first.nextParameterNumber(), 0);
    EXPECT_EQ(first.nextParameterNumber(), 1);
    EXPECT_EQ(first.nextParameterNumber(), 2);
    Scanner second("?");
    // A new scanner starts again at 0, whatever another scanner has handed out.
    EXPECT_EQ(second.nextParameterNumber(), 0);
}

TEST(ScannerTokens, TokenTextsStayValidUntilTheScanEnds) {
    // The parser reads a name's text only when it reduces, often after the
    // next tokens were scanned; flex's refills must not change it meanwhile.
    std::string text;
    // Builds at least 50000 characters of distinct names, with a line feed after every fifth, so
    // the scan runs far past a single read.
    for (int i = 0; text.size() < 50000; ++i)
        text += "name" + std::to_string(i) + (i % 5 == 0 ? "\n" : " ");
    // Two short inputs and the long one go through the same checks.
    for (const std::string& input : {std::string("x y"), std::string("first last"), text}) {
        Scanner scanner(input.c_str());
        // Whole TokenValue copies are kept; their text pointers must still show each name's
        // characters after the scan has finished.
        std::vector<TokenValue> values;
        TokenValue value{};
        // lex returns 0 at the end; the end token's value is not kept.
        while (scanner.lex(&value) != 0)
            values.push_back(value);
        // Guards against an input that produced no tokens, which would let the loop below pass
        // vacuously.
        ASSERT_FALSE(values.empty());
        // The held text and length must equal the input's bytes at the held offset.
        for (const TokenValue& held : values)
            ASSERT_EQ(std::string(held.text, held.length), input.substr(held.offset, held.length));
    }
}

TEST(ScannerTokens, LongTextsCrossFlexBufferRefills) {
    // Tokens straddle the 8 KiB reads; numbers at a read boundary still need a delimiter.
    std::string text;
    // Each word as it is expected back from the scanner, in order.
    std::vector<std::string> words;
    // Every third word is a number (the first is 0), the rest are names, with a line feed after
    // every seventh word; the loop stops once the text reaches 100000 characters.
    for (int i = 0; text.size() < 100000; ++i) {
        words.push_back(i % 3 == 0 ? std::to_string(i) : "name" + std::to_string(i));
        text += words.back() + (i % 7 == 0 ? "\n" : " ");
    }
    // A final number with nothing after it must still end at the end of the input.
    text += "12";
    words.push_back("12");
    Scanner scanner(text.c_str());
    auto tokens = scanTokens(scanner, 1000000);
    // One token per word plus the end token.
    ASSERT_EQ(tokens.size(), words.size() + 1);
    // Each word is followed by exactly one separator, so the next offset is the previous offset
    // plus the word's size plus one: "0" at 0, "name1" at 2, "name2" at 8.
    size_t offset = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        // ASSERT stops at the first mismatch, so one bad token does not flood the output with
        // thousands of shifted failures.
        ASSERT_EQ(tokens[i].text, words[i]);
        ASSERT_EQ(tokens[i].offset, static_cast<int>(offset));
        offset += words[i].size() + 1;
    }
}

}  // namespace
