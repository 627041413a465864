// Tree queries over a fixed library of patterns, built once per process.
#pragma once

#include <vector>

#include "SQL/ASTMatch.h"

namespace ASTMatch {

// Builds the pattern library if it is not built yet; safe under concurrent first use.
void initPatternLibrary();

// An Identifier whose last child is allColumns (t.*).
bool isQualifiedAllColumns(Syntax* node);
// A select-expr anywhere below, not looking into derived tables.
bool containsSelectExpr(Syntax* node);
// A transaction-control node anywhere below the node.
bool containsTransactionControl(Syntax* node);

// The number children of the two-child Parameter nodes, in search order.
std::vector<Syntax*> findParameters(Syntax* root);
// The name of a cursor node, or null.
Symbol* findCursorName(Syntax* node);
// Schema and table named by a useIndex or skipIndex hint; the schema is the
// empty built-in name when none is given. SqlCode::InvalidTableReference "invalid table
// reference" for any other node.
void resolveTableReference(Syntax* node, RefPtr<Symbol>& schema, RefPtr<Symbol>& table);
// The node that has the given node as a direct child, or null.
Syntax* findParentNode(Syntax* node, Syntax* root);

}  // namespace ASTMatch
