// Helpers of the grammar's actions: function-call nodes, ranges, interning,
// captured source text and the semantic checks with their reports.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/SQLError.h"
#include "SQL/BuiltinSymbols.h"
#include "SQL/SQLParse.h"
#include "SQL/Scanner.h"
#include "SQL/SymbolMap.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/ActionHelpers.h"
#include "Support/SqlErrorExpect.h"

using namespace kelsql::parser;

namespace {

// Only offset and length are set; every other field stays zero.
SemanticValue location(int32_t offset, int32_t length) {
    SemanticValue value{};
    value.offset = offset;
    value.length = length;
    return value;
}

// The text of the SQL error a call throws, or "no error".
template <typename Call>
std::string reportOf(Call call, int* code = nullptr) {
    // catchSqlError is empty when the call returns normally. The code is written only when an
    // error was caught.
    auto caught = catchSqlError(call);
    if (!caught)
        return "no error";
    if (code)
        *code = caught->code;
    return caught->message;
}

// Nodes come from the SQLParse make functions. Names are interned in a separate SymbolMap,
// caseless-upper by default.
class ActionHelpers : public ::testing::Test {
protected:
    Syntax* leaf(SyntaxType type = SyntaxType::Number) {
        return parse.makeNode(type, SourceRange());
    }
    Syntax* name(const char* text, int collation = SymbolCollationCaselessUpper) {
        return parse.makeNameNode(
            SyntaxType::Name, SourceRange(),
            symbols.intern(text, std::char_traits<char>::length(text), collation));
    }

    SQLParse parse;
    SymbolMap symbols;
};

}  // namespace

// The result is Function220 with three slots: identifier, argument list and null. A list first
// argument goes in slot 1 unchanged and later arguments are dropped. Otherwise the arguments up to
// the first null are gathered into a new list, so {a, b, null, x} gives two. A builtin symbol is
// wrapped in an Identifier whose child reads "TRIM".
TEST_F(ActionHelpers, FunctionCallArguments) {
    Syntax* list = parse.makeNode(SyntaxType::List218, emptyRange);
    Syntax* a = leaf();
    Syntax* b = leaf();
    // A list first argument is the argument list; the rest is dropped.
    Syntax* call = makeFunctionCall(parse, SourceRange(0, 4), name("f"), {list, a, b});
    EXPECT_EQ(call->getType(), SyntaxType::Function220);
    ASSERT_EQ(call->getCount(), 3);
    EXPECT_EQ(call->getChild(1), list);
    EXPECT_EQ(list->getCount(), 0);
    EXPECT_EQ(call->getChild(2), nullptr);
    // Arguments up to the first null.
    call = makeFunctionCall(parse, SourceRange(0, 4), name("f"), {a, b, nullptr, leaf()});
    EXPECT_EQ(call->getChild(1)->getCount(), 2);
    // An absent first argument gives an empty list whatever follows.
    call = makeFunctionCall(parse, SourceRange(0, 4),
                            RefPtr<Symbol>(&builtinSymbol(BuiltinName::Trim)), {nullptr, a});
    EXPECT_EQ(call->getChild(1)->getType(), SyntaxType::List218);
    EXPECT_EQ(call->getChild(1)->getCount(), 0);
    EXPECT_EQ(call->getChild(0)->getType(), SyntaxType::Identifier);
    EXPECT_STREQ(call->getChild(0)->getChild(0)->getString(), "TRIM");
}

// A zero-length location adds nothing, so (7,0) alone stays unset. (3,4) and (10,2) give [3,12) in
// either order. In the four-way call (5,0) is skipped, and (1,1) through (9,3) give [1,12).
TEST_F(ActionHelpers, RangesFromTokenLocations) {
    EXPECT_EQ(makeRange(location(7, 0)), SourceRange());
    EXPECT_EQ(makeRange(location(3, 4), location(10, 2)), SourceRange(3, 12));
    EXPECT_EQ(makeRange(location(10, 2), location(3, 4)), SourceRange(3, 12));
    EXPECT_EQ(makeRange(location(1, 1), location(5, 0), location(9, 3), location(4, 1)),
              SourceRange(1, 12));
    // emptyRange never reaches a node.
    Syntax* node = parse.makeNode(SyntaxType::Statement, emptyRange);
    EXPECT_EQ(node->getRange(), SourceRange());
    // extendNodeRange widens a node and accepts a null node without effect.
    extendNodeRange(node, SourceRange(4, 6));
    EXPECT_EQ(node->getRange(), SourceRange(4, 6));
    extendNodeRange(nullptr, SourceRange(4, 6));
    Syntax* target = leaf(SyntaxType::List218);
    Syntax* source = parse.makeNode3(SyntaxType::List218, SourceRange(), leaf(), nullptr, leaf());
    // Every slot of the source is appended, nulls included, so the target gets three children with
    // a null in the middle.
    appendChildren(target, source);
    EXPECT_EQ(target->getCount(), 3);
    EXPECT_EQ(target->getChild(1), nullptr);
}

// The listed names map to their aggregate kinds in any spelling case. A longer word such as
// "counts" and other names give Function220.
TEST_F(ActionHelpers, AggregateKindsByName) {
    struct Case {
        const char* text;
        SyntaxType kind;
    };
    const Case cases[] = {
        {"count", SyntaxType::Count},
        {"Avg", SyntaxType::Avg},
        {"MAX", SyntaxType::Max182},
        {"min", SyntaxType::Min181},
        {"sum", SyntaxType::Sum},
        {"listagg", SyntaxType::ListAgg},
        {"counts", SyntaxType::Function220},
        {"upper", SyntaxType::Function220},
    };
    for (const Case& c : cases) {
        Syntax* identifier = parse.makeNode1(SyntaxType::Identifier, SourceRange(), name(c.text));
        EXPECT_EQ(aggregateKindOf(identifier), c.kind) << c.text;
    }
    // Anything but a name is an ordinary function.
    EXPECT_EQ(aggregateKindOf(parse.makeNode1(SyntaxType::Identifier, SourceRange(), nullptr)),
              SyntaxType::Function220);
    EXPECT_EQ(aggregateKindOf(parse.makeNode1(SyntaxType::Identifier, SourceRange(), leaf())),
              SyntaxType::Function220);
    // internFoldedName uppercases the token text before interning it; internName keeps the
    // collation it is given.
    const SemanticValue token{{"MiXeD"}, 5, 0};
    EXPECT_STREQ(internFoldedName(symbols, token)->getName(), "MIXED");
    EXPECT_EQ(internName(symbols, "MiXeD", 5, SymbolCollationExact)->getCollation(),
              SymbolCollationExact);
}

// A null clause passes. An aggregate, here a Function220 marked with category 3, throws code -1
// when it stands directly in the condition or inside a plain function's arguments. Under InSelect
// it is not reported. A WindowFunction node has its own message.
TEST_F(ActionHelpers, WhereClauseRejectsAggregatesOutsideSubqueries) {
    auto aggregate = [this] {
        Syntax* call =
            parse.makeNode3(SyntaxType::Function220, SourceRange(), name("COUNT"), leaf(), nullptr);
        call->setCategory(3);
        return call;
    };
    EXPECT_EQ(reportOf([] { checkWhereClause(nullptr); }), "no error");
    Syntax* direct = parse.makeNode2(SyntaxType::Gtr, SourceRange(), aggregate(), leaf());
    int code = 0;
    EXPECT_EQ(reportOf([&] { checkWhereClause(direct); }, &code),
              "Aggregate functions not allowed in WHERE clause");
    EXPECT_EQ(code, -1);
    // A plain function's arguments are searched.
    Syntax* plain =
        parse.makeNode3(SyntaxType::Function220, SourceRange(), name("ABS"),
                        parse.makeNode1(SyntaxType::List218, SourceRange(), aggregate()), nullptr);
    EXPECT_NE(reportOf([&] { checkWhereClause(plain); }), "no error");
    // A subquery may aggregate in its own select list.
    Syntax* subquery =
        parse.makeNode1(SyntaxType::InSelect, SourceRange(),
                        parse.makeNode1(SyntaxType::QueryExpression, SourceRange(), aggregate()));
    EXPECT_EQ(reportOf([&] { checkWhereClause(subquery); }), "no error");
    Syntax* window =
        parse.makeNode2(SyntaxType::Eql, SourceRange(), leaf(), leaf(SyntaxType::WindowFunction));
    EXPECT_EQ(reportOf([&] { checkWhereClause(window); }),
              "Window functions not allowed in WHERE clause");
}

TEST_F(ActionHelpers, ChecksReportWithLineAndCaret) {
    Scanner scanner("CREATE TABLE t\n  (a INTEGER)");
    SemanticValue value{};
    for (int i = 0; i < 4; ++i)  // CREATE TABLE t "(": the last token stands on line 2
        scanner.lex(&value);

    const std::string atParenthesis = "syntax error on line 2\n  (a INTEGER)\n  ^ ";
    Syntax* longName = parse.makeNameNode(
        SyntaxType::Name, SourceRange(17, 18),
        symbols.intern(std::string(129, 'n').c_str(), 129, SymbolCollationExact));
    // 129 characters are rejected and the name is appended to the message; 128 pass.
    EXPECT_EQ(
        reportOf([&] { checkNameLength(longName, scanner); }),
        "syntax error on line 2\n  (a INTEGER)\n  ^ expected name to be <= 128 characters got " +
            std::string(129, 'n'));
    Syntax* okName = parse.makeNameNode(SyntaxType::Name, SourceRange(),
                                        symbols.intern(std::string(128, 'n').c_str(), 128, 0));
    EXPECT_EQ(reportOf([&] { checkNameLength(okName, scanner); }), "no error");

    // NOT NULL is rejected as a column default, while a bare NULL passes.
    Syntax* notNull = parse.makeNode1(SyntaxType::Not, SourceRange(), leaf(SyntaxType::Null));
    EXPECT_EQ(reportOf([&] { checkDefaultValue(notNull, scanner); }),
              atParenthesis + "Invalid DEFAULT value for column.\n");
    EXPECT_EQ(reportOf([&] { checkDefaultValue(leaf(SyntaxType::Null), scanner); }), "no error");

    // An error is raised only when both a Generated and a DefaultValue child are present; either
    // one alone, in any slot, passes.
    Syntax* both = parse.makeNode3(SyntaxType::List218, SourceRange(), leaf(SyntaxType::Generated),
                                   nullptr, leaf(SyntaxType::DefaultValue));
    EXPECT_EQ(reportOf([&] { checkGeneratedDefault(both, scanner); }),
              atParenthesis + "Can't specify a DEFAULT value for a GENERATED column.\n");
    for (SyntaxType only : {SyntaxType::Generated, SyntaxType::DefaultValue}) {
        Syntax* one = parse.makeNode2(SyntaxType::List218, SourceRange(), nullptr, leaf(only));
        EXPECT_EQ(reportOf([&] { checkGeneratedDefault(one, scanner); }), "no error");
    }

    Syntax* call = parse.makeNode(SyntaxType::Function220, SourceRange(7, 12));
    EXPECT_EQ(reportOf([&] { checkAggregateSyntax(SyntaxType::Function220, call, scanner); }),
              "syntax error on line 1\nCREATE TABLE t\n       ^ aggregate syntax found in "
              "non-aggregate function");
    EXPECT_EQ(reportOf([&] { checkAggregateSyntax(SyntaxType::Count, call, scanner); }),
              "no error");

    // The bounds 0 and 9 are inclusive; "10" falls outside them.
    for (const char* digits : {"0", "9"})
        EXPECT_EQ(reportOf([&] {
                      checkIntRange(parse.makeTextNode(SyntaxType::Number, SourceRange(), digits),
                                    scanner, 16, 0, 9, "expected valid precision (0 - 9)");
                  }),
                  "no error");
    EXPECT_EQ(reportOf([&] {
                  checkIntRange(parse.makeTextNode(SyntaxType::Number, SourceRange(), "10"),
                                scanner, 16, 0, 9, "expected valid precision (0 - 9)");
              }),
              "syntax error on line 2\n  (a INTEGER)\n ^ expected valid precision (0 - 9)");

    // The report is "error" and not "syntax error", with code -2 and the join type's text in
    // quotes, placed at offset 0.
    int code = 0;
    EXPECT_EQ(
        reportOf([&] { notImplementedJoinType(scanner, 0, SyntaxType::RightOuter); }, &code),
        "error on line 1\nCREATE TABLE t\n^ join type \"right outer\" is not yet implemented");
    EXPECT_EQ(code, -2);
}

// setChildOnce fills the slot and returns the node. With a null message it overwrites the slot.
// With a message and an occupied slot it throws and leaves the old child in place. The caret falls
// under the fourth token, the second "t" at column 13.
TEST_F(ActionHelpers, SetChildOnce) {
    Scanner scanner("DROP TABLE t t");
    SemanticValue value{};
    for (int i = 0; i < 4; ++i)
        scanner.lex(&value);
    Syntax* slots = parse.makeNodeWithSlots(SyntaxType::List218, SourceRange(), 3);
    Syntax* first = leaf();
    EXPECT_EQ(setChildOnce(slots, 0, first, scanner, "expected only one name"), slots);
    EXPECT_EQ(slots->getChild(0), first);
    Syntax* second = leaf();
    setChildOnce(slots, 0, second, scanner, nullptr);
    EXPECT_EQ(slots->getChild(0), second);
    EXPECT_EQ(reportOf([&] { setChildOnce(slots, 0, first, scanner, "expected only one name"); }),
              "syntax error on line 1\nDROP TABLE t t\n             ^ expected only one name");
    EXPECT_EQ(slots->getChild(0), second);
}

// The captured text starts at the first non-blank after the token: "p" is at 17, and " \t " is
// skipped to 21. Trailing blanks are kept.
TEST_F(ActionHelpers, CapturedSourceText) {
    const char* text = "CREATE PROCEDURE p \t (a INTEGER) AS x = 1; END_PROCEDURE  ";
    Scanner scanner(text);
    SemanticValue create{};
    scanner.lex(&create);
    SemanticValue token{};
    scanner.lex(&token);  // PROCEDURE
    scanner.lex(&token);  // p
    Syntax* node = leaf(SyntaxType::CreateProcedure);
    captureRestOfInput(node, token, scanner);
    EXPECT_STREQ(node->getString(), "(a INTEGER) AS x = 1; END_PROCEDURE  ");
    EXPECT_EQ(offsetAfterToken(scanner, token), 21);
    for (int i = 0; i < 4; ++i)
        scanner.lex(&token);  // ( a INTEGER )
    // The text runs from the start of the CREATE token to the end of the last token read, ")",
    // with the whitespace inside kept.
    captureSourceText(node, create, scanner);
    EXPECT_STREQ(node->getString(), "CREATE PROCEDURE p \t (a INTEGER)");
    Syntax* from = parse.makeNode(SyntaxType::Number, SourceRange(0, 6));
    // Starting from a node, the capture begins after the node's range [0,6) and skips the blank
    // that follows it. A null node gives the whole input.
    captureRestOfInput(node, from, scanner);
    EXPECT_STREQ(node->getString(), "PROCEDURE p \t (a INTEGER) AS x = 1; END_PROCEDURE  ");
    captureRestOfInput(node, static_cast<Syntax*>(nullptr), scanner);
    EXPECT_STREQ(node->getString(), text);
}
