// Node builders the statement, query and session-command actions share.
#pragma once

#include <initializer_list>
#include <string>

#include "SQL/SourceRange.h"
#include "SQL/SyntaxType.h"
#include "SQL/grammar/SemanticValue.h"

class SQLParse;
class Syntax;
class SymbolMap;

namespace kelsql::parser {

// A node of `children.size()` slots, slot i holding the i-th child (nulls
// stay empty slots).
Syntax* makeSlots(SQLParse& parse, SyntaxType kind, const SourceRange& range,
                  std::initializer_list<Syntax*> children);

// Select[3]: the query, the locking clause, and the slot views fill later.
Syntax* makeSelect(SQLParse& parse, Syntax* query, Syntax* locking);

// Appends to a list node; the list widens over the item.
inline void appendChild(Syntax* list, Syntax* item);

// The message for an outer join that lacks its condition; empty when the
// join kind may go without one.
std::string joinWithoutConditionError(SyntaxType kind);

// The root of a text: a lone procedural statement goes into a Statement list
// so that the runner always sees a list for procedural code.
Syntax* wrapLoneProceduralStatement(SQLParse& parse, Syntax* statement);

// Adds a further top-level statement, turning the first one into a Statement
// list when it is not one yet; an empty further statement changes nothing.
Syntax* appendTopLevelStatement(SQLParse& parse, Syntax* statements, Syntax* next);

}  // namespace kelsql::parser

#include "SQL/Syntax.h"

inline void kelsql::parser::appendChild(Syntax* list, Syntax* item) {
    list->addChild(item);
}

namespace kelsql::parser {

// The values of DEFAULT VALUES: one tuple without values.
Syntax* makeDefaultValuesTuple(SQLParse& parse);

// VALUES followed by a query: one tuple whose only value is the query.
Syntax* makeQueryTuple(SQLParse& parse, const SourceRange& range, Syntax* select);

// An EXPLAIN option whose value is a keyword, kept as an upper-cased name.
Syntax* makeKeywordOption(SQLParse& parse, SymbolMap& symbols, SyntaxType kind,
                          const SemanticValue& option, const SemanticValue& keyword);

// A SHOW query as a statement: SELECT <show> FROM SYSTEM.DUAL.
Syntax* makeShowSelect(SQLParse& parse, Syntax* show);

}  // namespace kelsql::parser

namespace kelsql::parser {

// What TRIM removes and from where: List218[2] of the characters (Blank397
// when none are given) and the side node of `side`.
Syntax* makeTrimSides(SQLParse& parse, const SourceRange& range, Syntax* characters,
                      SyntaxType side);

}  // namespace kelsql::parser
