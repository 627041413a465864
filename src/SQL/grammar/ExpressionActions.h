// Node builders of the expression, literal and name rules: literal text
// nodes, sign folding, CASE, names from identifier and keyword tokens, LIKE
// escapes and parameters.
#pragma once

#include <cstdint>
#include <string>

#include "SQL/SourceRange.h"
#include "SQL/SyntaxType.h"
#include "SQL/grammar/SemanticValue.h"

class SQLParse;
class SymbolMap;
class Syntax;

namespace kelsql::parser {

class Scanner;

// A childless node holding the token's characters, ranged over the token.
Syntax* makeTokenTextNode(SQLParse& parse, SyntaxType kind, const SemanticValue& token);

// The characters a quoted token collected: a doubled quote counts once, so
// this may be shorter than the token's length (which counts it twice).
int32_t collectedLength(const SemanticValue& token);

// QuotedString holding the literal's content; the range covers both quotes.
Syntax* makeStringLiteral(SQLParse& parse, const SemanticValue& token);

// Unary minus: folds into a numeric literal, cancels a Negate, else Negate.
Syntax* negate(SQLParse& parse, const SemanticValue& minus, Syntax* operand);

// A CASE without any WHEN is rejected (an error without position).
void requireCaseTest(Syntax* alternatives);

// Name node interning the token's text with the collation; the range is the
// token's, its end moved on by `extraEnd` (the delimiters of a quoted name).
Syntax* makeTokenName(SQLParse& parse, SymbolMap& symbols, const SemanticValue& token,
                      int32_t collation, int32_t extraEnd = 0);

// Name node for a keyword used as a name: its text folded to upper case.
Syntax* makeKeywordName(SQLParse& parse, SymbolMap& symbols, const SemanticValue& keyword);

// The LIKE escape character must be exactly one character long; otherwise
// the returned message is to be reported (empty when it is fine).
std::string escapeLengthError(const SemanticValue& token);

// Parameter169(name, Number n) with the statement's next parameter number.
Syntax* makeParameter(SQLParse& parse, Scanner& scanner, const SemanticValue& mark, Syntax* name,
                      const SourceRange& range);

}  // namespace kelsql::parser
