// Node builders of the function-call rules: the general call with its
// aggregate checks and window clause, and the JDBC date and time escapes.
#pragma once

#include "SQL/SyntaxType.h"
#include "SQL/grammar/SemanticValue.h"

class SQLParse;
class Syntax;

namespace kelsql::parser {

class Scanner;

// name(bits) followed by an optional WITHIN GROUP list or window clause:
// Function220 (category 3 for the aggregates) or WindowFunction.
Syntax* makeGeneralCall(SQLParse& parse, Scanner& scanner, Syntax* name, Syntax* bits,
                        const SemanticValue& close, Syntax* withinOrWindow);

// ALL or DISTINCT appended to the argument list as its last child.
Syntax* appendArgumentMarker(SQLParse& parse, SyntaxType marker, const SemanticValue& keyword,
                             Syntax* list);

// Cast(QuotedString content, type[1]) for {d '...'}, {t '...'} and {ts '...'}.
Syntax* makeJdbcDateTime(SQLParse& parse, const SemanticValue& escape, SyntaxType type);

}  // namespace kelsql::parser
