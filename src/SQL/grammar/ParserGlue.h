// What the generated parser calls outside its own tables: the token source
// and the helpers its actions share.
#pragma once

#include "SQL/grammar/SemanticValue.h"

class SQLParse;
class Syntax;

namespace kelsql::parser {

class Scanner;

// The next token of the statement: its external code, with `value` filled.
// The parse's trace, when on, learns the code.
int yylex(SemanticValue* value, Scanner& scanner, SQLParse& parse);

// A phrase whose node is not built yet: no node, location kept.
inline void withoutNode(SemanticValue& value) noexcept {
    value.node = nullptr;
}

// A new empty generic list owned by the parse.
Syntax* newEmptyList(SQLParse& parse);

}  // namespace kelsql::parser
