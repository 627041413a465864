/*
 * Tests Syntax nodes and SourceRange: range widening, child slots, the accessors and the internal
 * errors (code -17) they throw, reset, the spare word, dumping to a string or to the debug log,
 * clone, shiftRange, the row-value-tuple walk and deletion of owned subtrees. Most nodes come from
 * SyntaxTreeFixture, which deletes them when the test ends. Clones are not in the fixture, so each
 * test frees them itself with Syntax::deleteSubtree. The log test installs its hook only around
 * the single print call and clears it again, so later tests do not write into the capture.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Foundation/LogHook.h"
#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "Support/SqlErrorExpect.h"
#include "SyntaxTreeFixture.h"

namespace {

// Builds the std::string from the pointer and the length, so the dumps compare byte for byte
// whether or not the String ends in a terminator.
std::string text(const String& s) {
    return std::string(s.getString(), s.length());
}

// extend keeps the smaller begin and the larger end: [5,9) then [12,20) gives [5,20). An empty
// range such as [7,7) changes nothing. extendToToken covers offset to offset+length, here [1,3),
// which widens [3,4) to [1,4). shift(1) subtracts 1 from both ends.
TEST(SourceRange, ExtendWidensAndIgnoresEmptyRanges) {
    SourceRange range;
    EXPECT_FALSE(range.isSet());
    range.extend(5, 9);
    range.extend(12, 20);
    EXPECT_EQ(range, SourceRange(5, 20));
    EXPECT_EQ(range.getBegin(), 5u);
    EXPECT_EQ(range.getEnd(), 20u);
    range.extend(7, 7);
    EXPECT_EQ(range, SourceRange(5, 20));
    SourceRange empty;
    empty.extend(SourceRange(3, 4));
    EXPECT_EQ(empty, SourceRange(3, 4));
    TokenValue token{};
    token.offset = 1;
    token.length = 2;
    empty.extendToToken(token);
    EXPECT_EQ(empty, SourceRange(1, 4));
    empty.shift(1);
    EXPECT_EQ(empty, SourceRange(0, 3));
}

// setChild widens the parent only for a non-null child: [20,30) plus a child at [10,15) becomes
// [10,30). getLastChild returns whatever sits in the last slot, which is null here.
TEST(Syntax, ChildrenWidenTheRange) {
    SyntaxTreeFixture tree;
    Syntax* child = tree.node(SyntaxType::Number);
    child->extendRange(SourceRange(10, 15));
    Syntax* parent = tree.own(new Syntax(SyntaxType::List218, 2));
    parent->extendRange(SourceRange(20, 30));
    parent->setChild(1, nullptr);
    EXPECT_EQ(parent->getRange(), SourceRange(20, 30));
    parent->setChild(0, child);
    EXPECT_EQ(parent->getRange(), SourceRange(10, 30));
    EXPECT_EQ(parent->getChild(0), child);
    EXPECT_EQ(parent->getChild(1), nullptr);
    EXPECT_EQ(parent->getLastChild(), nullptr);

    // The constructors with children leave the range alone.
    Syntax* built = tree.own(new Syntax(SyntaxType::Add, child, nullptr));
    // The two-child constructor does not merge the children's ranges, so `built` stays unset
    // although `child` covers [10,15).
    EXPECT_FALSE(built->getRange().isSet());
    EXPECT_EQ(built->getCount(), 2);
}

// Index checks throw -17 with the index and the count in the message, both for a negative index
// and for one equal to the count.
TEST(Syntax, AccessorsAndTheirFailures) {
    SyntaxTreeFixture tree;
    Syntax* pair = tree.own(new Syntax(SyntaxType::List218, 2));
    EXPECT_SQL_ERROR(pair->getChild(2), -17, "Internal error: list->getChild(2) but count=2");
    EXPECT_SQL_ERROR(pair->getChild(-1), -17, "Internal error: list->getChild(-1) but count=2");

    EXPECT_STREQ(tree.node(SyntaxType::True)->getString(), "TRUE");
    EXPECT_STREQ(tree.node(SyntaxType::False)->getString(), "FALSE");
    // With the fixture's default collation of 2, the name is read back as "ORDERS".
    EXPECT_STREQ(tree.name("orders")->getString(), "ORDERS");
    Syntax* bare = tree.node(SyntaxType::Number);
    EXPECT_EQ(bare->getString(), nullptr);
    EXPECT_EQ(bare->getInt(), 0);
    EXPECT_EQ(tree.name("12")->getInt(), 0);  // a Name node has no text of its own

    // getLong skips the leading spaces and stops at the first non-digit, giving -4294967297, which
    // is -(2^32+1). Its low 32 bits are all ones, so getInt gives -1.
    Syntax* number = tree.text(SyntaxType::Number, "  -4294967297xyz");
    EXPECT_EQ(number->getLong(), -4294967297LL);
    EXPECT_EQ(number->getInt(), -1);  // low 32 bits
    EXPECT_DOUBLE_EQ(tree.text(SyntaxType::DecimalNumber, "2.5e3")->getDouble(), 2500.0);

    // A failed precondition throws -17 with a message that begins with the condition's text.
    // failsWith checks only that prefix, so any detail after the condition may change.
    auto precondition = [](const char* condition) {
        return std::string("Internal error: failed precondition ") + condition;
    };
    auto failsWith = [](auto callable, const std::string& prefix) {
        auto caught = catchSqlError(callable);
        ASSERT_TRUE(caught.has_value());
        EXPECT_EQ(caught->code, -17);
        EXPECT_EQ(caught->message.substr(0, prefix.size()), prefix) << caught->message;
    };
    // The text constructor refuses Name, and the symbol constructor accepts only Name with a
    // non-null symbol. getSymbol on a node without a symbol fails, and so does setText on a Name.
    failsWith([] { Syntax node(SyntaxType::Name, "x"); }, precondition("type != SyntaxType::Name"));
    failsWith([] { Syntax node(SyntaxType::Number, Symbol::create("x", 0)); },
              precondition("type == SyntaxType::Name"));
    failsWith([] { Syntax node(SyntaxType::Name, RefPtr<Symbol>()); }, precondition("symbol"));
    failsWith([&] { bare->getSymbol(); }, precondition("symbol"));
    failsWith([&] { pair->setChild(2, nullptr); }, precondition("n < getCount()"));
    failsWith([&] { tree.name("x")->setText("y"); }, precondition("type != SyntaxType::Name"));
}

// reset with a count of 0 keeps the three slots, while a count of 2 cuts them to two. Each reset
// replaces the category with the new type's default, clears the text and sets the spare word to
// all ones.
TEST(Syntax, ResetKeepsOrCutsSlotsAndRestoresTheCategory) {
    SyntaxTreeFixture tree;
    Syntax* node = tree.own(new Syntax(SyntaxType::List218, 3));
    node->setCategory(3);
    node->setText("gone");
    node->reset(SyntaxType::Commit, 0);
    EXPECT_EQ(node->getCount(), 3);
    EXPECT_EQ(node->getCategory(), toUnderlying(SyntaxCategory::Transaction));
    EXPECT_EQ(node->getString(), nullptr);
    node->reset(SyntaxType::Float, 2);
    EXPECT_EQ(node->getCount(), 2);
    EXPECT_EQ(node->getCategory(), toUnderlying(SyntaxCategory::DataType));
    EXPECT_EQ(node->getSpare(), UINT64_MAX);
}

// Every way a node is made goes through reset, which sets the spare word to
// all ones: the constructors, a parse's nodes and a copy.
TEST(Syntax, EveryNodeStartsWithTheSpareWordAllOnes) {
    // This covers a node made by a constructor, a fixture name node, a parent with children and a
    // text node.
    SyntaxTreeFixture tree;
    Syntax* name = tree.name("t");
    Syntax* root = tree.node(SyntaxType::Eql, {name, tree.text(SyntaxType::Number, "1")});
    for (Syntax* node : {tree.own(new Syntax(SyntaxType::Commit)), name, root, root->getChild(1)})
        EXPECT_EQ(node->getSpare(), UINT64_MAX) << node->getTypeName();
    // The clone is outside the fixture, so it is freed here with deleteSubtree.
    Syntax* copy = root->clone();
    EXPECT_EQ(copy->getSpare(), UINT64_MAX);
    EXPECT_EQ(copy->getChild(0)->getSpare(), UINT64_MAX);
    Syntax::deleteSubtree(copy);

    // The walk uses an explicit stack, visits every non-null child and checks each node. Requiring
    // more than five nodes shows that the parse produced a real tree and not just a root.
    SQLParse parse;
    Syntax* parsed = parse.parseStatement("select a from t where b = 1");
    ASSERT_NE(parsed, nullptr);
    std::vector<Syntax*> pending = {parsed};
    int seen = 0;
    while (!pending.empty()) {
        Syntax* node = pending.back();
        pending.pop_back();
        ++seen;
        EXPECT_EQ(node->getSpare(), UINT64_MAX) << node->getTypeName();
        for (int i = 0; i < node->getCount(); ++i)
            if (Syntax* child = node->getChild(i))
                pending.push_back(child);
    }
    EXPECT_GT(seen, 5);
}

// Each level indents by three spaces, starting from the level passed in. Every slot gets its own
// line, a null slot prints as "null", and the type name is followed by a space and then the node's
// text.
TEST(Syntax, PrintToStringDumpsOneLinePerSlot) {
    SyntaxTreeFixture tree;
    Syntax* list = tree.node(SyntaxType::List218, {tree.name("A"), nullptr});
    EXPECT_EQ(text(list->printToString(0)), "list \n   Name A\n   null\n");

    Syntax* nested = tree.node(SyntaxType::Add, {tree.text(SyntaxType::Number, "1"), list});
    EXPECT_EQ(text(nested->printToString(1)),
              "   add \n      number 1\n      list \n         Name A\n         null\n");
    nested->print("no listener: writes nothing");
}

// Captures what reaches the log through the foundation's hook.
struct CapturedLog {
    // The members are static because the hooks are plain function pointers. hasListeners returns
    // true, so print does not skip the writes.
    static inline std::vector<std::pair<uint64_t, std::string>> lines;
    static bool hasListeners() { return true; }
    static void write(uint64_t mask, const char* text) { lines.emplace_back(mask, text); }
};

TEST(Syntax, PrintWritesDumpLinesToTheDebugLog) {
    SyntaxTreeFixture tree;
    Syntax* list = tree.node(SyntaxType::List218, {tree.name("A"), nullptr});
    // The hooks object is static, so its address stays valid for as long as it is installed.
    static const LogHook::Hooks hooks{&CapturedLog::hasListeners, &CapturedLog::write};
    CapturedLog::lines.clear();
    LogHook::install(&hooks);
    list->print("title");
    LogHook::install(nullptr);
    const uint64_t debugDump =
        LogHook::Debug | (uint64_t(1) << 5);  // debug priority, category 1 "dump"
    // The title comes first and then one write per dump line, each with the same mask. The dump
    // starts one level deeper than printToString(0).
    const std::vector<std::pair<uint64_t, std::string>> expected = {{debugDump, "title\n"},
                                                                    {debugDump, "   list \n"},
                                                                    {debugDump, "      Name A\n"},
                                                                    {debugDump, "      null\n"}};
    EXPECT_EQ(CapturedLog::lines, expected);
}

// The root's range [4,11) comes from its children's [4,5) and [8,11) through addChild. The clone
// copies that range, the category, the slot count and the null slot.
TEST(Syntax, CloneCopiesTheWholeSubtree) {
    SyntaxTreeFixture tree;
    Syntax* name = tree.name("t");
    name->extendRange(SourceRange(4, 5));
    Syntax* literal = tree.text(SyntaxType::QuotedString, "x");
    literal->extendRange(SourceRange(8, 11));
    Syntax* root = tree.node(SyntaxType::Eql, {name, nullptr, literal});
    root->setCategory(3);

    Syntax* copy = root->clone();
    EXPECT_EQ(text(copy->printToString(0)), text(root->printToString(0)));
    EXPECT_EQ(copy->getRange(), SourceRange(4, 11));
    EXPECT_EQ(copy->getCategory(), 3);
    EXPECT_EQ(copy->getCount(), 3);
    EXPECT_EQ(copy->getChild(1), nullptr);
    EXPECT_NE(copy->getChild(0), name);
    // A Name copy points at the same symbol, while a text node gets its own copy of the string.
    EXPECT_EQ(copy->getChild(0)->getSymbol(), name->getSymbol());     // shared symbol
    EXPECT_NE(copy->getChild(2)->getString(), literal->getString());  // own text copy
    EXPECT_STREQ(copy->getChild(2)->getString(), "x");
    Syntax::deleteSubtree(copy);
}

// shiftRange(10) subtracts 10 from every set range in the subtree, so [12,14) becomes [2,4). An
// unset range is left unset.
TEST(Syntax, ShiftRangeMovesEverySetRangeBelow) {
    SyntaxTreeFixture tree;
    Syntax* leaf = tree.node(SyntaxType::Number);
    leaf->extendRange(SourceRange(12, 14));
    Syntax* open = tree.node(SyntaxType::List218, {leaf});  // takes [12,14)
    Syntax* root = tree.node(SyntaxType::Add, {open, nullptr});
    Syntax* unset = tree.node(SyntaxType::Number);
    root->addChild(unset);
    root->shiftRange(10);
    EXPECT_EQ(root->getRange(), SourceRange(2, 4));
    EXPECT_EQ(leaf->getRange(), SourceRange(2, 4));
    EXPECT_FALSE(unset->getRange().isSet());
}

// Only direct children are searched: a tuple inside a List218 child is not found.
TEST(Syntax, WalksFindRowValueTuplesAmongChildren) {
    SyntaxTreeFixture tree;
    Syntax* tuple = tree.node(SyntaxType::RowValueTuple);
    EXPECT_TRUE(tree.node(SyntaxType::InList, {nullptr, tuple})->hasRowValueTuple());
    EXPECT_FALSE(tree.node(SyntaxType::InList, {nullptr, tree.node(SyntaxType::List218, {tuple})})
                     ->hasRowValueTuple());
}

// Only the root is marked as owner, and none of these nodes is in a fixture, so deleting the root
// is the only release of all three nodes.
TEST(Syntax, OwningNodesDeleteTheirSubtree) {
    // Run under the address sanitizer: every node is freed exactly once.
    auto* leaf = new Syntax(SyntaxType::Name, Symbol::create("a", 0));
    // The null second slot must be skipped when the subtree is deleted.
    auto* middle = new Syntax(SyntaxType::List218, leaf, nullptr);
    auto* root = new Syntax(SyntaxType::Not, middle);
    root->setOwnsSubtree();
    delete root;
}

}  // namespace
