// Node builders of the CREATE TABLE rules: the statement that gathers one or
// more table definitions, the eight-slot definition, and the wrapping of
// table constraints written in a column list.
#pragma once

#include "SQL/SourceRange.h"
#include "SQL/SyntaxType.h"

class SQLParse;
class Syntax;

namespace kelsql::parser {

// What one table definition holds; absent parts stay null. Slot 2 of the
// definition has no part here and is always empty.
struct TableDefinitionParts {
    Syntax* name = nullptr;           // slot 0: the table's identifier
    Syntax* columns = nullptr;        // slot 1: column definitions and constraints
    Syntax* modifiers = nullptr;      // slot 3: table modifiers or null
    Syntax* ifNotExists = nullptr;    // slot 4: IfNotExists or null
    Syntax* temporaryKind = nullptr;  // slot 5: Local/GlobalTemporaryTable for temporary tables
    Syntax* partitioning = nullptr;   // slot 6: partitioning or storage group of ordinary tables
    Syntax* rules = nullptr;          // slot 7: conflict-resolution rules (a list)
};

// kind[8] (CreateTable, UpgradeTable) with the parts in their slots.
Syntax* makeTableDefinition(SQLParse& parse, SyntaxType kind, const SourceRange& range,
                            const TableDefinitionParts& parts);

// CreateTable(List218(table)), both ranged over the CREATE keyword.
Syntax* makeCreateTableStatement(SQLParse& parse, const SourceRange& range, Syntax* table);
// A further definition after ", CREATE": into the statement's list, and the
// statement's range widened over it.
void addTableDefinition(Syntax* statement, Syntax* table);

// A constraint written in a column list without CONSTRAINT: only a CHECK is
// wrapped, in NamelessConstraint; the others stand as they are.
Syntax* wrapBareConstraint(SQLParse& parse, Syntax* constraint);

}  // namespace kelsql::parser
