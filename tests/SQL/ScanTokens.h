// Scans a whole text into a list of tokens for tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "SQL/Scanner.h"
#include "SQL/grammar/SQLGrammar.h"

using Tok = kelsql::parser::Parser::token;

struct ScannedToken {
    int code;
    std::string text;  // the value's characters up to its length (or the first NUL)
    int length;
    int offset;
};

inline std::vector<ScannedToken> scanTokens(kelsql::parser::Scanner& scanner, int limit = 1000) {
    std::vector<ScannedToken> tokens;
    for (int i = 0; i < limit; ++i) {
        TokenValue value{};
        value.text = nullptr;
        value.length = -1;
        value.offset = -1;
        int code = scanner.lex(&value);
        std::string text =
            value.text
                ? std::string(value.text, strnlen(value.text, value.length < 0 ? 0 : value.length))
                : "";
        tokens.push_back({code, text, value.length, value.offset});
        if (code == 0)
            break;
    }
    return tokens;
}
