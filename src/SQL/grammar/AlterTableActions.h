// Node builders of the ALTER TABLE rules: the flat subcommand list and the
// AlterField(column, Field(...)) form every column change takes.
#pragma once

#include "SQL/SourceRange.h"

class SQLParse;
class Syntax;

namespace kelsql::parser {

// The statement's list from its first subcommand: a parenthesised ADD or
// DROP column list is the list itself, anything else becomes its one element.
Syntax* startSubcommandList(SQLParse& parse, Syntax* subcommand);
// Appends a subcommand, splicing a column list's elements in order so that
// lists never nest.
void appendSubcommand(Syntax* list, Syntax* subcommand);

// AlterField(column, Field(column, type, qualifiers)): one name node under
// both, the Field without a range of its own.
Syntax* makeColumnChange(SQLParse& parse, const SourceRange& range, Syntax* column, Syntax* type,
                         Syntax* qualifiers);
// A qualifier list ranged over `range`, holding `qualifier` when there is one.
Syntax* makeQualifierList(SQLParse& parse, const SourceRange& range, Syntax* qualifier);
// Field(newName, null, null): the target of RENAME and RENAME INDEX.
Syntax* makeRenamedField(SQLParse& parse, Syntax* newName);

}  // namespace kelsql::parser
