// Node builders of the function-call rules and the JDBC date and time escapes.
#include "SQL/grammar/FunctionCallActions.h"

#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/ActionHelpers.h"
#include "SQL/grammar/ExpressionActions.h"

namespace kelsql::parser {

namespace {

// The argument list without its ALL marker: ALL leaves no trace.
Syntax* withoutAllMarkers(SQLParse& parse, Syntax* list) {
    // Builds a fresh List218 over the same range and leaves the original list untouched. Children
    // that are null are kept; only non-null All nodes are skipped.
    Syntax* copy = parse.makeNode(SyntaxType::List218, list->getRange());
    const int count = list->getCount();
    for (int i = 0; i < count; ++i) {
        Syntax* child = list->getChild(i);
        if (!child || child->getType() != SyntaxType::All)
            copy->addChild(child);
    }
    return copy;
}

}  // namespace

// The name picks the kind, which is either an aggregate kind or Function220. The argument list
// then takes one of three paths: `*`, a non-empty list, or an empty list. The trailing part comes
// last: a window clause wraps the call, and otherwise it fills slot 2.
Syntax* makeGeneralCall(SQLParse& parse, Scanner& scanner, Syntax* name, Syntax* bits,
                        const SemanticValue& close, Syntax* withinOrWindow) {
    // A synthetic name (an empty part) names no aggregate.
    const SyntaxType kind =
        name->getCount() > 0 && name->getChild(0) ? aggregateKindOf(name) : SyntaxType::Function220;
    // The whole call is ranged at the closing token's value, not at the name.
    const SourceRange range = makeRange(close);
    Syntax* call;
    if (bits->getType() == SyntaxType::AllColumns) {
        if (kind != SyntaxType::Count)
            reportSyntaxError(scanner, static_cast<int32_t>(bits->getRange().begin),
                              "expected closing parenthesis got *");
        // count(*) ends up with no argument list, like count().
        call = makeFunctionCall(parse, range, name, {});
    } else if (bits->getCount() > 0) {
        Syntax* last = bits->getLastChild();
        // Only the last child is checked, because appendArgumentMarker adds ALL or DISTINCT as the
        // last child.
        if (last && last->getType() == SyntaxType::All) {
            checkAggregateSyntax(kind, last, scanner);
            // ALL is dropped by copying the list. DISTINCT stays in the list after its check.
            bits = withoutAllMarkers(parse, bits);
        } else if (last && last->getType() == SyntaxType::Distinct) {
            checkAggregateSyntax(kind, last, scanner);
        }
        call = makeFunctionCall(parse, range, name, {bits});
    } else {
        // The empty list has no position of its own: point at the call.
        if (kind == SyntaxType::Count)
            reportSyntaxError(scanner, static_cast<int32_t>(name->getRange().begin),
                              "count requires arguments");
        call = makeFunctionCall(parse, range, name, {});
    }
    // Example: sum(x) OVER (...) gives WindowFunction(call, window). On this path slot 2 and the
    // Aggregate category are not set on the call.
    if (withinOrWindow && withinOrWindow->getType() == SyntaxType::WindowClause) {
        checkAggregateSyntax(kind, withinOrWindow, scanner);
        return parse.makeNode2(SyntaxType::WindowFunction, range, call, withinOrWindow);
    }
    // A WITHIN GROUP list, or null, goes into slot 2.
    call->setChild(2, withinOrWindow);
    // Only aggregate kinds get the Aggregate category. Function220 calls keep the default.
    if (kind != SyntaxType::Function220)
        call->setCategory(toUnderlying(SyntaxCategory::Aggregate));
    return call;
}

Syntax* appendArgumentMarker(SQLParse& parse, SyntaxType marker, const SemanticValue& keyword,
                             Syntax* list) {
    // The marker node is ranged at its keyword. The same list is returned so the rule can hand it
    // on.
    list->addChild(parse.makeNode(marker, makeRange(keyword)));
    return list;
}

Syntax* makeJdbcDateTime(SQLParse& parse, const SemanticValue& escape, SyntaxType type) {
    const SourceRange range = makeRange(escape);
    // A null text becomes an empty string. The length comes from collectedLength, not from
    // escape.length.
    Syntax* text =
        parse.makeTextNode(SyntaxType::QuotedString, range, escape.text ? escape.text : "",
                           static_cast<size_t>(collectedLength(escape)));
    // The target type node is made with one empty slot.
    return parse.makeNode2(SyntaxType::Cast, range, text,
                           parse.makeNodeWithSlots(type, emptyRange, 1));
}

}  // namespace kelsql::parser
