// Trees the parser builds for transaction statements and savepoints, DROP
// statements, CREATE DOMAIN, CREATE SCHEMA, CREATE ROLE and RENAME TABLE,
// and the errors of their checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompactTree.h"
#include "Foundation/SQLError.h"
#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "Support/ParseTree.h"
#include "Support/SqlErrorExpect.h"

namespace {

struct DropCase {
    std::string sql;
    std::string tree;  // "<kind> <text>" per node, 3 blanks per level, "null" for an empty slot
};

const std::string dropTableT = "   Identifier \n      Name T\n";
const std::string null1 = "   null\n";

const std::vector<DropCase> transactionCases = {
    {"COMMIT", "Commit \n"},
    {"COMMIT WORK", "Commit \n"},
    {"commit work;", "Commit \n"},
    {"ROLLBACK", "Rollback \n"},
    {"ROLLBACK WORK", "Rollback \n"},
    {"ROLLBACK TO SAVEPOINT s1", "Rollback Savepoint \n   Name S1\n"},
    {"ROLLBACK TO SAVEPOINT \"Mixed\"", "Rollback Savepoint \n   Name Mixed\n"},
    {"SAVEPOINT s1", "Savepoint \n   Name S1\n"},
    {"RELEASE SAVEPOINT s1", "Release Savepoint \n   Name S1\n"},
    {"START TRANSACTION", "Start transaction \n"},
    {"START TRANSACTION READ ONLY", "Start transaction \n   read only \n"},
    {"START TRANSACTION READ WRITE", "Start transaction \n   read write \n"},
    {"START TRANSACTION ISOLATION LEVEL READ COMMITTED",
     "Start transaction \n   read committed \n"},
    {"START TRANSACTION ISOLATION LEVEL WRITE COMMITTED",
     "Start transaction \n   write committed \n"},
    {"START TRANSACTION ISOLATION LEVEL CONSISTENT READ",
     "Start transaction \n   consistent read \n"},
    // REPEATABLE READ has no kind of its own.
    {"START TRANSACTION ISOLATION LEVEL REPEATABLE READ", "Start transaction \n   serializable \n"},
    {"START TRANSACTION ISOLATION LEVEL SERIALIZABLE", "Start transaction \n   serializable \n"},
    // Both options, in source order.
    {"START TRANSACTION READ ONLY, ISOLATION LEVEL SERIALIZABLE",
     "Start transaction \n   read only \n   serializable \n"},
    {"START TRANSACTION ISOLATION LEVEL SERIALIZABLE, READ ONLY",
     "Start transaction \n   serializable \n   read only \n"},
};

TEST(ParserTransactionTrees, BuildsEachStatement) {
    SQLParse parse;
    for (const DropCase& c : transactionCases)
        EXPECT_EQ(treeOf(parse, c.sql), c.tree) << c.sql;
}

TEST(ParserTransactionTrees, RejectsTwoOptionsOfOneKind) {
    SQLParse parse;
    for (const char* sql :
         {"START TRANSACTION READ ONLY, READ WRITE",
          "START TRANSACTION ISOLATION LEVEL SERIALIZABLE, ISOLATION LEVEL READ COMMITTED",
          "START TRANSACTION READ ONLY ISOLATION LEVEL SERIALIZABLE", "ROLLBACK TO s"})
        EXPECT_EQ(treeOf(parse, sql).rfind("error -1: syntax error on line 1\n", 0), 0u) << sql;
}

const std::vector<DropCase> dropCases = {
    {"DROP TABLE t", "Drop Table \n" + dropTableT + null1 + null1},
    // Options in any order, before or after the name: one tree.
    {"DROP TABLE IF EXISTS t CASCADE", "Drop Table \n" + dropTableT + "   cascade \n   If Exists \n"},
    {"DROP TABLE t CASCADE IF EXISTS", "Drop Table \n" + dropTableT + "   cascade \n   If Exists \n"},
    {"DROP TABLE CASCADE t IF EXISTS", "Drop Table \n" + dropTableT + "   cascade \n   If Exists \n"},
    {"DROP TABLE t RESTRICT", "Drop Table \n" + dropTableT + "   restrict \n" + null1},
    {"DROP TABLE s.t", "Drop Table \n   Identifier \n      Name S\n      Name T\n" + null1 + null1},
    {"DROP SCHEMA t IF EXISTS", "Drop Schema \n" + dropTableT + null1 + "   If Exists \n"},
    {"DROP VIEW RESTRICT t", "Drop View \n" + dropTableT + "   restrict \n" + null1},
    {"DROP INDEX t", "Drop Index \n" + dropTableT + null1},
    {"DROP INDEX IF EXISTS t", "Drop Index \n" + dropTableT + "   If Exists \n"},
    {"DROP INDEX t IF EXISTS", "Drop Index \n" + dropTableT + "   If Exists \n"},
    {"DROP DOMAIN t", "drop domain \n" + dropTableT + null1},
    {"DROP ROLE IF EXISTS t", "drop role \n" + dropTableT + "   If Exists \n"},
    {"DROP PROCEDURE t", "drop procedure \n" + dropTableT + null1},
    {"DROP SEQUENCE t IF EXISTS", "drop sequence \n" + dropTableT + "   If Exists \n"},
    // A function keeps three slots whether or not its parameter count is given.
    {"DROP FUNCTION t", "drop function \n" + dropTableT + null1 + null1},
    {"DROP FUNCTION t/2", "drop function \n" + dropTableT + null1 + "   number 2\n"},
    {"DROP FUNCTION IF EXISTS t / 2", "drop function \n" + dropTableT + "   If Exists \n   number 2\n"},
    {"DROP TRIGGER t", "drop trigger \n" + dropTableT + null1 + null1},
    {"DROP TRIGGER t ON DATABASE", "drop trigger \n" + dropTableT + null1 + "   on database \n"},
    {"DROP TRIGGER IF EXISTS t ON DATABASE",
     "drop trigger \n" + dropTableT + "   If Exists \n   on database \n"},
    // USER and JAVACLASS take a plain name, not a qualified identifier.
    {"DROP USER u", "drop user \n   Name U\n" + null1},
    {"DROP USER u IF EXISTS", "drop user \n   Name U\n   If Exists \n"},
    {"DROP JAVACLASS j", "drop javaclass \n   Name J\n" + null1},
    {"DROP JAVACLASS IF EXISTS j", "drop javaclass \n   Name J\n   If Exists \n"},
};

TEST(ParserDropTrees, BuildsEveryForm) {
    SQLParse parse;
    for (const DropCase& c : dropCases)
        EXPECT_EQ(treeOf(parse, c.sql), c.tree) << c.sql;
}

struct DropErrorCase {
    std::string sql;
    size_t offset;  // where the caret points
    std::string message;
};

const std::vector<DropErrorCase> dropErrors = {
    // A name is optional only in the grammar of these three; the check runs
    // once the end has been read, so the caret points past the text.
    {"DROP TABLE", 10, "expected table name\n"},
    {"DROP TABLE CASCADE", 18, "expected table name\n"},
    {"DROP TABLE IF EXISTS", 20, "expected table name\n"},
    {"DROP SCHEMA", 11, "expected schema name\n"},
    {"DROP VIEW RESTRICT", 18, "expected view name\n"},
    // Each option at most once; CASCADE and RESTRICT share one slot. The
    // caret points at the token read last (the end, after a name).
    {"DROP TABLE t u", 14, "expected only one name"},
    {"DROP TABLE t CASCADE RESTRICT", 21, "expected only one RESTRICT/CASCADE clause"},
    {"DROP TABLE t CASCADE CASCADE", 28, "expected only one RESTRICT/CASCADE clause"},
    {"DROP TABLE IF EXISTS t IF EXISTS", 26, "expected only one IF EXISTS clause"},
    {"DROP VIEW v w", 13, "expected only one name"},
};

TEST(ParserDropTrees, ReportsMissingNamesAndRepeatedOptions) {
    SQLParse parse;
    for (const DropErrorCase& c : dropErrors)
        EXPECT_EQ(treeOf(parse, c.sql), syntaxErrorAt(c.sql, c.offset, c.message)) << c.sql;
}

TEST(ParserDropTrees, IfExistsTwiceOnANamedObjectIsASyntaxError) {
    SQLParse parse;
    for (const char* sql :
         {"DROP INDEX IF EXISTS i IF EXISTS", "DROP USER", "DROP FUNCTION f/", "DROP TRIGGER t ON"})
        EXPECT_EQ(treeOf(parse, sql).rfind("error -1: syntax error on line 1\n", 0), 0u) << sql;
}

TEST(ParserDropTrees, RangeCoversTheWholeStatement) {
    SQLParse parse;
    const std::string sql = "DROP TABLE IF EXISTS s.t CASCADE";
    Syntax* root = parse.parseStatement(String(sql.c_str()));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getRange().begin, 0u);
    EXPECT_EQ(root->getRange().end, sql.size());
}

const std::vector<DropCase> schemaCases = {
    {"CREATE SCHEMA s", "Create Schema \n   Name S\n"},
    {"CREATE ROLE s.r", "create role \n   Identifier \n      Name S\n      Name R\n"},
    {"RENAME TABLE a TO s.b",
     "Rename Table \n   Identifier \n      Name A\n   Identifier \n      Name S\n      Name B\n"},
};

TEST(ParserSchemaTrees, CreateSchemaAndDomain) {
    SQLParse parse;
    for (const DropCase& c : schemaCases)
        EXPECT_EQ(treeOf(parse, c.sql), c.tree) << c.sql;
    // With or without AS, the domain has the same shape: name, type, qualifiers.
    const std::string withAs = treeOf(parse, "CREATE DOMAIN d AS INTEGER");
    EXPECT_EQ(withAs.rfind("create domain \n   Identifier \n      Name D\n", 0), 0u) << withAs;
    EXPECT_EQ(treeOf(parse, "CREATE DOMAIN d INTEGER"), withAs);
}

// A parameter list that begins with a comma has no list to extend.
TEST(ParserRoutineParameters, LeadingCommaIsASyntaxErrorAtTheComma) {
    SQLParse parse;
    const std::vector<DropErrorCase> cases = {
        {"CREATE PROCEDURE p ( , x INTEGER) AS END_PROCEDURE", 21,
         "expected parameter declaration got \",\""},
        {"CREATE FUNCTION f(,x INTEGER) RETURNS INTEGER EXTERNAL 'c'", 18,
         "expected parameter declaration got \",\""},
    };
    for (const DropErrorCase& c : cases)
        EXPECT_EQ(treeOf(parse, c.sql), syntaxErrorAt(c.sql, c.offset, c.message)) << c.sql;
}

}  // namespace
