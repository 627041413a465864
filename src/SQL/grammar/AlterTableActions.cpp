// Node builders of the ALTER TABLE rules.
#include "SQL/grammar/AlterTableActions.h"

#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/ActionHelpers.h"

namespace kelsql::parser {

namespace {

bool isList(Syntax* node) {
    return node && node->getType() == SyntaxType::List218;
}

}  // namespace

// A subcommand that is not a list, null included, becomes the one child of a new List218, so the
// caller always gets a list back.
Syntax* startSubcommandList(SQLParse& parse, Syntax* subcommand) {
    if (isList(subcommand))
        return subcommand;
    // The list takes emptyRange, so its extent comes only from its children.
    return parse.makeNode1(SyntaxType::List218, emptyRange, subcommand);
}

// list must be non-null. Splicing keeps nulls and order: [A] followed by List218(B, C) gives [A,
// B, C].
void appendSubcommand(Syntax* list, Syntax* subcommand) {
    if (isList(subcommand))
        appendChildren(list, subcommand);
    else
        list->addChild(subcommand);
}

Syntax* makeColumnChange(SQLParse& parse, const SourceRange& range, Syntax* column, Syntax* type,
                         Syntax* qualifiers) {
    // The same column node sits under both AlterField and Field.
    Syntax* field = parse.makeNode3(SyntaxType::Field, emptyRange, column, type, qualifiers);
    return parse.makeNode2(SyntaxType::AlterField, range, column, field);
}

Syntax* makeQualifierList(SQLParse& parse, const SourceRange& range, Syntax* qualifier) {
    Syntax* list = parse.makeNode(SyntaxType::List218, range);
    // Without a qualifier the list is empty but still carries the range.
    if (qualifier)
        list->addChild(qualifier);
    return list;
}

Syntax* makeRenamedField(SQLParse& parse, Syntax* newName) {
    return parse.makeNode3(SyntaxType::Field, emptyRange, newName, nullptr, nullptr);
}

}  // namespace kelsql::parser
