// The wording of syntax errors: the conventional "syntax error, unexpected X,
// expecting A or B" built from the parse tables, and its rewording into the
// client's own "expected A or B got X".
#pragma once

#include <string>
#include <string_view>

namespace kelsql::parser {

// Replaces the first occurrence of `find` by `replacement` (erases it when the
// replacement is empty); nothing happens when `find` does not occur.
void replaceFirst(std::string& text, std::string_view find, std::string_view replacement);

// A symbol name as messages print it: quotes of an alias dropped unless the
// alias holds an apostrophe, a comma or a backslash (so "," keeps them).
std::string printableSymbolName(std::string_view storedName);

// True for the token classes whose offending source text replaces their name.
bool isLiteralTokenName(std::string_view printableName);

// "syntax error, unexpected U[, expecting E1[ or E2...]]" from printable
// names; `expectedCount` is 0 to 4.
std::string conventionalSyntaxError(std::string_view unexpected, const std::string* expected,
                                    int expectedCount);

// Rewords a conventional message; `currentToken` is the source text of the
// token the parser stopped at. The result ends with a newline.
std::string rewordSyntaxError(std::string message, std::string_view currentToken);

}  // namespace kelsql::parser
