/*
 * Feeds malformed text to the scanner and checks that each SQL error carries its code and a
 * message giving the kind of error, the line number, the source line, a caret under the failing
 * column and the reason. The cases cover unrecognized characters, numbers without a delimiter,
 * client input, and constructs left open at the end of text, which give -51 with the caret at
 * their opening. Further tests call reportError and errorAtToken directly, pass an initial syntax
 * type the scanner refuses, and send flex's own fatal-error paths through the same message format.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScanTokens.h"
#include "Support/SqlErrorExpect.h"

namespace {

using kelsql::parser::Scanner;

// client is passed as the scanner's second constructor argument and is true only for the help
// case. code is -1 for ordinary syntax errors and -51 for end of text inside a construct.
struct ScannerErrorCase {
    const char* input;
    bool client;
    int code;
    const char* message;
};

TEST(ScannerErrors, ReportLineSourceLineAndCaret) {
    // The caret stands at the byte's column within its line: '@' in "select @" is at column 7, so
    // seven spaces precede it. In the "\r\n" case the shown line keeps its '\r'.
    const ScannerErrorCase cases[] = {
        {"select @", false, -1,
         "syntax error on line 1\nselect @\n       ^ unrecognized character @"},
        {"NOT\vIN", false, -1, "syntax error on line 1\nNOT\vIN\n   ^ unrecognized character \v"},
        {"select\nfrom\nabc @", false, -1,
         "syntax error on line 3\nabc @\n    ^ unrecognized character @"},
        {"ab\r\ncd @\r\nef", false, -1,
         "syntax error on line 2\ncd @\r\n   ^ unrecognized character @"},
        {"a !b", false, -1, "syntax error on line 1\na !b\n  ^ unrecognized !"},
        {"!!", false, -1, "syntax error on line 1\n!!\n^ unrecognized !!"},
        {"x \xC3\xA9t y", false, -1,
         "syntax error on line 1\nx \xC3\xA9t y\n  ^ expected ASCII identifier got \xC3\xA9t\n"},
        {"select 12abc", false, -1,
         "syntax error on line 1\nselect 12abc\n       ^ Numeric literal must be followed by space "
         "or delimiter character"},
        {"1e ", false, -1,
         "syntax error on line 1\n1e \n^ Numeric literal must be followed by space or delimiter "
         "character"},
        {"0x ", false, -1,
         "syntax error on line 1\n0x \n^ Numeric literal must be followed by space or delimiter "
         "character"},
        {"1.5x", false, -1,
         "syntax error on line 1\n1.5x\n^ Numeric literal must be followed by space or delimiter "
         "character"},
        {"/*+ a*b */", false, -1,
         "syntax error on line 1\n/*+ a*b */\n     ^ unrecognized character *"},
        {"'a\\\nb'", false, -1, "syntax error on line 1\n'a\\\n  ^ unrecognized character \\"},
        {"help 1;", true, -1, "syntax error on line 1\nhelp 1;\n     ^ unrecognized character 1"},
        {"{d '20' x}", false, -1,
         "syntax error on line 1\n{d '20' x}\n      ^ unrecognized character '"},
        // A backslash before the closing quote would leave the escape open.
        {"{d '2020\\'} {d '1'}", false, -1,
         "syntax error on line 1\n{d '2020\\'} {d '1'}\n^ unterminated JDBC escape sequence"},
        // End of text inside a construct: reported at its opening.
        {"x 'abc", false, -51, "syntax error on line 1\nx 'abc\n  ^ unterminated string"},
        {"N'abc", false, -51, "syntax error on line 1\nN'abc\n^ unterminated string"},
        {"\"abc", false, -51, "syntax error on line 1\n\"abc\n^ unterminated quoted identifier"},
        {"`abc", false, -51, "syntax error on line 1\n`abc\n^ unterminated `-quoted identifier"},
        {"[abc", false, -51,
         "syntax error on line 1\n[abc\n^ unterminated square bracket identifier"},
        {"a\n /*/* c */", false, -51,
         "syntax error on line 2\n /*/* c */\n ^ unterminated /* comment"},
        {"{ts '2020", false, -51,
         "syntax error on line 1\n{ts '2020\n^ unterminated JDBC escape sequence"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        Scanner scanner(c.input, c.client, false);
        // The scan must throw with exactly this code and message.
        EXPECT_SQL_ERROR(scanTokens(scanner), c.code, c.message);
    }
}

TEST(ScannerErrors, ReportErrorNamesTheKindByCode) {
    Scanner scanner("ab\ncd");
    EXPECT_SQL_ERROR(scanner.reportError(-2, 5, "not implemented"), -2,
                     "error on line 2\ncd\n  ^ not implemented");
    EXPECT_SQL_ERROR(scanner.reportError(-51, 0, "m"), -51, "syntax error on line 1\nab\n^ m");
    EXPECT_SQL_ERROR(scanner.reportError(-1, 2, "m"), -1, "syntax error on line 1\nab\n  ^ m");
    EXPECT_SQL_ERROR(scanner.reportError(-1, 3, "m"), -1, "syntax error on line 2\ncd\n^ m");
    EXPECT_SQL_ERROR(scanner.errorAtToken("at the start"), -1,
                     "syntax error on line 1\nab\n^ at the start");
}

// The constructor itself throws, and its message gives the construct by number.
TEST(ScannerErrors, UnknownConstructIsRefused) {
    EXPECT_SQL_ERROR(Scanner("x", SyntaxType::Select), -17,
                     "Unexpected initial token 118 in Scanner");
}

// Reaches flex's own fatal-error entry.
class ExposedScanner : public Scanner {
public:
    using Scanner::LexerError;
    using Scanner::Scanner;
};

TEST(ScannerErrors, FlexFatalErrorsBecomeScanErrors) {
    // ExposedScanner inherits Scanner's constructors and makes its LexerError callable.
    ExposedScanner scanner("select 1");
    // A flex fatal error becomes a -1 syntax error with the caret at offset 0.
    EXPECT_SQL_ERROR(scanner.LexerError("input in flex scanner failed"), -1,
                     "syntax error on line 1\nselect 1\n^ input in flex scanner failed");
    // The generated base entry refuses to run and must not end the process.
    EXPECT_SQL_ERROR(
        scanner.yyFlexLexer::yylex(), -1,
        "syntax error on line 1\nselect 1\n^ yyFlexLexer::yylex invoked but %option yyclass used");
}

}  // namespace
