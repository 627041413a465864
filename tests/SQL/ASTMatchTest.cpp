/*
 * Tests the syntax tree matchers: leaf matchers that test one property of a node, the And, Or, Not
 * and named combinators, and captures gathered in a MatchAccumulator. It also covers searches over
 * children and descendants set by Find's three numbers, and the queries built on the pattern
 * library. Each test builds its trees through its own SyntaxTreeFixture. The last test runs a
 * search on a 1 MB thread stack to check that a very deep tree ends in a Memory exhausted error.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "SQL/ASTMatch.h"
#include "SQL/ASTQueries.h"
#include "SQL/BuiltinSymbols.h"
#include "Support/SqlErrorExpect.h"
#include "SyntaxTreeFixture.h"
#include "ThreadWithStack.h"

namespace {

using namespace ASTMatch;
using T = SyntaxType;

class ASTMatchTest : public ::testing::Test {
protected:
    SyntaxTreeFixture tree;
};

// An And of no matchers is true, even for null, while an Or of none is false. Always and IsNull
// accept null; every leaf matcher in the list rejects it, HasCount(0) included.
TEST_F(ASTMatchTest, EmptyAndOrAndNullHandling) {
    Syntax* node = tree.node(T::Number);
    EXPECT_TRUE(And(MatcherList{})->matches(node));
    EXPECT_TRUE(And(MatcherList{})->matches(nullptr));
    EXPECT_FALSE(Or(MatcherList{})->matches(node));
    EXPECT_TRUE(Always()->matches(nullptr));
    EXPECT_TRUE(IsNull()->matches(nullptr));
    EXPECT_FALSE(IsNull()->matches(node));
    for (const MatcherPtr& leaf :
         {NodeType(T::Number), MatchSyntaxCategory(5), HasCount(0), IsIdentical(node),
          SemanticPredicate([](Syntax*) { return true; }), HasOptionalChild(0), LastChild(Always()),
          ChildMatches(0, Always())})
        EXPECT_FALSE(leaf->matches(nullptr));
}

TEST_F(ASTMatchTest, LeafMatchersTestOneProperty) {
    // The empty second slot still counts, so this Count node has a count of 2.
    Syntax* count = tree.node(T::Count, {tree.name("x"), nullptr});
    count->setCategory(3);
    EXPECT_TRUE(NodeType(std::vector<SyntaxType>{T::Number, T::Count})->matches(count));
    EXPECT_FALSE(NodeType(T::Number)->matches(count));
    EXPECT_TRUE(MatchSyntaxCategory(3)->matches(count));
    EXPECT_TRUE(HasCount(2)->matches(count));
    EXPECT_FALSE(HasCount(1)->matches(count));
    EXPECT_TRUE(IsIdentical(count)->matches(count));
    EXPECT_FALSE(IsIdentical(count)->matches(count->getChild(0)));
    EXPECT_TRUE(SemanticPredicate([](Syntax* n) { return n->getCount() == 2; })->matches(count));
    // The lowercase name matches the builtin COUNT through tree.name's default second argument.
    // With 0 it does not match, just as BuiltinSymbolsTest shows "count" at collation 0 differing
    // from COUNT.
    EXPECT_TRUE(MatchesSymbol(RefPtr<Symbol>(&builtinSymbol(BuiltinName::Count)))
                    ->matches(tree.name("count")));
    EXPECT_FALSE(MatchesSymbol(RefPtr<Symbol>(&builtinSymbol(BuiltinName::Count)))
                     ->matches(tree.name("count", 0)));
    EXPECT_FALSE(MatchesSymbol(Symbol::create("X", 0))->matches(count));
    // LastChild tests the final slot even when it is empty, and fails on a node with no children.
    EXPECT_TRUE(LastChild(IsNull())->matches(count));
    EXPECT_FALSE(LastChild(Always())->matches(tree.node(T::Number)));
}

TEST_F(ASTMatchTest, ChildMatchersStayWithinTheSlots) {
    Syntax* three = tree.own(new Syntax(T::List218, 3));
    // A three-slot node has slots 0 to 2, so slot 3 is rejected rather than read.
    EXPECT_FALSE(ChildMatches(3, Always())->matches(three));
    Syntax* four = tree.own(new Syntax(T::List218, 4));
    MatchAccumulator captures;
    EXPECT_TRUE(named(ChildMatches(3, Always()), "slot")->matches(four, captures));
    ASSERT_TRUE(captures.contains("slot"));
    // A matched empty slot is still recorded under its name, as a null capture.
    EXPECT_EQ(captures.getSingle("slot"), nullptr);
    EXPECT_TRUE(HasOptionalChild(3)->matches(four));
    EXPECT_FALSE(HasOptionalChild(4)->matches(four));
    // hasChild fails on an empty slot, while optionalChild accepts the empty slot without applying
    // NodeType.
    EXPECT_FALSE(hasChild(0)->matches(four));
    EXPECT_TRUE(optionalChild(0, NodeType(T::Number))->matches(four));
}

TEST_F(ASTMatchTest, FailedPartsKeepTheirCaptures) {
    Syntax* name = tree.name("t");
    MatchAccumulator captures;
    // Not inverts the result, but the named matcher inside it keeps the capture it recorded.
    EXPECT_FALSE(Not(named(NodeType(T::Name), "table name"))->matches(name, captures));
    EXPECT_EQ(captures.getSingle("table name"), name);
    EXPECT_EQ(captures.getOptional("absent"), nullptr);
    EXPECT_FALSE(captures.contains("absent"));
    // Adding "table name" a second time gives it two captures. From then on getOptional and
    // getSingle both fail their preconditions.
    captures.found("table name", name);
    // Each failure must carry code -17 and a message containing the failed precondition text
    // followed by ", file".
    auto failsWith = [](auto callable, const std::string& condition) {
        auto caught = catchSqlError(callable);
        ASSERT_TRUE(caught.has_value()) << condition;
        EXPECT_EQ(caught->code, -17);
        EXPECT_NE(caught->message.find("failed precondition " + condition + ", file"),
                  std::string::npos)
            << caught->message;
    };
    failsWith([&] { captures.getOptional("table name"); },
              "it == accumulator.end() || it->second.size() < 2");
    failsWith([&] { captures.getSingle("table name"); },
              "it != accumulator.end() && it->second.size() == 1");
    failsWith([&] { captures.getSingle("absent"); },
              "it != accumulator.end() && it->second.size() == 1");
    failsWith([&] { captures.getAll("absent"); }, "it != accumulator.end()");
}

TEST_F(ASTMatchTest, SearchOrderScopesAndDerivedTables) {
    // root(a, list(b, derived(c)), null) - names in pre-order a, b, c
    Syntax* a = tree.name("a");
    Syntax* b = tree.name("b");
    Syntax* c = tree.name("c");
    Syntax* derived = tree.node(T::DerivedTable, {c});
    Syntax* list = tree.node(T::List218, {b, derived});
    Syntax* root = tree.node(T::Select, {a, list, nullptr});

    MatchAccumulator all;
    // findAll collects every Name in pre-order, including c inside the derived table.
    EXPECT_TRUE(named(findAll(NodeType(T::Name)), "n")->matches(root, all));
    EXPECT_EQ(all.getAll("n"), (std::vector<Syntax*>{a, b, c}));

    MatchAccumulator first;
    // With {0, 0, 0} only the first match in pre-order, a, is captured.
    EXPECT_TRUE(named(Find({0, 0, 0}, NodeType(T::Name)), "n")->matches(root, first));
    EXPECT_EQ(first.getAll("n"), (std::vector<Syntax*>{a}));

    MatchAccumulator skipping;
    // With {1, 0, 1} the search collects a and b but not c, which lies below the DerivedTable.
    // Started on the derived table itself, it finds nothing at all.
    EXPECT_TRUE(named(Find({1, 0, 1}, NodeType(T::Name)), "n")->matches(root, skipping));
    EXPECT_EQ(skipping.getAll("n"), (std::vector<Syntax*>{a, b}));
    EXPECT_FALSE(Find({1, 0, 1}, Always())->matches(derived));

    // Scope 1: the children only, not the start node nor grandchildren.
    EXPECT_FALSE(Find({0, 1, 0}, NodeType(T::Select))->matches(root));
    EXPECT_FALSE(Find({0, 1, 0}, IsIdentical(b))->matches(root));
    EXPECT_TRUE(Find({0, 1, 0}, IsIdentical(list))->matches(root));
    EXPECT_TRUE(Find({0, 1, 0}, IsNull())->matches(root));  // the empty slot is tested
    // Scope 2: every level below, not the start node.
    EXPECT_FALSE(Find({0, 2, 0}, NodeType(T::Select))->matches(root));
    EXPECT_TRUE(Find({0, 2, 0}, IsIdentical(c))->matches(root));
}

// allChildren is true for a node without children and for null. It is false as soon as one slot
// fails NodeType, and an empty slot counts as a failure.
TEST_F(ASTMatchTest, AllChildren) {
    auto numbers = allChildren(NodeType(T::Number));
    EXPECT_TRUE(numbers->matches(tree.node(T::List218)));
    EXPECT_TRUE(numbers->matches(nullptr));
    EXPECT_TRUE(
        numbers->matches(tree.node(T::List218, {tree.node(T::Number), tree.node(T::Number)})));
    EXPECT_FALSE(numbers->matches(tree.node(T::List218, {tree.node(T::Number), tree.name("x")})));
    EXPECT_FALSE(numbers->matches(tree.node(T::List218, {tree.node(T::Number), nullptr})));
}

TEST_F(ASTMatchTest, QueriesOverThePatternLibrary) {
    // The queries below rely on the pattern library, so it is initialised before any of them runs.
    initPatternLibrary();
    Syntax* qualified = tree.node(T::Identifier, {tree.name("t"), tree.node(T::AllColumns)});
    EXPECT_TRUE(isQualifiedAllColumns(qualified));
    EXPECT_FALSE(isQualifiedAllColumns(tree.node(T::Identifier, {tree.name("t")})));

    Syntax* selectExpr = tree.node(T::SelectExpr);
    EXPECT_TRUE(containsSelectExpr(tree.node(T::List218, {selectExpr})));
    // A SelectExpr inside a DerivedTable is not counted.
    EXPECT_FALSE(
        containsSelectExpr(tree.node(T::List218, {tree.node(T::DerivedTable, {selectExpr})})));

    Syntax* commit = tree.node(T::Commit);
    EXPECT_TRUE(
        containsTransactionControl(tree.node(T::List218, {tree.node(T::List218, {commit})})));
    EXPECT_FALSE(containsTransactionControl(commit));  // the start node is not looked at

    Syntax* p0 = tree.text(T::Number, "0");
    Syntax* p1 = tree.text(T::Number, "1");
    Syntax* statement =
        tree.node(T::List218, {tree.node(T::Parameter169, {tree.name("x"), p0}),
                               tree.node(T::Parameter169, {p1}),
                               tree.node(T::List218, {tree.node(T::Parameter169, {nullptr, p1})})});
    // The third parameter, nested one level deeper and repeating p1, adds nothing to the result.
    EXPECT_EQ(findParameters(statement), (std::vector<Syntax*>{p0, p1}));
    EXPECT_TRUE(findParameters(tree.node(T::List218)).empty());

    Syntax* cursorName = tree.name("c1");
    EXPECT_EQ(findCursorName(tree.node(T::Cursor, {tree.node(T::Select), cursorName})),
              cursorName->getSymbol());
    // The cursor name is taken from the second slot; with the name first, the result is null.
    EXPECT_EQ(findCursorName(tree.node(T::Cursor, {cursorName, tree.node(T::Select)})), nullptr);

    RefPtr<Symbol> schema = Symbol::create("stale", 0);
    RefPtr<Symbol> table;
    Syntax* schemaName = tree.name("s");
    Syntax* tableName = tree.name("t");
    resolveTableReference(tree.node(T::UseIndexHint, {tree.node(T::Identifier, {tableName})}),
                          schema, table);
    // A one-part identifier replaces the previous "stale" schema with the builtin Empty symbol.
    EXPECT_EQ(schema.get(), &builtinSymbol(BuiltinName::Empty));
    EXPECT_EQ(table.get(), tableName->getSymbol());
    resolveTableReference(
        tree.node(T::SkipIndexHint, {tree.node(T::Identifier, {schemaName, tableName})}), schema,
        table);
    EXPECT_EQ(schema.get(), schemaName->getSymbol());
    EXPECT_EQ(table.get(), tableName->getSymbol());
    // Three identifier parts, or an identifier that is not inside a hint node, raise -25.
    EXPECT_SQL_ERROR(resolveTableReference(
                         tree.node(T::UseIndexHint,
                                   {tree.node(T::Identifier, {schemaName, tableName, tableName})}),
                         schema, table),
                     -25, "invalid table reference");
    EXPECT_SQL_ERROR(resolveTableReference(tree.node(T::Identifier, {tableName}), schema, table),
                     -25, "invalid table reference");

    Syntax* leaf = tree.name("leaf");
    Syntax* parent = tree.node(T::List218, {nullptr, leaf});
    Syntax* root = tree.node(T::Not, {tree.node(T::Add, {parent})});
    // findParentNode returns the node whose slot holds the leaf, here skipping the empty first
    // slot. It gives null for the root itself and for a node outside the tree.
    EXPECT_EQ(findParentNode(leaf, root), parent);
    EXPECT_EQ(findParentNode(root, root), nullptr);
    EXPECT_EQ(findParentNode(tree.name("elsewhere"), root), nullptr);
}

// The chain holds 50000 Not nodes. catchSqlError runs inside the small-stack thread, so the error
// is caught there and handed out through `caught`.
TEST_F(ASTMatchTest, DeepSearchesStopWithMemoryExhausted) {
    // A chain far deeper than any stack: the search must fail cleanly.
    Syntax* chain = tree.node(T::Number);
    for (int i = 0; i < 50000; ++i)
        chain = tree.node(T::Not, {chain});
    std::optional<CaughtSqlError> caught;
    runWithStack(1024 * 1024, [&] {
        caught = catchSqlError([&] { findAll(NodeType(T::Name))->matches(chain); });
    });
    ASSERT_TRUE(caught.has_value());
    EXPECT_EQ(caught->code, -5);
    EXPECT_EQ(caught->message, "Memory exhausted");
}

}  // namespace
