// Node builders of the transaction, DROP and other schema-statement rules.
#include "SQL/grammar/DdlActions.h"

#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/ActionHelpers.h"

namespace kelsql::parser {

Syntax* makeNameSlots(SQLParse& parse, const SourceRange& listRange, Syntax* name, bool withClause,
                      SyntaxType clause, const SourceRange& clauseRange) {
    // The list always has two slots, so readers can index slot 1 even when no clause was written.
    Syntax* list = parse.makeNodeWithSlots(SyntaxType::List218, listRange, 2);
    list->setChild(0, name);
    // The clause node has no children; its presence alone records the option.
    if (withClause)
        list->setChild(1, parse.makeNode(clause, clauseRange));
    return list;
}

Syntax* makeNodeFromSlots(SQLParse& parse, SyntaxType kind, const SourceRange& range, Syntax* slots,
                          std::initializer_list<Syntax*> extra) {
    // slots must be non-null.
    const int count = slots->getCount();
    // The copied slots come first and extra follows them: slots [name, null] with extra {x} gives
    // three children [name, null, x].
    Syntax* node = parse.makeNodeWithSlots(kind, range, count + static_cast<int>(extra.size()));
    for (int i = 0; i < count; ++i)
        node->setChild(i, slots->getChild(i));
    int next = count;
    for (Syntax* child : extra)
        node->setChild(next++, child);
    return node;
}

Syntax* makeSlotNode(SQLParse& parse, SyntaxType kind, const SourceRange& range,
                     std::initializer_list<Syntax*> children) {
    // There is exactly one slot per initializer element, so fillSlots never writes past the end.
    Syntax* node = parse.makeNodeWithSlots(kind, range, static_cast<int>(children.size()));
    fillSlots(node, children);
    return node;
}

// The node needs at least as many slots as there are children. Slots beyond the list are left
// untouched.
void fillSlots(Syntax* node, std::initializer_list<Syntax*> children) {
    int slot = 0;
    for (Syntax* child : children)
        node->setChild(slot++, child);
}

Syntax* makeTableParameter(SQLParse& parse, SyntaxType mode, Syntax* name, Syntax* columns) {
    // name is placed twice, once inside Identifier and once as mode's first child. Every node here
    // uses emptyRange.
    Syntax* table =
        parse.makeNode2(SyntaxType::Table213, emptyRange,
                        parse.makeNode1(SyntaxType::Identifier, emptyRange, name), nullptr);
    return parse.makeNode2(mode, emptyRange, name,
                           parse.makeNode2(SyntaxType::ResultSet, emptyRange, table, columns));
}

void requireListBeforeComma(Syntax* list, const SemanticValue& comma, Scanner& scanner) {
    // The error uses comma.offset itself, not the offset after the token.
    if (!list)
        reportSyntaxError(scanner, comma.offset, "expected parameter declaration got \",\"");
}

}  // namespace kelsql::parser
