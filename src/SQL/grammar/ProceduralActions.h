// Node builders of the trigger rules and of the procedural statements that
// trigger, function and procedure bodies (and top-level blocks) are made of.
#pragma once

#include "SQL/SourceRange.h"
#include "SQL/SyntaxType.h"
#include "SQL/grammar/SemanticValue.h"

class SQLParse;
class Syntax;

namespace kelsql::parser {

class Scanner;

// The six slots every trigger node has, in slot order.
struct TriggerParts {
    Syntax* name;      // the trigger's Name
    Syntax* target;    // the table's Identifier, or OnDatabase
    Syntax* options;   // List218 of event and state options as written
    Syntax* language;  // SQLLanguage or JavaLanguage
    Syntax* body;      // Location of an external trigger, or the Statement list
    Syntax* level;     // RowLevelTrigger or StatementLevelTrigger
};

// CreateTrigger or UpgradeTrigger[6] over `parts`. With an AS token the node
// also keeps the source text that follows it, so the body can be stored as
// written.
Syntax* makeTrigger(SQLParse& parse, SyntaxType kind, const SourceRange& range,
                    const TriggerParts& parts, const SemanticValue* as, const Scanner& scanner);

// The slots of an external trigger: Location over the quoted string, and the
// row level such a trigger always has.
TriggerParts externalTriggerParts(SQLParse& parse, Syntax* name, Syntax* target, Syntax* options,
                                  Syntax* language, Syntax* location);

// Assignment ranged at the equals sign: the variables of `targets` (their
// list left out of the tree), then the value.
Syntax* makeAssignment(SQLParse& parse, const SourceRange& range, Syntax* targets, Syntax* value);

// Variable(Identifier(name), type, initial): with a value the third slot is
// Assignment(Identifier(name), value), the two Identifier nodes distinct
// nodes over the one name.
Syntax* makeVariable(SQLParse& parse, Syntax* name, Syntax* type, const SourceRange& equals,
                     Syntax* value);
Syntax* makeVariable(SQLParse& parse, Syntax* name, Syntax* type);

// A FOR body that starts right after the loop's query: one flat Statement
// list of `first` followed by the statements of `rest`.
Syntax* makeLoopBody(SQLParse& parse, Syntax* first, Syntax* rest);

}  // namespace kelsql::parser
