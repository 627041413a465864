// The byte classes of the scanner, checked byte by byte against the ranges
// the dialect defines (number delimiters, identifier characters, white space).
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "ScanTokens.h"
#include "Support/SqlErrorExpect.h"

namespace {

using kelsql::parser::Scanner;

// True when b lies inside any of the closed ranges, with both ends included; an empty list gives
// false.
bool inRanges(int b, std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [low, high] : ranges)
        if (b >= low && b <= high)
            return true;
    return false;
}

bool isWhite(int b) {
    return b == ' ' || b == '\t' || b == '\f' || b == '\r' || b == '\n';
}

// Besides white space, these ranges cover ASCII punctuation only; '#' (0x23), '&' (0x26), '@'
// (0x40), '\' (0x5C), '`' (0x60) and '~' (0x7E) fall between them, as do letters, digits and bytes
// from 0x80 up.
bool isNumberDelimiter(int b) {
    return isWhite(b) || inRanges(b, {{0x21, 0x22},
                                      {0x24, 0x25},
                                      {0x27, 0x2F},
                                      {0x3A, 0x3F},
                                      {0x5B, 0x5B},
                                      {0x5D, 0x5F},
                                      {0x7B, 0x7D}});
}

// Called only with bytes below 128, where std::isalnum in the default C locale accepts just ASCII
// letters and digits.
bool isIdentifierPart(int b) {
    return std::isalnum(b) || b == '_' || b == '#' || b == '$' || b == '&';
}

TEST(ScannerCharacterClasses, NumbersNeedADelimiterByte) {
    // Byte 0 is skipped because the scanner gets a C string, which a NUL would end early.
    for (int b = 1; b < 256; ++b) {
        std::string text = "1";
        text += static_cast<char>(b);
        // The trailing space ends a number the byte continues, so "15 " scans cleanly.
        text += ' ';
        Scanner scanner(text.c_str());
        auto caught = catchSqlError([&] { scanTokens(scanner); });
        bool numericError =
            caught && caught->message.find("Numeric literal must be followed") != std::string::npos;
        // Digits continue the number; K, M, G, T and P make an object size.
        bool continues = std::isdigit(b) || std::strchr("KMGTPkmgtp", b);
        // For example, byte 'e' is neither a delimiter, a digit nor a size letter, so "1e " must
        // fail with the numeric message, while ',' must not.
        EXPECT_EQ(numericError, !isNumberDelimiter(b) && !continues) << "byte " << b;
    }
}

TEST(ScannerCharacterClasses, IdentifiersAndWhiteSpaceByByte) {
    for (int b = 1; b < 128; ++b) {
        std::string text = "a";
        text += static_cast<char>(b);
        text += "a";
        Scanner scanner(text.c_str());
        std::vector<ScannedToken> tokens;
        auto caught = catchSqlError([&] { tokens = scanTokens(scanner); });
        // An identifier byte joins both letters into one word, as in "a$a", followed only by the
        // end token.
        if (isIdentifierPart(b)) {
            ASSERT_FALSE(caught) << "byte " << b;
            ASSERT_EQ(tokens.size(), 2u) << "byte " << b;
            EXPECT_EQ(tokens[0].code, Tok::TOK_IDENTIFIER);
            EXPECT_EQ(tokens[0].text, text);
        } else if (isWhite(b)) {
            ASSERT_FALSE(caught) << "byte " << b;
            EXPECT_EQ(tokens.size(), 3u) << "byte " << b;  // a, a, end
        } else if (!caught) {
            EXPECT_NE(tokens[0].text, text) << "byte " << b;
        }
    }
    // Vertical tab is not white space.
    EXPECT_SQL_ERROR(Scanner s("a\vb");
                     scanTokens(s), -1,
                     "syntax error on line 1\na\vb\n ^ unrecognized character \v");
}

}  // namespace
