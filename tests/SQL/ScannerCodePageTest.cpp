// The scanner in code pages whose characters can have an ASCII second byte
// (Shift_JIS, GBK, Big5): that byte is part of its character, never a quote,
// an escape, a bracket or the end of a word, in every quoting form, read
// whole or line by line. The code pages' bytes come from glibc's iconv.

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "Foundation/CodePageBytes.h"
#include "Foundation/SQLError.h"
#include "SQL/StatementEnd.h"
#include "IconvCodePage.h"
#include "ScanTokens.h"

namespace {

using kelsql::parser::Scanner;

// Text converted by glibc's iconv; the test fails on a byte it cannot convert.
std::string convert(const std::string& text, const char* from, const char* to) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv cannot convert " << from << " to " << to;
        return text;
    }
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t left = text.size();
    char* at = out.data();
    size_t room = out.size();
    if (iconv(converter, &in, &left, &at, &room) == static_cast<size_t>(-1))
        ADD_FAILURE() << "iconv cannot convert " << text << " to " << to;
    iconv_close(converter);
    out.resize(out.size() - room);
    return out;
}

CodePageBytes bytesOf(const char* charset) {
    const CodePageBytes bytes = iconvCodePage(charset);
    EXPECT_TRUE(bytes.asciiTrails) << charset;
    return bytes;
}

// A code page and its characters whose second byte is '\', ']', '`' and '['.
struct Page {
    const char* charset;
    const char* backslash;
    const char* bracket;
    const char* backtick;
    const char* opener;
};

const Page pages[] = {
    {"SHIFT_JIS", "表", "余", "伝", "充"},
    {"GBK", "乗", "乚", "乣", "乕"},
    {"BIG5", "許", "也", "亡", "久"},
};

// The UTF-8 template with {B}, {R}, {T}, {O} replaced by the page's
// characters, in the page's bytes.
std::string local(const Page& page, const std::string& text) {
    std::string utf8;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}') {
            const char key = text[i + 1];
            const char* character = key == 'B'   ? page.backslash
                                    : key == 'R' ? page.bracket
                                    : key == 'T' ? page.backtick
                                    : key == 'O' ? page.opener
                                                 : nullptr;
            if (character) {
                utf8 += character;
                i += 2;
                continue;
            }
        }
        utf8 += text[i];
    }
    return convert(utf8, "UTF-8", page.charset);
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

struct QuotedCase {
    std::string text;     // template
    int code;             // the token of the quoted construct
    std::string content;  // template of its collected text
    int folded;           // doubled quotes folded (counted in the length)
};

TEST(ScannerCodePage, SecondBytesAreNeverQuotesEscapesOrBrackets) {
    const std::string longB = repeated("{B}", 12000);
    const std::string longR = repeated("{R}", 12000);
    const QuotedCase cases[] = {
        {"select '{B}''s' x", Tok::TOK_STRING_LITERAL, "{B}'s", 1},
        {"select N'{B}''s' x", Tok::TOK_STRING_LITERAL, "{B}'s", 1},
        {"select '{B}' x", Tok::TOK_STRING_LITERAL, "{B}", 0},
        {"select '{B}\\n{B}' x", Tok::TOK_STRING_LITERAL, "{B}\\n{B}", 0},
        // A backslash before a character: the pair is an escape, the
        // character's second byte is not.
        {"select 'a\\{B}''' x", Tok::TOK_STRING_LITERAL, "a\\{B}'", 1},
        {"select '{B}'\n  '{B}' x", Tok::TOK_STRING_LITERAL, "{B}{B}", 0},
        {"select \"{B}\"\"x\" x", Tok::TOK_QUOTED_IDENTIFIER, "{B}\"x", 1},
        {"select `{T}``x` x", Tok::TOK_BACKTICK_IDENTIFIER, "{T}`x", 1},
        {"select [{R}]]x{R}] x", Tok::TOK_BRACKET_IDENTIFIER, "{R}]x{R}", 1},
        {"select {d '{B}'} x", Tok::TOK_JDBC_DATE_ESCAPE, "{B}", 0},
        {"select {escape '{B}'} x", Tok::TOK_JDBC_LIKE_ESCAPE_ESCAPE, "{B}", 0},
        {"select /* {B}{R}{T}{O} */ '{B}' x", Tok::TOK_STRING_LITERAL, "{B}", 0},
        {"select -- {B}{R}\n'{B}' x", Tok::TOK_STRING_LITERAL, "{B}", 0},
        // Runs long enough to be taken from the caller's text in one step.
        {"select '" + longB + "''" + longB + "' x", Tok::TOK_STRING_LITERAL,
         longB + "'" + longB, 1},
        {"select [" + longR + "]]" + longR + "] x", Tok::TOK_BRACKET_IDENTIFIER,
         longR + "]" + longR, 1},
        {"select /*" + longB + "{O}*/ '{B}' x", Tok::TOK_STRING_LITERAL, "{B}", 0},
    };
    for (const Page& page : pages) {
        const CodePageBytes bytes = bytesOf(page.charset);
        ASSERT_TRUE(bytes.asciiTrails) << page.charset;
        for (const QuotedCase& c : cases) {
            const std::string text = local(page, c.text);
            SCOPED_TRACE(std::string(page.charset) + ": " + c.text.substr(0, 60));
            Scanner scanner(text.c_str(), true, false);
            scanner.readCodePage(bytes);
            std::vector<ScannedToken> tokens;
            try {
                tokens = scanTokens(scanner);
            } catch (const SQLEngine::SQLError& error) {
                ADD_FAILURE() << error.getText();
                continue;
            }
            ASSERT_EQ(tokens.size(), 4u);
            EXPECT_EQ(tokens[0].code, Tok::TOK_SELECT);
            EXPECT_EQ(tokens[1].code, c.code);
            const std::string content = local(page, c.content);
            EXPECT_TRUE(tokens[1].text == content);
            EXPECT_EQ(tokens[1].length, static_cast<int>(content.size()) + c.folded);
            EXPECT_EQ(tokens[2].code, Tok::TOK_IDENTIFIER);
            EXPECT_EQ(tokens[2].offset, static_cast<int>(text.size()) - 1);
        }
    }
}

TEST(ScannerCodePage, WordsOutsideQuotesKeepTheirSecondBytes) {
    for (const Page& page : pages) {
        const CodePageBytes bytes = bytesOf(page.charset);
        SCOPED_TRACE(page.charset);
        // A name of such characters is refused whole, not read as a bracket
        // or backtick opening at its second byte.
        for (const char* word : {"{O}", "{T}", "{B}{R}"}) {
            const std::string text = local(page, std::string("select ") + word + " from t");
            Scanner scanner(text.c_str());
            scanner.readCodePage(bytes);
            try {
                scanTokens(scanner);
                ADD_FAILURE() << "no error for " << word;
            } catch (const SQLEngine::SQLError& error) {
                EXPECT_EQ(error.getSqlcode(), SqlCode::SyntaxError);
                EXPECT_EQ(std::string(error.getText()),
                          "syntax error on line 1\n" + text + "\n       ^ expected ASCII identifier got " +
                              local(page, word) + "\n");
            }
        }
    }
}

TEST(ScannerCodePage, WithoutSuchACodePageTheBytesReadAsTheyAre) {
    // In UTF-8 or Latin-1 0x5C is a backslash wherever it stands: 95 5C
    // before a quote is an escaped quote ending the literal.
    const std::string text = "select '\x95\x5c''s' x";
    Scanner scanner(text.c_str());
    scanner.readCodePage(CodePageBytes());
    const std::vector<ScannedToken> tokens = scanTokens(scanner);
    ASSERT_GE(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].code, Tok::TOK_STRING_LITERAL);
    EXPECT_EQ(tokens[1].text, "\x95\x5c");
    EXPECT_EQ(tokens[2].code, Tok::TOK_STRING_LITERAL);
    EXPECT_EQ(tokens[2].text, "s");
}

TEST(ScannerCodePage, StatementEndsReadLineByLine) {
    // Lines as a statement reader hands them over; each statement's ';'
    // stands at the end of its last line.
    const std::vector<std::string> lines = {
        "select [{R}] as v,\n", "  `{T}` from dual;\n", "select '{B}\n", "''s' as v;\n",
        "select {O} as x;\n",   "select /* {B}\n",        "{R} */ 1 as v;\n",
    };
    for (const Page& page : pages) {
        const CodePageBytes bytes = bytesOf(page.charset);
        SCOPED_TRACE(page.charset);
        StatementEnd end;
        end.readCodePage(bytes);
        std::string text;
        std::vector<size_t> found;
        std::vector<size_t> expected;
        for (const std::string& line : lines) {
            text += local(page, line);
            if (line.find(';') != std::string::npos)
                expected.push_back(text.size() - 2);
            const std::string moved = text;
            end.scan(moved.c_str(), moved.size());
            found.insert(found.end(), end.semicolons().begin(), end.semicolons().end());
            EXPECT_EQ(end.ending(), line == "select '{B}\n"     ? StatementEnd::Ending::InsideQuotes
                                    : line == "select /* {B}\n" ? StatementEnd::Ending::InsideComment
                                                                : StatementEnd::Ending::Plain)
                << line;
        }
        EXPECT_EQ(found, expected);
    }
}

}  // namespace
