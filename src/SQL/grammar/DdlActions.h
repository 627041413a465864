// Node builders of the transaction, DROP and other schema-statement rules:
// name-and-existence slot lists and statements that copy those slots.
#pragma once

#include <initializer_list>

#include "SQL/SourceRange.h"
#include "SQL/SyntaxType.h"
#include "SQL/grammar/SemanticValue.h"

class SQLParse;
class Syntax;

namespace kelsql::parser {

class Scanner;

// List218[2]: slot 0 the name, slot 1 a childless `clause` node (IfExists,
// IfNotExists) ranged over `clauseRange`, or empty when `withClause` is false.
Syntax* makeNameSlots(SQLParse& parse, const SourceRange& listRange, Syntax* name, bool withClause,
                      SyntaxType clause, const SourceRange& clauseRange);

// A statement node whose children are every slot of `slots` (nulls kept, so
// the child count never depends on what the user wrote), then `extra`.
Syntax* makeNodeFromSlots(SQLParse& parse, SyntaxType kind, const SourceRange& range, Syntax* slots,
                          std::initializer_list<Syntax*> extra = {});

// A node with one slot per given child, null children kept.
Syntax* makeSlotNode(SQLParse& parse, SyntaxType kind, const SourceRange& range,
                     std::initializer_list<Syntax*> children);
// Fills slots 0, 1, ... of a node made with slots, in order.
void fillSlots(Syntax* node, std::initializer_list<Syntax*> children);

// A routine parameter of kind `mode` whose type is a result table:
// mode(name, ResultSet(Table213(Identifier(name), null), columns)).
Syntax* makeTableParameter(SQLParse& parse, SyntaxType mode, Syntax* name, Syntax* columns);

// A parameter list that begins with a comma has no list to extend: a syntax
// error at the comma.
void requireListBeforeComma(Syntax* list, const SemanticValue& comma, Scanner& scanner);

}  // namespace kelsql::parser
