// The general lexer beneath the XML parser, with the options the parser
// does not use: comments, continuations, multi-character punctuation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Exception.h"
#include "Foundation/XmlLex.h"

namespace {

// Fixes the single punctuation characters to < > = !; the test supplies the null-terminated
// multi-character list, or null for none.
struct Lexer : XmlLex {
    explicit Lexer(const char* const* multi) : XmlLex("<>=!", multi) {}
};

// Collects each token as type:text until end of input. nextToken reads the first token, and
// takeText is what moves the loop on to the next one.
std::vector<std::string> tokens(XmlLex& lex) {
    std::vector<std::string> out;
    lex.nextToken();
    while (lex.getTokenType() != XmlLex::EndOfInput) {
        out.push_back(std::to_string(lex.getTokenType()) + ":" + lex.getTokenText());
        lex.takeText();
    }
    return out;
}

}  // namespace

// Comments, the backslash-newline continuation and blanks produce no tokens, and 12x splits into
// the number 12 and the name x. The type codes seen here are 1 for punctuation, 2 for names, 4 for
// numbers, 6 for double-quoted and 7 for single-quoted strings, with the quotes removed.
TEST(XmlLexTest, CommentsContinuationsAndMultiCharacterPunctuation) {
    static const char* const multi[] = {"<=", ">=", "!=", "<>", nullptr};
    Lexer lex(multi);
    lex.setLineComment("#");
    lex.setBlockComment("/*", "*/");
    lex.setContinuation('\\');
    // "><" is not listed, so it stays two tokens.
    lex.setText("a <= b # to the end\n/* block\n */ 12x 'x y' \"q\" !=c \\\n< >< \t=");
    EXPECT_EQ(tokens(lex),
              (std::vector<std::string>{"2:a", "1:<=", "2:b", "4:12", "2:x", "7:x y", "6:q",
                                        "1:!=", "2:c", "1:<", "1:>", "1:<", "1:="}));
    // After end of input the token text is a fixed marker, and asking for another token throws.
    EXPECT_STREQ(lex.getTokenText(), "-end-of-file-");
    try {
        lex.nextToken();
        FAIL();
    } catch (const XmlException& e) {
        EXPECT_STREQ(e.getMessage(), "expected token, got end-of-file");
    }
}

TEST(XmlLexTest, WithoutAListEveryPunctuationMarkIsOneToken) {
    Lexer lex(nullptr);
    lex.setText("<=>!");
    EXPECT_EQ(tokens(lex), (std::vector<std::string>{"1:<", "1:=", "1:>", "1:!"}));
    Lexer unterminated(nullptr);
    unterminated.setText("'open");
    // A quote that is never closed throws.
    EXPECT_THROW(unterminated.nextToken(), XmlException);
}
