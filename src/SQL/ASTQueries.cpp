// Tree queries over the fixed library of syntax-tree patterns.
#include "SQL/ASTQueries.h"

#include <atomic>
#include <mutex>

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"
#include "SQL/BuiltinSymbols.h"

namespace ASTMatch {

namespace {

// The ten patterns; built once, never freed.
struct PatternLibrary {
    // Each field is set once in buildPatternLibrary and only read afterwards. Several are read by
    // the queries below, for example indexHintTablePattern by resolveTableReference.
    MatcherPtr qualifiedAllColumnsPattern;
    MatcherPtr containsSelectExprPattern;
    MatcherPtr containsTransactionControlPattern;
    MatcherPtr quotedStringSecondPattern;
    MatcherPtr locationSecondPattern;
    MatcherPtr cursorNamePattern;
    MatcherPtr indexHintTablePattern;
    MatcherPtr statementKindPattern;
    MatcherPtr literalArgumentsPattern;
    MatcherPtr parameterPattern;
};

// Builds every matcher on the heap and returns the library without publishing it.
// initPatternLibrary calls it under its lock, so it runs at most once per process unless it
// throws; in that case nothing is stored and the next call tries again.
PatternLibrary* buildPatternLibrary() {
    using T = SyntaxType;
    auto* library = new PatternLibrary;
    library->qualifiedAllColumnsPattern =
        And(NodeType(T::Identifier), LastChild(NodeType(T::AllColumns)));
    library->containsSelectExprPattern = Find(FindOptions{0, 0, 1}, NodeType(T::SelectExpr));
    library->containsTransactionControlPattern =
        Find(FindOptions{0, 2, 0}, MatchSyntaxCategory(toUnderlying(SyntaxCategory::Transaction)));
    library->quotedStringSecondPattern = ChildMatches(1, NodeType(T::QuotedString));
    library->locationSecondPattern = ChildMatches(1, NodeType(T::Location));
    library->cursorNamePattern =
        ofType(T::Cursor, LastChild(named(NodeType(T::Name), "cursor name")));
    // Matches a useIndex or skipIndex hint whose child 0 is an Identifier holding either one Name
    // (captured as table name) or exactly two Names (schema name, then table name). For example,
    // Identifier(Name s, Name t) captures s and t.
    library->indexHintTablePattern = And(
        Or(NodeType(T::UseIndexHint), NodeType(T::SkipIndexHint)),
        ChildMatches(
            0, Or(ofType(T::Identifier, onlyChild(named(NodeType(T::Name), "table name"))),
                  ofType(T::Identifier,
                         And(HasCount(2), ChildMatches(0, named(NodeType(T::Name), "schema name")),
                             ChildMatches(1, named(NodeType(T::Name), "table name")))))));
    library->statementKindPattern =
        Or(MatcherList{NodeType(T::SelectClause), NodeType(T::Insert137), NodeType(T::Insert138),
                       NodeType(T::Update), NodeType(T::Delete), NodeType(T::Replace139),
                       NodeType(T::Replace140)});
    library->literalArgumentsPattern = allChildren(NodeType(
        std::vector<SyntaxType>{T::Parameter169, T::Number, T::DecimalNumber,
                                T::ScientificNotationNumber, T::QuotedString, T::List218}));
    library->parameterPattern =
        findAll(ofType(T::Parameter169,
                       And(HasCount(2), ChildMatches(1, named(NodeType(T::Number), "parameter")))));
    return library;
}

// The pointer stays null until the first build completes. The release store in initPatternLibrary
// pairs with the acquire loads, so a reader that sees the pointer also sees every matcher it
// points to.
std::atomic<PatternLibrary*> patternLibrary{nullptr};

PatternLibrary& patterns() {
    initPatternLibrary();
    return *patternLibrary.load(std::memory_order_acquire);
}

}  // namespace

// This is double-checked: the acquire load is the fast path after the first build. The mutex lets
// only one thread build, and the re-check under the lock stops a thread that waited from building
// a second library. A relaxed load is enough there because the lock already orders it after the
// earlier store.
void initPatternLibrary() {
    if (patternLibrary.load(std::memory_order_acquire))
        return;
    static std::mutex buildLock;
    std::lock_guard<std::mutex> guard(buildLock);
    if (!patternLibrary.load(std::memory_order_relaxed))
        patternLibrary.store(buildPatternLibrary(), std::memory_order_release);
}

bool isQualifiedAllColumns(Syntax* node) {
    return patterns().qualifiedAllColumnsPattern->matches(node);
}

bool containsSelectExpr(Syntax* node) {
    return patterns().containsSelectExprPattern->matches(node);
}

bool containsTransactionControl(Syntax* node) {
    return patterns().containsTransactionControlPattern->matches(node);
}

std::vector<Syntax*> findParameters(Syntax* root) {
    MatchAccumulator captures;
    if (patterns().parameterPattern->matches(root, captures))
        return captures.getAll("parameter");
    return {};
}

Symbol* findCursorName(Syntax* node) {
    MatchAccumulator captures;
    if (patterns().cursorNamePattern->matches(node, captures))
        return captures.getSingle("cursor name")->getSymbol();
    return nullptr;
}

// The outputs are assigned only after the match succeeds, so when it throws, both keep their
// previous values. For a hint on t, schema becomes the empty built-in name and table becomes t;
// for s.t, schema is s and table is t.
void resolveTableReference(Syntax* node, RefPtr<Symbol>& schema, RefPtr<Symbol>& table) {
    MatchAccumulator captures;
    if (!patterns().indexHintTablePattern->matches(node, captures))
        throw SQLEngine::SQLError(SqlCode::InvalidTableReference, "invalid table reference");
    Syntax* schemaName = captures.getOptional("schema name");
    Syntax* tableName = captures.getSingle("table name");
    schema =
        RefPtr<Symbol>(schemaName ? schemaName->getSymbol() : &builtinSymbol(BuiltinName::Empty));
    table = RefPtr<Symbol>(tableName->getSymbol());
}

Syntax* findParentNode(Syntax* node, Syntax* root) {
    // The pattern is built on each call because it embeds the node. It captures a node that has
    // node itself, by identity, as a direct child. When node is the root or is not in the tree,
    // nothing matches and the result is null.
    MatcherPtr parentPattern = named(findAll(findChild(IsIdentical(node))), "parent");
    MatchAccumulator captures;
    if (!parentPattern->matches(root, captures))
        return nullptr;
    return captures.getSingle("parent");
}

}  // namespace ASTMatch
