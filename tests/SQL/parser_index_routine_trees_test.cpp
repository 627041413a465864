// Trees the parser builds for indexes, sequences, JAVACLASS, UPGRADE
// DATABASE, ALTER DATABASE, ALTER NAMESPACE and the routine statements, with
// the captured routine text and the errors of their checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/SQLError.h"
#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "Support/ParseTree.h"
#include "Support/SqlErrorExpect.h"

namespace {

struct RoutineCase {
    std::string sql;
    std::string tree;  // "<kind> <text>" per node, 3 blanks per level, "null" for an empty slot
};

const std::vector<RoutineCase> cases = {
    // Several indexes in one statement share one wrapper; ASC is no node.
    {"CREATE UNIQUE INDEX i ON t (a DESC, b) WITH (RESOLUTION 8) ONLINE, CREATE INDEX j ON t (c "
     "ASC)",
     "Create Index \n   list \n      Create Index \n         Unique \n         Name I\n         "
     "Identifier \n            Name T\n         list \n            index segment \n               "
     "Identifier \n                  Name A\n               Descending \n            index segment "
     "\n               Identifier \n                  Name B\n               null\n         list "
     "\n            resolution \n               number 8\n         Online \n      Create Index \n  "
     "       null\n         Name J\n         Identifier \n            Name T\n         list \n     "
     "       index segment \n               Identifier \n                  Name C\n               "
     "null\n         list \n         null\n"},
    {"UPGRADE UNIQUE INDEX i ON t (a)",
     "Upgrade \n   Unique \n   Name I\n   Identifier \n      Name T\n   list \n      index segment "
     "\n         Identifier \n            Name A\n         null\n   list \n"},
    {"CREATE INDEX i ON t (a) WITH (NULLS NOT DISTINCT, MAX KEY SIZE 100, NULLS DISTINCT)",
     "Create Index \n   list \n      Create Index \n         null\n         Name I\n         "
     "Identifier \n            Name T\n         list \n            index segment \n               "
     "Identifier \n                  Name A\n               null\n         list \n            "
     "nulls not distinct \n            max key size \n               number 100\n            nulls "
     "distinct \n         null\n"},
    {"CREATE SEQUENCE s", "create sequence \n   Identifier \n      Name S\n   list \n"},
    {"CREATE SEQUENCE s START WITH 10, QUANTUM SIZE 5",
     "create sequence \n   Identifier \n      Name S\n   list \n      start with \n         number "
     "10\n      quantum size \n         number 5\n"},
    {"ALTER SEQUENCE s START WITH 1",
     "alter sequence \n   Identifier \n      Name S\n   list \n      start with \n         number "
     "1\n"},
    {"CREATE JAVACLASS IF NOT EXISTS j FROM ?",
     "create javaclass \n   Name J\n   Parameter \n      null\n      number 0\n   If Not Exists "
     "\n"},
    {"CREATE JAVACLASS j IF NOT EXISTS FROM ?",
     "create javaclass \n   Name J\n   Parameter \n      null\n      number 0\n   If Not Exists "
     "\n"},
    {"UPGRADE DATABASE TABLES 'x'", "Upgrade Database \n   tables \n   Quoted String x\n"},
    {"ALTER DATABASE CHANGE CONTEXT", "alter database change context \n"},
    {"ALTER DATABASE RUN GARBAGE COLLECTION", "alter database run gc \n   null\n"},
    {"ALTER NAMESPACE POP", "popNamespace \n"},
    {"ALTER NAMESPACE PUSH n", "pushNamespace \n   Name N\n"},
    {"CREATE OR REPLACE PROCEDURE p (IN x INTEGER, OUT y INTEGER, INOUT z INTEGER) LANGUAGE JAVA "
     "SECURITY INVOKER EXTERNAL 'x.y'",
     "upgrade procedure (IN x INTEGER, OUT y INTEGER, INOUT z INTEGER) LANGUAGE JAVA SECURITY "
     "INVOKER EXTERNAL 'x.y'\n   Identifier \n      Name P\n   list \n      Input Parameter \n     "
     "    Name X\n         integer \n      Output Parameter \n         Name Y\n         integer \n "
     "     Input/Output Parameter \n         Name Z\n         integer \n   list \n   location \n   "
     "   Quoted String x.y\n   Security Invoker \n   Java Language \n"},
    {"UPGRADE PROCEDURE p () EXTERNAL 'x.y'",
     "upgrade procedure () EXTERNAL 'x.y'\n   Identifier \n      Name P\n   null\n   list \n   "
     "location \n      Quoted String x.y\n   Security Definer \n   SQL Language \n"},
};

// The same driver parses every case in turn, so each expected tree must also come out the same
// after the previous case's parse; the statement text is streamed with a failure so a wrong tree
// names its case.
TEST(ParserIndexRoutineTrees, BuildsEachStatement) {
    // Created once and reused for all cases rather than once per case.
    SQLParse parse;
    // For a failing statement, treeOf yields the error text (as the RETURNS case below shows), so
    // a wrongly rejected case fails here showing its message instead of a tree.
    for (const RoutineCase& c : cases)
        EXPECT_EQ(treeOf(parse, c.sql), c.tree) << c.sql;
}

// An external function body is a Name node over the location, without a
// symbol, so the tree is checked slot by slot rather than printed.
TEST(ParserIndexRoutineTrees, FunctionSlots) {
    // Checked slot by slot through the Syntax accessors instead of through treeOf.
    SQLParse parse;
    Syntax* f = parse.parseStatement(String(
        "CREATE OR REPLACE FUNCTION f(a INTEGER, b INTEGER) RETURNS INTEGER EXTERNAL 'lib.f'"));
    ASSERT_NE(f, nullptr);
    // CREATE OR REPLACE is an upgrade.
    EXPECT_EQ(f->getType(), SyntaxType::UpgradeFunction);
    // The eight slots, in order: name, parameter list, return type, result table, body location,
    // security, language and determinism.
    ASSERT_EQ(f->getCount(), 8);
    // The captured routine text starts at the parameter list; the leading CREATE OR REPLACE
    // FUNCTION f is not part of it.
    EXPECT_STREQ(f->getString(), "(a INTEGER, b INTEGER) RETURNS INTEGER EXTERNAL 'lib.f'");
    EXPECT_EQ(f->getChild(0)->getType(), SyntaxType::Identifier);
    // Two declared parameters give a two-child list; slot 1 of that list is b.
    ASSERT_EQ(f->getChild(1)->getCount(), 2);
    // A parameter written without IN, OUT or INOUT still becomes an input parameter.
    EXPECT_EQ(f->getChild(1)->getChild(1)->getType(), SyntaxType::InputParameter);
    EXPECT_NE(f->getChild(2), nullptr);  // the return type
    EXPECT_EQ(f->getChild(3), nullptr);  // no result table
    EXPECT_EQ(f->getChild(4)->getType(), SyntaxType::Name);
    EXPECT_EQ(f->getChild(4)->getChild(0)->getType(), SyntaxType::QuotedString);
    // Security, language and determinism are never written in this statement, so slots 5 to 7 hold
    // the defaults DEFINER, SQL and NOT DETERMINISTIC.
    EXPECT_EQ(f->getChild(5)->getType(), SyntaxType::SecurityDefiner);
    EXPECT_EQ(f->getChild(6)->getType(), SyntaxType::SQLLanguage);
    EXPECT_EQ(f->getChild(7)->getType(), SyntaxType::NotDeterministic);

    // ALTER FUNCTION with no parameter list, with DETERMINISTIC written before EXTERNAL.
    Syntax* d =
        parse.parseStatement(String("ALTER FUNCTION f RETURNS INTEGER DETERMINISTIC EXTERNAL 'x'"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getType(), SyntaxType::AlterFunction);
    // Leaving out the parentheses leaves the parameter slot null, not an empty list.
    EXPECT_EQ(d->getChild(1), nullptr);
    // DETERMINISTIC lands in slot 7 even though it is written before the EXTERNAL clause that
    // fills slot 4.
    EXPECT_EQ(d->getChild(7)->getType(), SyntaxType::Deterministic);
}

// After RETURNS a procedure accepts only the word TABLE before a result table; any other
// identifier is a syntax error.
TEST(ParserIndexRoutineTrees, ProcedureResultTableNeedsTheWordTable) {
    SQLParse parse;
    const std::string bad = "CREATE PROCEDURE p RETURNS other t (x INTEGER) EXTERNAL 'x'";
    // treeOf does not throw here; it returns the error message as text, which is searched instead
    // of being compared whole.
    const std::string error = treeOf(parse, bad);
    EXPECT_NE(error.find("unexpected identifier after RETURNS"), std::string::npos) << error;
}

}  // namespace
