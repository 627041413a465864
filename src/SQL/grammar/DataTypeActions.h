// Node builders and checks of the data-type rules: object sizes, date-time
// precisions and decimal precisions and scales.
#pragma once

#include "SQL/grammar/SemanticValue.h"

class SQLParse;
class SymbolMap;
class Syntax;

namespace kelsql::parser {

class Scanner;

// The most digits an exact decimal of the value model holds.
inline constexpr int64_t maximumDecimalPrecision = 25000;

// ObjectSize holding the size as written, upper-cased (2k gives 2K).
Syntax* makeObjectSize(SQLParse& parse, SymbolMap& symbols, const SemanticValue& size);

// A fractional-seconds precision lies in 0..9; reported after the parenthesis.
void checkDateTimePrecision(Scanner& scanner, const SemanticValue& open, Syntax* precision);

// PrecisionAndScale(precision, scale or null) once the precision is at
// least 1 (and at most 25000 without a scale) and the scale, when given,
// lies in 0..precision.
Syntax* makePrecisionAndScale(SQLParse& parse, Scanner& scanner, const SemanticValue& open,
                              Syntax* precision, const SemanticValue* comma, Syntax* scale,
                              const SemanticValue& close);

}  // namespace kelsql::parser
