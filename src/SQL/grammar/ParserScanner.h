// What the parser and its helpers read from the statement's scanner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "SQL/Scanner.h"

namespace kelsql::parser {

inline const char* statementText(const Scanner& scanner) noexcept {
    return scanner.getSourceText();
}

inline size_t statementLength(const Scanner& scanner) noexcept {
    return std::strlen(scanner.getSourceText());
}

// Offset and source length of the token scanned last (a quoted token with
// its delimiters); end of input leaves them as they were.
inline int32_t lastTokenOffset(const Scanner& scanner) noexcept {
    return scanner.getCurrentTokenOffset();
}

inline int32_t lastTokenLength(const Scanner& scanner) noexcept {
    return scanner.getCurrentTokenSourceLength();
}

// Throws the SQL error with line, source line and caret.
[[noreturn]] inline void reportError(const Scanner& scanner, int code, int32_t offset,
                                     const std::string& message) {
    scanner.reportError(code, offset, message);
}

}  // namespace kelsql::parser
