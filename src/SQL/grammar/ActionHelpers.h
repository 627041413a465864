// Helpers the grammar's actions share: node builders, ranges from token
// locations, name interning, source-text capture and the checks the grammar
// itself cannot express. Every report ends the parse by throwing.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "Foundation/RefPtr.h"
#include "SQL/SourceRange.h"
#include "SQL/Symbol.h"
#include "SQL/SyntaxType.h"
#include "SQL/grammar/SemanticValue.h"

class SQLParse;
class SymbolMap;
class Syntax;

namespace kelsql::parser {

class Scanner;

// The range actions give nodes that take their extent from their children
// alone. It is empty, so the factories never apply it.
extern const SourceRange emptyRange;

// Function220(name, arguments, null). A List218 first argument is the
// argument list itself; otherwise a new list holds the arguments up to the
// first null.
Syntax* makeFunctionCall(SQLParse& parse, const SourceRange& range, Syntax* name,
                         std::initializer_list<Syntax*> arguments);
Syntax* makeFunctionCall(SQLParse& parse, const SourceRange& range, RefPtr<Symbol> name,
                         std::initializer_list<Syntax*> arguments);

// Appends every child of source, nulls included, to target.
void appendChildren(Syntax* target, Syntax* source);

// The smallest range covering the given token locations.
SourceRange makeRange(const SemanticValue& a);
SourceRange makeRange(const SemanticValue& a, const SemanticValue& b);
SourceRange makeRange(const SemanticValue& a, const SemanticValue& b, const SemanticValue& c);
SourceRange makeRange(const SemanticValue& a, const SemanticValue& b, const SemanticValue& c,
                      const SemanticValue& d);

// Widens a node's range; a null node is left alone.
void extendNodeRange(Syntax* node, const SourceRange& range);

// The first offset at or after the token's end that is not a blank.
int32_t offsetAfterToken(const Scanner& scanner, const SemanticValue& location);

RefPtr<Symbol> internName(SymbolMap& symbols, const char* text, int32_t length, int32_t collation);
// The token's text, stored upper-cased and compared without regard to case.
RefPtr<Symbol> internFoldedName(SymbolMap& symbols, const SemanticValue& token);

// Count, Avg, Max182, Min181, Sum or ListAgg for the aggregates by name;
// Function220 otherwise.
SyntaxType aggregateKindOf(Syntax* name);

// Node text from the start token to the end of the last token scanned.
void captureSourceText(Syntax* node, const SemanticValue& start, const Scanner& scanner);
// Node text: the rest of the statement after the location, blanks skipped.
void captureRestOfInput(Syntax* node, const SemanticValue& location, const Scanner& scanner);
// Node text: the rest of the statement after the from node's range (all of
// it without a from node), blanks skipped.
void captureRestOfInput(Syntax* node, Syntax* from, const Scanner& scanner);

// Rejects aggregate and window functions in a WHERE condition (no position).
void checkWhereClause(Syntax* node);
// A name may have at most 128 bytes.
void checkNameLength(Syntax* name, Scanner& scanner);
// NOT NULL is no DEFAULT value.
void checkDefaultValue(Syntax* value, Scanner& scanner);
// A column cannot be both DEFAULT and GENERATED.
void checkGeneratedDefault(Syntax* attributes, Scanner& scanner);
// DISTINCT or ALL inside the parentheses needs an aggregate.
void checkAggregateSyntax(SyntaxType kind, Syntax* node, Scanner& scanner);
void checkIntRange(Syntax* node, Scanner& scanner, int32_t offset, int64_t minimum, int64_t maximum,
                   const char* message);
// Sets child `index`; with a message, a slot already filled is an error.
Syntax* setChildOnce(Syntax* node, int index, Syntax* child, Scanner& scanner, const char* message);

[[noreturn]] void reportSyntaxError(Scanner& scanner, int32_t offset, const char* message);
[[noreturn]] void notImplementedJoinType(Scanner& scanner, int32_t offset, SyntaxType kind);

}  // namespace kelsql::parser
