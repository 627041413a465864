// Tokens of several megabytes: the scanner must keep their text, lengths and
// offsets exact, and the parser must carry them into the tree whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompactTree.h"
#include "ScanTokens.h"

namespace {

using kelsql::parser::Scanner;

constexpr size_t fourMegabytes = size_t{4} << 20;

// Repeats a short pattern to `size` bytes so a shifted or lost chunk shows.
std::string filler(const std::string& pattern, size_t size) {
    std::string out;
    out.reserve(size);
    while (out.size() < size)
        out += pattern;
    out.resize(size);
    return out;
}

void replaceAll(std::string& text, const std::string& marker, const std::string& by) {
    for (size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + by.size()))
        text.replace(at, marker.size(), by);
}

TEST(ScannerLongTokens, TextLengthAndOffsetsStayExact) {
    const std::string head = filler("abc,;\t()0123456789 ", fourMegabytes);
    const std::string tail = filler("xyz\n", 1000);
    const std::string ident = filler("Col Name_7 ", fourMegabytes);
    const std::string word = "w" + filler("ord_#9", fourMegabytes - 1);
    // A doubled quote inside the literal folds to one and counts in its length.
    const std::string sql =
        "SELECT '" + head + "''" + tail + "' AS \"" + ident + "\", " + word + " FROM t";
    Scanner scanner(sql.c_str());
    std::vector<ScannedToken> tokens = scanTokens(scanner);
    ASSERT_EQ(tokens.size(), 9u);

    EXPECT_EQ(tokens[1].code, Tok::TOK_STRING_LITERAL);
    EXPECT_TRUE(tokens[1].text == head + "'" + tail);
    EXPECT_EQ(tokens[1].length, static_cast<int>(head.size() + tail.size() + 2));
    EXPECT_EQ(tokens[1].offset, 7);

    const int asOffset = static_cast<int>(7 + 1 + head.size() + 2 + tail.size() + 1 + 1);
    EXPECT_EQ(tokens[2].code, Tok::TOK_AS);
    EXPECT_EQ(tokens[2].offset, asOffset);
    EXPECT_EQ(tokens[3].code, Tok::TOK_QUOTED_IDENTIFIER);
    EXPECT_TRUE(tokens[3].text == ident);
    EXPECT_EQ(tokens[3].length, static_cast<int>(ident.size()));
    EXPECT_EQ(tokens[3].offset, asOffset + 3);

    const int wordOffset = static_cast<int>(asOffset + 3 + ident.size() + 2 + 2);
    EXPECT_EQ(tokens[4].code, Tok::TOK_COMMA);
    EXPECT_EQ(tokens[5].code, Tok::TOK_IDENTIFIER);
    EXPECT_TRUE(tokens[5].text == word);
    EXPECT_EQ(tokens[5].offset, wordOffset);
    EXPECT_EQ(tokens[6].code, Tok::TOK_FROM);
    EXPECT_EQ(tokens[6].offset, static_cast<int>(wordOffset + word.size() + 1));
    EXPECT_EQ(tokens[7].code, Tok::TOK_IDENTIFIER);
    EXPECT_EQ(tokens[8].code, 0);
    EXPECT_EQ(tokens[8].offset, static_cast<int>(sql.size()));
}

TEST(ScannerLongTokens, ParserKeepsLongLiteralAndDelimitedIdentifier) {
    // The tree of the same statement over short texts, with the long texts put
    // in: the parser must see the long tokens exactly as the short ones.
    const std::string folded = filler("It's 4 MB of text; ", fourMegabytes);
    std::string doubled;
    for (char c : folded) {
        doubled += c;
        if (c == '\'')
            doubled += c;
    }
    SQLParse small;
    std::string expected = statementTree(small, "SELECT 'LITERALMARK' FROM t");
    replaceAll(expected, "LITERALMARK", folded);
    SQLParse parse;
    std::string tree = statementTree(parse, "SELECT '" + doubled + "' FROM t");
    EXPECT_EQ(tree.size(), expected.size());
    EXPECT_TRUE(tree == expected) << tree.substr(0, 200);

    // A delimited name longer than a name may be is scanned whole and refused
    // by the parser, with the caret at its start; the message shows its line
    // whole and quotes the name's first 256 bytes.
    const std::string shortName = "N" + filler("ame ", 200);
    const std::string longName = "N" + filler("ame ", fourMegabytes);
    expected = statementTree(small, "SELECT a FROM\n  \"" + shortName + "\" x");
    ASSERT_NE(expected.find("expected name to be <= 128 characters got " + shortName),
              std::string::npos)
        << expected;
    replaceAll(expected, shortName, longName);
    ASSERT_TRUE(expected.ends_with("got " + longName));
    expected.resize(expected.size() - longName.size());
    expected += longName.substr(0, 256) + "...";
    tree = statementTree(parse, "SELECT a FROM\n  \"" + longName + "\" x");
    EXPECT_EQ(tree.size(), expected.size());
    EXPECT_TRUE(tree == expected) << tree.substr(0, 200);
}

TEST(ScannerLongTokens, ErrorsAfterALongTokenPointAtTheirLine) {
    const std::string literal = filler("0123456789", fourMegabytes);
    SQLParse parse;
    EXPECT_EQ(statementTree(parse, "SELECT '" + literal + "'\n  FROM t WHERE a = 1x"),
              "error -1: syntax error on line 2\n  FROM t WHERE a = 1x\n                   ^ "
              "Numeric literal must be followed by space or delimiter character");
    const std::string open = "SELECT 1 FROM t WHERE\n  \"" + literal;
    std::string error = statementTree(parse, open);
    EXPECT_EQ(error.substr(0, 50), "error -51: syntax error on line 2\n  \"0123456789012");
    EXPECT_TRUE(error.ends_with(literal + "\n  ^ unterminated quoted identifier"))
        << error.substr(error.size() - 60);
}

}  // namespace

TEST(ScannerLongTokens, QuotedContentCutAtTheBufferEnd) {
    // The scanner reads 64 KiB at a time: a content, a doubled quote or a
    // closing quote cut by a read must come out as if read in one piece.
    struct Quoting {
        char open;
        char close;
        int token;
    };
    const Quoting quotings[] = {{'\'', '\'', Tok::TOK_STRING_LITERAL},
                                {'"', '"', Tok::TOK_QUOTED_IDENTIFIER},
                                {'`', '`', Tok::TOK_BACKTICK_IDENTIFIER},
                                {'[', ']', Tok::TOK_BRACKET_IDENTIFIER}};
    constexpr size_t readSize = size_t{64} << 10;
    for (const Quoting& quoting : quotings) {
        for (size_t size = readSize - 12; size <= readSize + 4; ++size) {
            for (bool folded : {false, true}) {
                SCOPED_TRACE(std::string(1, quoting.open) + " " + std::to_string(size) +
                             (folded ? " folded" : ""));
                std::string content = filler("ab\tc ", size);
                std::string written = content;
                if (folded) {
                    content += std::string(1, quoting.close) + "\\xtail";
                    written += std::string(2, quoting.close) + "\\xtail";
                }
                const std::string sql = "SELECT " + std::string(1, quoting.open) + written +
                                        std::string(1, quoting.close) + " x";
                Scanner scanner(sql.c_str());
                std::vector<ScannedToken> tokens = scanTokens(scanner);
                ASSERT_EQ(tokens.size(), 4u);
                EXPECT_EQ(tokens[1].code, quoting.token);
                EXPECT_TRUE(tokens[1].text == content);
                EXPECT_EQ(tokens[1].length, static_cast<int>(content.size()) + (folded ? 1 : 0));
                EXPECT_EQ(tokens[1].offset, 7);
                EXPECT_EQ(tokens[2].code, Tok::TOK_IDENTIFIER);
                EXPECT_EQ(tokens[2].offset, static_cast<int>(sql.size() - 1));
            }
        }
    }
}

TEST(ScannerLongTokens, WordsCutAtTheBufferEnd) {
    // A keyword or identifier cut by a 64 KiB read stays one word.
    constexpr size_t readSize = size_t{64} << 10;
    const std::string words = "current_timestamp &x selectx not in";
    for (size_t size = readSize - 40; size <= readSize + 2; ++size) {
        SCOPED_TRACE(size);
        const std::string sql = std::string(size, ' ') + words;
        Scanner scanner(sql.c_str());
        std::vector<ScannedToken> tokens = scanTokens(scanner);
        ASSERT_EQ(tokens.size(), 5u);
        const int at = static_cast<int>(size);
        EXPECT_EQ(tokens[0].code, Tok::TOK_CURRENT_TIMESTAMP);
        EXPECT_EQ(tokens[0].offset, at);
        EXPECT_EQ(tokens[1].code, Tok::TOK_IDENTIFIER);
        EXPECT_EQ(tokens[1].text, "&x");
        EXPECT_EQ(tokens[1].offset, at + 18);
        EXPECT_EQ(tokens[2].code, Tok::TOK_IDENTIFIER);
        EXPECT_EQ(tokens[2].text, "selectx");
        EXPECT_EQ(tokens[3].code, Tok::TOK_NOT_IN);
        EXPECT_EQ(tokens[3].offset, at + 29);
        EXPECT_EQ(tokens[4].code, 0);
    }
}

TEST(ScannerLongTokens, HelpLineCutAtTheBufferEnd) {
    // Semicolons (a token each) up to the 64 KiB read, then a line whose
    // leading blanks the read may cut: HELP stays the command there, and a
    // longer word stays a name.
    constexpr size_t readSize = size_t{64} << 10;
    for (size_t size = readSize - 16; size <= readSize + 4; ++size) {
        for (const std::string blanks : {" ", " \t  "}) {
            SCOPED_TRACE(std::to_string(size) + " blanks " + std::to_string(blanks.size()));
            const std::string head = std::string(size, ';') + "\n" + blanks;
            const int word = static_cast<int>(head.size());

            const std::string help = head + "HELP SELECT;";
            Scanner command(help.c_str(), true, false);
            std::vector<ScannedToken> tokens = scanTokens(command, static_cast<int>(size) + 10);
            ASSERT_EQ(tokens.size(), size + 4);
            EXPECT_EQ(tokens[size].code, Tok::TOK_HELP);
            EXPECT_EQ(tokens[size].offset, static_cast<int>(size) + 1);
            EXPECT_EQ(tokens[size + 1].code, Tok::TOK_HELP_TOPIC);
            EXPECT_EQ(tokens[size + 1].text, "SELECT");
            EXPECT_EQ(tokens[size + 1].offset, word + 5);
            EXPECT_EQ(tokens[size + 2].code, Tok::TOK_SEMI);

            const std::string name = head + "helper;";
            Scanner scanner(name.c_str(), true, false);
            tokens = scanTokens(scanner, static_cast<int>(size) + 10);
            ASSERT_EQ(tokens.size(), size + 3);
            EXPECT_EQ(tokens[size].code, Tok::TOK_IDENTIFIER);
            EXPECT_EQ(tokens[size].text, "helper");
            EXPECT_EQ(tokens[size].offset, word);
            EXPECT_EQ(tokens[size + 1].code, Tok::TOK_SEMI);
        }
    }
}

TEST(ScannerLongTokens, LongRunsBetweenEscapesAndFolds) {
    // A run of a quoted body long enough to be taken from the text in one
    // step, ended by each byte that can end it, then another such run: the
    // content, its length and the next token's place must come out as for
    // short runs.
    struct Quoting {
        const char* open;
        char close;
        const char* stop;      // what ends the first run, as written
        const char* folded;    // the same in the content
        int countedExtra;      // length beyond the content (folded quotes)
        int token;
    };
    const Quoting quotings[] = {
        {"'", '\'', "''", "'", 1, Tok::TOK_STRING_LITERAL},
        {"'", '\'', "\\n", "\\n", 0, Tok::TOK_STRING_LITERAL},
        {"'", '\'', "' \n '", "", 0, Tok::TOK_STRING_LITERAL},
        {"N'", '\'', "''", "'", 1, Tok::TOK_STRING_LITERAL},
        {"\"", '"', "\"\"", "\"", 1, Tok::TOK_QUOTED_IDENTIFIER},
        {"`", '`', "``", "`", 1, Tok::TOK_BACKTICK_IDENTIFIER},
        {"[", ']', "]]", "]", 1, Tok::TOK_BRACKET_IDENTIFIER},
    };
    constexpr size_t longRun = size_t{16} << 10;
    for (const Quoting& quoting : quotings) {
        for (size_t size : {longRun - 1, longRun, longRun + 1, size_t{3} << 20}) {
            SCOPED_TRACE(std::string(quoting.open) + " " + quoting.stop + " " +
                         std::to_string(size));
            const std::string first = filler("ab;c\n -", size);
            const std::string second = filler("xy'z\"`]", size);
            std::string secondWritten;
            for (char c : second)
                if (c != quoting.close)
                    secondWritten += c;
            const std::string sql = std::string("SELECT ") + quoting.open + first +
                                    quoting.stop + secondWritten + quoting.close + " x";
            Scanner scanner(sql.c_str());
            std::vector<ScannedToken> tokens = scanTokens(scanner);
            ASSERT_EQ(tokens.size(), 4u);
            EXPECT_EQ(tokens[1].code, quoting.token);
            const std::string content = first + quoting.folded + secondWritten;
            EXPECT_TRUE(tokens[1].text == content);
            EXPECT_EQ(tokens[1].length, static_cast<int>(content.size()) + quoting.countedExtra);
            EXPECT_EQ(tokens[1].offset, 7);
            EXPECT_EQ(tokens[2].code, Tok::TOK_IDENTIFIER);
            EXPECT_EQ(tokens[2].offset, static_cast<int>(sql.size() - 1));
        }
    }
}

TEST(ScannerLongTokens, ReadInPartsAnswersOpenAtEnd) {
    // A text read in parts that ends inside a literal answers openAtEnd, not
    // an error; given again longer, the scan goes on inside the literal.
    const std::string first = "select '" + filler("a;", size_t{40} << 10) + "\n";
    const std::string text = first + filler("b;", size_t{40} << 10) + "' ;\n";
    Scanner scanner(first.c_str(), true, false);
    scanner.readInParts();
    TokenValue value{};
    EXPECT_EQ(scanner.lex(&value), Tok::TOK_SELECT);
    EXPECT_EQ(scanner.lex(&value), Scanner::openAtEnd);
    EXPECT_EQ(scanner.getConstructStart(), 7);
    scanner.continueInput(text.c_str(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(scanner.lex(&value), Tok::TOK_STRING_LITERAL);
    EXPECT_EQ(scanner.lex(&value), Tok::TOK_SEMI);
    EXPECT_EQ(value.offset, static_cast<int>(text.size() - 2));
    EXPECT_EQ(scanner.lex(&value), 0);
}
