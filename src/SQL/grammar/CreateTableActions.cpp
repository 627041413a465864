// Node builders of the CREATE TABLE rules.
#include "SQL/grammar/CreateTableActions.h"

#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/ActionHelpers.h"

namespace kelsql::parser {

Syntax* makeTableDefinition(SQLParse& parse, SyntaxType kind, const SourceRange& range,
                            const TableDefinitionParts& parts) {
    // Eight slots are made up front so that each part keeps a fixed index. Slot 2 is never set
    // here.
    Syntax* table = parse.makeNodeWithSlots(kind, range, 8);
    table->setChild(0, parts.name);
    table->setChild(1, parts.columns);
    table->setChild(3, parts.modifiers);
    table->setChild(4, parts.ifNotExists);
    table->setChild(5, parts.temporaryKind);
    table->setChild(6, parts.partitioning);
    table->setChild(7, parts.rules);
    return table;
}

Syntax* makeCreateTableStatement(SQLParse& parse, const SourceRange& range, Syntax* table) {
    // The list and the statement get the same range. Only the statement is widened later, by
    // addTableDefinition.
    Syntax* tables = parse.makeNode1(SyntaxType::List218, range, table);
    return parse.makeNode1(SyntaxType::CreateTable, range, tables);
}

void addTableDefinition(Syntax* statement, Syntax* table) {
    // child 0 must be the List218 that makeCreateTableStatement made. A null table is still
    // appended, but it leaves the range unchanged.
    statement->getChild(0)->addChild(table);
    if (table)
        statement->extendRange(table->getRange());
}

Syntax* wrapBareConstraint(SQLParse& parse, Syntax* constraint) {
    // A null constraint passes through as null.
    if (constraint && constraint->getType() == SyntaxType::Check)
        return parse.makeNode1(SyntaxType::NamelessConstraint, emptyRange, constraint);
    return constraint;
}

}  // namespace kelsql::parser
