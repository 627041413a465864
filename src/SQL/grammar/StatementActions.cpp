// Node builders the statement, query and session-command actions share.
#include "SQL/grammar/StatementActions.h"

#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/ActionHelpers.h"

namespace kelsql::parser {

Syntax* makeSlots(SQLParse& parse, SyntaxType kind, const SourceRange& range,
                  std::initializer_list<Syntax*> children) {
    // The slot count equals the number of children given. A null child is skipped, so its slot
    // stays empty while later children keep their positions.
    Syntax* node = parse.makeNodeWithSlots(kind, range, static_cast<int>(children.size()));
    int slot = 0;
    for (Syntax* child : children) {
        if (child)
            node->setChild(slot, child);
        ++slot;
    }
    return node;
}

Syntax* makeSelect(SQLParse& parse, Syntax* query, Syntax* locking) {
    // The third slot is left null.
    return makeSlots(parse, SyntaxType::Select, emptyRange, {query, locking, nullptr});
}

// Only LeftOuter, RightOuter and FullOuter yield a message, built from the kind's name: "<name>
// join requires an "ON" clause". Any other kind gives an empty string.
std::string joinWithoutConditionError(SyntaxType kind) {
    switch (kind) {
    case SyntaxType::LeftOuter:
    case SyntaxType::RightOuter:
    case SyntaxType::FullOuter:
        return std::string(getSyntaxTypeName(kind)) + " join requires an \"ON\" clause";
    default:
        return {};
    }
}

namespace {

// These are the roots that wrapLoneProceduralStatement puts into a Statement list.
bool isProceduralRoot(SyntaxType kind) {
    switch (kind) {
    case SyntaxType::ForSelect:
    case SyntaxType::ForInsert:
    case SyntaxType::ForExecute:
    case SyntaxType::While:
    case SyntaxType::IfThenElse:
    case SyntaxType::Declaration:
    case SyntaxType::Return:
    case SyntaxType::Break:
    case SyntaxType::Continue:
        return true;
    default:
        return false;
    }
}

}  // namespace

Syntax* wrapLoneProceduralStatement(SQLParse& parse, Syntax* statement) {
    // A null statement, or one of any other kind, is returned as it is.
    if (statement && isProceduralRoot(statement->getType()))
        return parse.makeNode1(SyntaxType::Statement, emptyRange, statement);
    return statement;
}

Syntax* appendTopLevelStatement(SQLParse& parse, Syntax* statements, Syntax* next) {
    if (!next)
        return statements;
    // Example: S1 then S2 gives Statement(S1, S2). A third statement S3 then finds a Statement
    // root and is appended to the same list.
    if (!statements || statements->getType() != SyntaxType::Statement)
        statements = parse.makeNode1(SyntaxType::Statement, emptyRange, statements);
    statements->addChild(next);
    return statements;
}

}  // namespace kelsql::parser

#include "SQL/BuiltinSymbols.h"
#include "SQL/grammar/ExpressionActions.h"

namespace kelsql::parser {

Syntax* makeDefaultValuesTuple(SQLParse& parse) {
    // The outer list holds one row, and that row is an empty list with zero values.
    return parse.makeNode1(SyntaxType::List218, emptyRange,
                           parse.makeNode(SyntaxType::List218, emptyRange));
}

Syntax* makeQueryTuple(SQLParse& parse, const SourceRange& range, Syntax* select) {
    // Takes the query from slot 0 of the Select and drops the Select node. A null select gives a
    // SelectExpr with a null child.
    Syntax* query =
        parse.makeNode1(SyntaxType::SelectExpr, emptyRange, select ? select->getChild(0) : nullptr);
    // Only the outer list carries the range; the inner row list is emptyRange.
    return parse.makeNode1(SyntaxType::List218, range,
                           parse.makeNode1(SyntaxType::List218, emptyRange, query));
}

Syntax* makeKeywordOption(SQLParse& parse, SymbolMap& symbols, SyntaxType kind,
                          const SemanticValue& option, const SemanticValue& keyword) {
    // The range spans from the option token to the keyword token.
    return parse.makeNode1(kind, makeRange(option, keyword),
                           makeKeywordName(parse, symbols, keyword));
}

Syntax* makeShowSelect(SQLParse& parse, Syntax* show) {
    // Six slots, of which only slot 1 (selection list) and slot 2 (FROM join) are filled below.
    Syntax* clause = parse.makeNodeWithSlots(SyntaxType::SelectClause, emptyRange, 6);
    Syntax* dual = parse.makeNameNode(SyntaxType::Name, emptyRange,
                                      RefPtr<Symbol>(&builtinSymbol(BuiltinName::Dual)));
    Syntax* system = parse.makeNameNode(SyntaxType::Name, emptyRange,
                                        RefPtr<Symbol>(&builtinSymbol(BuiltinName::System)));
    // Table213(Identifier(SYSTEM, DUAL), null): the second slot stays null.
    Syntax* table =
        parse.makeNode2(SyntaxType::Table213, emptyRange,
                        parse.makeNode2(SyntaxType::Identifier, emptyRange, system, dual), nullptr);
    clause->setChild(1, parse.makeNode1(SyntaxType::SelectionList, emptyRange, show));
    clause->setChild(2, parse.makeNode1(SyntaxType::Join, emptyRange, table));
    // Select, QueryExpression and SelectClause are chained through slot 0 of each.
    Syntax* query = parse.makeNodeWithSlots(SyntaxType::QueryExpression, emptyRange, 3);
    Syntax* select = parse.makeNodeWithSlots(SyntaxType::Select, emptyRange, 3);
    select->setChild(0, query);
    query->setChild(0, clause);
    return select;
}

}  // namespace kelsql::parser

namespace kelsql::parser {

Syntax* makeTrimSides(SQLParse& parse, const SourceRange& range, Syntax* characters,
                      SyntaxType side) {
    // When no characters are given, a Blank397 node is used.
    if (!characters)
        characters = parse.makeNode(SyntaxType::Blank397, emptyRange);
    // Always two slots: the characters first, then a new node of kind `side`.
    return makeSlots(parse, SyntaxType::List218, range,
                     {characters, parse.makeNode(side, emptyRange)});
}

}  // namespace kelsql::parser
