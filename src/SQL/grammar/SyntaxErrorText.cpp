// The wording of syntax errors.
#include "SQL/grammar/SyntaxErrorText.h"

#include <array>

namespace kelsql::parser {

// rewordSyntaxError leans on this changing only the first match, so each entry of its rewrite
// table changes a message at most once.
void replaceFirst(std::string& text, std::string_view find, std::string_view replacement) {
    const size_t at = text.find(find);
    if (at != std::string::npos)
        text.replace(at, find.size(), replacement);
}

// Walks from the character after the opening quote and copies up to the closing quote, so a stored
// "(" prints as a bare (. A doubled backslash prints as one backslash. An apostrophe, a comma or
// any other backslash returns the stored name with its quotes.
std::string printableSymbolName(std::string_view storedName) {
    if (storedName.empty() || storedName.front() != '"')
        return std::string(storedName);
    std::string out;
    for (size_t i = 1; i < storedName.size(); ++i) {
        const char c = storedName[i];
        switch (c) {
        case '\'':
        case ',':
            return std::string(storedName);
        case '\\':
            if (i + 1 < storedName.size() && storedName[i + 1] == '\\') {
                out += '\\';
                ++i;
                break;
            }
            return std::string(storedName);
        case '"':
            return out;
        default:
            out += c;
        }
    }
    return std::string(storedName);  // no closing quote: leave it as stored
}

bool isLiteralTokenName(std::string_view name) {
    // These must match, character for character, the printable names the parse tables produce for
    // token classes that carry source text.
    static constexpr std::array<std::string_view, 8> literals = {
        "identifier", "backtick identifier", "decimal number", "quoted identifier",
        "number",     "hexidecimal number",  "string literal", "scientific notation number"};
    for (std::string_view literal : literals)
        if (name == literal)
            return true;
    return false;
}

// For example, unexpected FROM with expected {identifier, (} and a count of 2 gives "syntax error,
// unexpected FROM, expecting identifier or (".
std::string conventionalSyntaxError(std::string_view unexpected, const std::string* expected,
                                    int expectedCount) {
    std::string message = "syntax error, unexpected ";
    message += unexpected;
    for (int i = 0; i < expectedCount; ++i) {
        message += i == 0 ? ", expecting " : " or ";
        message += expected[i];
    }
    return message;
}

// Trace: "syntax error, unexpected identifier, expecting FROM" with currentToken foo. It loses its
// prefix, and the literal class "identifier" gives way to foo, giving "expected FROM got foo". The
// rewrite table then turns that into "expected FROM clause got foo" plus a newline.
std::string rewordSyntaxError(std::string message, std::string_view currentToken) {
    replaceFirst(message, "syntax error, ", "");
    // Removing the quoted comma alternative leaves two blanks, as in "expecting  FROM". The loop
    // at the end collapses them.
    replaceFirst(message, "\",\" or", "");
    replaceFirst(message, " or ;", "");

    static constexpr std::string_view unexpectedWord = "unexpected ";
    static constexpr std::string_view expectingWord = ", expecting ";
    const size_t u = message.find(unexpectedWord);
    if (u != std::string::npos) {
        const size_t uBegin = u + unexpectedWord.size();
        const size_t e = message.find(expectingWord, uBegin);
        // With no expecting list, the message becomes "unexpected" plus the token text, and only
        // when everything after "unexpected " is a literal class name.
        if (e == std::string::npos) {
            if (isLiteralTokenName(std::string_view(message).substr(uBegin)))
                message = std::string(unexpectedWord) + std::string(currentToken);
        } else {
            std::string got = message.substr(uBegin, e - uBegin);
            if (isLiteralTokenName(got))
                got = currentToken;
            message = "expected " + message.substr(e + expectingWord.size()) + " got " + got;
        }
    }

    // Applied in list order, each to its first occurrence only. A later entry therefore sees the
    // text the earlier ones left.
    static constexpr std::array<std::array<std::string_view, 2>, 9> rewrites = {{
        {"PAREN_CLOSE", "closing parenthesis"},
        {"expected ? or", "expected"},
        {"or ? or", "or"},
        {"or ? got", "got"},
        {"expected FROM got", "expected FROM clause got"},
        {"expected AUTOCOMMIT or AUTOCOMMIT_SP_MODE got", "expected statement got"},
        {"expected parenthesis or SELECT got", "expected SELECT got"},
        {"\",\"", ","},
        {"- or + or number", "number"},
    }};
    for (const auto& [find, replacement] : rewrites)
        replaceFirst(message, find, replacement);

    // Each pass removes one blank from the first pair it finds, so three blanks in a row take two
    // passes to become one.
    for (size_t blanks = message.find("  "); blanks != std::string::npos;
         blanks = message.find("  "))
        message.erase(blanks, 1);
    message += '\n';
    return message;
}

}  // namespace kelsql::parser
