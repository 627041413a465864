// Node builders of the view statements (CREATE, CREATE OR REPLACE, UPGRADE
// and ALTER VIEW, plain and with a view-definition header).
#pragma once

#include "SQL/SourceRange.h"
#include "SQL/SyntaxType.h"
#include "SQL/grammar/SemanticValue.h"

class SQLParse;
class Syntax;

namespace kelsql::parser {

class Scanner;

// What a view statement names; `version` and `schema` come from the header
// and are both null in the plain forms.
struct ViewParts {
    Syntax* name;     // the view (Identifier)
    Syntax* aliases;  // the column aliases (List218) or null
    Syntax* query;    // the Select of the view's query
    Syntax* version;  // header: the version string (QuotedString)
    Syntax* schema;   // header: the schema (Identifier)
};

// kind[4] (plain) or kind[6] (header) with name, aliases and query in slots
// 0-2, slot 3 empty, version and schema in slots 4-5. The alias list also
// becomes slot 2 of the query's Select, and the node's text is the statement
// from `keyword` (CREATE, UPGRADE or ALTER) to the last token scanned.
Syntax* makeViewStatement(SQLParse& parse, const Scanner& scanner, SyntaxType kind,
                          const SourceRange& range, const SemanticValue& keyword,
                          const ViewParts& parts);

}  // namespace kelsql::parser
