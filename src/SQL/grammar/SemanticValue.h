// The value each parser stack entry carries: for a token, its text and where
// it stands in the statement; for a phrase, a node, a number or a token value
// handed up, followed by the location of the phrase's first token.
#pragma once

#include <cstdint>
#include <type_traits>

class Syntax;

namespace kelsql::parser {

struct SemanticValue {
    // A new value (the parser's first lookahead, the bottom stack entry) is
    // all zero; the scanner then writes only what each token carries.
    union {
        const char* text =
            nullptr;     // token: its characters (not terminated; read `length` of them)
        Syntax* node;    // phrase: its node; null when the phrase is absent
        int32_t number;  // phrase: a node kind or small code
    };
    int32_t length = 0;  // characters of the token, or of the phrase's first token
    int32_t offset = 0;  // byte offset of that token in the statement text
};

static_assert(sizeof(SemanticValue) == 16, "stack entries copy 16-byte values");
static_assert(std::is_trivially_copyable_v<SemanticValue>, "values are copied as plain records");

}  // namespace kelsql::parser
