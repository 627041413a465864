// Trees the parser builds for queries, data-changing statements, EXPLAIN,
// SHOW queries, session and client commands and statement lists, and the
// errors it reports for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompactTree.h"

namespace {

// Each case pairs a query with its compact tree or its expected error text. Both LIMIT 10 OFFSET 5
// and LIMIT 5, 10 print limit(number '5', number '10'), so the offset comes first and the count
// second; a missing part prints "-". Joins nest to the left (x JOIN y JOIN z gives inner(inner(x,
// y), z)), and a comma-separated table stays a sibling of the join after it. Errors show a caret
// under the point of failure; the "-2" texts name joins that are not implemented.
const std::vector<TreeCase> queryCases = {
    {"SELECT DISTINCT a AS x FROM t1 LEFT JOIN t2 ON c WHERE d GROUP BY e HAVING f ORDER BY g DESC "
     "LIMIT 10 OFFSET 5 FOR UPDATE",
     "select(query expression(Select Clause(Distinct, selection list(alias(Identifier(Name 'A'), "
     "Name 'X')), join(left outer(Table(Identifier(Name 'T1'), -), Table(Identifier(Name 'T2'), "
     "-), on(Identifier(Name 'C')))), Identifier(Name 'D'), group by(list(Identifier(Name 'E')), "
     "Identifier(Name 'F')), -), list(Order(Identifier(Name 'G'), Descending, -)), limit(number "
     "'5', number '10')), for update, -)"},
    {"SELECT * FROM t",
     "select(query expression(Select Clause(-, allColumns, join(Table(Identifier(Name 'T'), -)), "
     "-, -, -), -, -), -, -)"},
    {"SELECT ALL a FROM t LIMIT 5, 10",
     "select(query expression(Select Clause(-, selection list(Identifier(Name 'A')), "
     "join(Table(Identifier(Name 'T'), -)), -, -, -), -, limit(number '5', number '10')), -, -)"},
    {"SELECT a FROM t OFFSET 5 ROWS FETCH NEXT 10 ROWS ONLY",
     "select(query expression(Select Clause(-, selection list(Identifier(Name 'A')), "
     "join(Table(Identifier(Name 'T'), -)), -, -, -), -, limit(number '5', number '10')), -, -)"},
    {"SELECT a FROM t FETCH FIRST 10 ROWS ONLY",
     "select(query expression(Select Clause(-, selection list(Identifier(Name 'A')), "
     "join(Table(Identifier(Name 'T'), -)), -, -, -), -, limit(-, number '10')), -, -)"},
    {"SELECT a FROM t OFFSET 5",
     "select(query expression(Select Clause(-, selection list(Identifier(Name 'A')), "
     "join(Table(Identifier(Name 'T'), -)), -, -, -), -, limit(number '5', -)), -, -)"},
    {"SELECT a FROM t ORDER a ASC, b COLLATE c DESC",
     "select(query expression(Select Clause(-, selection list(Identifier(Name 'A')), "
     "join(Table(Identifier(Name 'T'), -)), -, -, -), list(Order(Identifier(Name 'A'), -, -), "
     "Order(Identifier(Name 'B'), Descending, collate(Name 'C'))), -), -, -)"},
    {"SELECT a FROM x JOIN y USING (p, q)",
     "select(query expression(Select Clause(-, selection list(Identifier(Name 'A')), "
     "join(inner(Table(Identifier(Name 'X'), -), Table(Identifier(Name 'Y'), -), "
     "using(list(Identifier(Name 'P'), Identifier(Name 'Q'))))), -, -, -), -, -), -, -)"},
    {"SELECT a FROM x, y JOIN z ON d",
     "select(query expression(Select Clause(-, selection list(Identifier(Name 'A')), "
     "join(Table(Identifier(Name 'X'), -), inner(Table(Identifier(Name 'Y'), -), "
     "Table(Identifier(Name 'Z'), -), on(Identifier(Name 'D')))), -, -, -), -, -), -, -)"},
    {"SELECT a FROM x JOIN y JOIN z",
     "select(query expression(Select Clause(-, selection list(Identifier(Name 'A')), "
     "join(inner(inner(Table(Identifier(Name 'X'), -), Table(Identifier(Name 'Y'), -), -), "
     "Table(Identifier(Name 'Z'), -), -)), -, -, -), -, -), -, -)"},
    {"SELECT a FROM x LEFT JOIN y",
     "error -1: syntax error on line 1\nSELECT a FROM x LEFT JOIN y\n                           ^ "
     "left outer join requires an \"ON\" clause\n"},
    {"SELECT a FROM x RIGHT JOIN y ON c",
     "error -2: error on line 1\nSELECT a FROM x RIGHT JOIN y ON c\n                ^ join type "
     "\"right outer\" is not yet implemented"},
    {"SELECT a FROM x FULL OUTER JOIN y ON c",
     "error -2: error on line 1\nSELECT a FROM x FULL OUTER JOIN y ON c\n                ^ join "
     "type \"full outer\" is not yet implemented"},
    {"SELECT a FROM x NATURAL JOIN y",
     "error -2: error on line 1\nSELECT a FROM x NATURAL JOIN y\n                ^ NATURAL join is "
     "not yet implemented"},
    {"SELECT a AS update, t.* FROM t",
     "select(query expression(Select Clause(-, selection list(alias(Identifier(Name 'A'), Name "
     "'UPDATE'), Identifier(Name 'T', allColumns)), join(Table(Identifier(Name 'T'), -)), -, -, "
     "-), -, -), -, -)"},
    {"SELECT a FROM t WHERE COUNT(a) > 1",
     "error -1: Aggregate functions not allowed in WHERE clause"},
    {"SELECT /*+ USE_INDEX (t, KEY_ORDERED i1, i2), ORDERED */ a FROM t",
     "select(query expression(Select Clause(-, selection list(Identifier(Name 'A')), "
     "join(Table(Identifier(Name 'T'), -)), -, -, list(useIndex hint(Identifier(Name 'T'), "
     "list(streamed index(Identifier(Name 'I1')), index spec(Identifier(Name 'I2')))), ordered "
     "hint)), -, -), -, -)"},
    {"(SELECT a FROM t) UNION SELECT b FROM u UNION ALL SELECT c FROM v",
     "select(query expression(union all(union distinct(query expression(Select Clause(-, selection "
     "list(Identifier(Name 'A')), join(Table(Identifier(Name 'T'), -)), -, -, -), -, -), Select "
     "Clause(-, selection list(Identifier(Name 'B')), join(Table(Identifier(Name 'U'), -)), -, -, "
     "-)), Select Clause(-, selection list(Identifier(Name 'C')), join(Table(Identifier(Name 'V'), "
     "-)), -, -, -)), -, -), -, -)"}};

// Both DEFAULT VALUES and VALUES () give one empty row, list(list). The last Insert slot is "-"
// without ON DUPLICATE KEY, an empty list for SKIP, and the assignments for UPDATE. A query after
// VALUES is wrapped as a select-expr inside one row, while a query without VALUES fills the slot
// directly. The first "?" prints as Parameter(-, number '0'). SHOW SCHEMAS and SHOW TABLES become
// selects over SYSTEM.DUAL. Statements joined by semicolons share one Statement root, and ";;"
// adds no empty entry.
const std::vector<TreeCase> statementCases = {
    {"INSERT INTO t VALUES (1, DEFAULT), (2, 3)",
     "Insert(Table(Identifier(Name 'T'), -), -, list(list(number '1', default keyword), "
     "list(number '2', number '3')), -)"},
    {"INSERT t DEFAULT VALUES", "Insert(Table(Identifier(Name 'T'), -), -, list(list), -)"},
    {"INSERT INTO t (a, b) SELECT c, d FROM u ON DUPLICATE KEY UPDATE a = 1",
     "Insert(Table(Identifier(Name 'T'), -), list(Name 'A', Name 'B'), select(query "
     "expression(Select Clause(-, selection list(Identifier(Name 'C'), Identifier(Name 'D')), "
     "join(Table(Identifier(Name 'U'), -)), -, -, -), -, -), -, -), list(Assign(Identifier(Name "
     "'A'), number '1')))"},
    {"INSERT INTO t VALUES SELECT a FROM u ON DUPLICATE KEY SKIP",
     "Insert(Table(Identifier(Name 'T'), -), -, list(list(select-expr(query expression(Select "
     "Clause(-, selection list(Identifier(Name 'A')), join(Table(Identifier(Name 'U'), -)), -, -, "
     "-), -, -)))), list)"},
    {"INSERT INTO t VALUES ()", "Insert(Table(Identifier(Name 'T'), -), -, list(list), -)"},
    {"UPDATE t SET a = 1",
     "Update(Table(Identifier(Name 'T'), -), list(Assign(Identifier(Name 'A'), number '1')), -, "
     "-)"},
    {"UPDATE t SET a = ?, b = 2 WHERE CURRENT OF c LIMIT 3",
     "Update(Table(Identifier(Name 'T'), -), list(Assign(Identifier(Name 'A'), Parameter(-, number "
     "'0')), Assign(Identifier(Name 'B'), number '2')), cursor(Name 'C'), limit(-, number '3'))"},
    {"DELETE FROM t", "Delete(Table(Identifier(Name 'T'), -), -, -, -)"},
    {"DELETE FROM t WHERE a ORDER BY b LIMIT 5",
     "Delete(Table(Identifier(Name 'T'), -), Identifier(Name 'A'), list(Order(Identifier(Name "
     "'B'), -, -)), limit(-, number '5'))"},
    {"SHOW SCHEMAS",
     "select(query expression(Select Clause(-, selection list(show schemas(-, -)), "
     "join(Table(Identifier(Name 'SYSTEM', Name 'DUAL'), -)), -, -, -), -, -), -, -)"},
    {"SHOW TABLES IN s",
     "select(query expression(Select Clause(-, selection list(show tables(Name 'S', -)), "
     "join(Table(Identifier(Name 'SYSTEM', Name 'DUAL'), -)), -, -, -), -, -), -, -)"},
    {"EXPLAIN (FORMAT SQL, ANALYZE ON) SELECT a FROM t",
     "Explain(select(query expression(Select Clause(-, selection list(Identifier(Name 'A')), "
     "join(Table(Identifier(Name 'T'), -)), -, -, -), -, -), -, -), list(format(Name 'SQL'), "
     "analyze(Name 'ON')))"},
    {"CALL p(1)", "Execute(Identifier(Name 'P'), list(number '1'))"},
    {"EXECUTE IMMEDIATE s USING VALUES a, b WHEN c",
     "Execute Immediate(Identifier(Name 'S'), list(True 'TRUE', Identifier(Name 'A'), "
     "Identifier(Name 'C'), Identifier(Name 'B')), list)"},
    {"SELECT a FROM t; SELECT b FROM u;; SELECT c FROM v",
     "Statement(select(query expression(Select Clause(-, selection list(Identifier(Name 'A')), "
     "join(Table(Identifier(Name 'T'), -)), -, -, -), -, -), -, -), select(query expression(Select "
     "Clause(-, selection list(Identifier(Name 'B')), join(Table(Identifier(Name 'U'), -)), -, -, "
     "-), -, -), -, -), select(query expression(Select Clause(-, selection list(Identifier(Name "
     "'C')), join(Table(Identifier(Name 'V'), -)), -, -, -), -, -), -, -))"},
    {"REPLACE INTO t VALUES (1)",
     "Replace(Table(Identifier(Name 'T'), -), -, list(list(number '1')))"},
    {"MERGE TOP (10) PERCENT INTO t USING s ON (k) WHEN MATCHED THEN DELETE WHEN NOT MATCHED THEN "
     "INSERT VALUES (1)",
     "Merge(top percent(number '10'), Table(Identifier(Name 'T'), -), Table(Identifier(Name 'S'), "
     "-), Identifier(Name 'K'), list(When Matched Delete(-), When Not Matched Insert(-, "
     "list(list(number '1')))))"}};

// A trailing semicolon is accepted, but the case with "SET AUTOCOMMIT ON; SELECT a FROM t" shows
// these commands cannot be followed by another statement. KILL STATEMENT fills five slots in a
// fixed order: statement, NODEID, CONNECTION_ID, HANDLE and COUNT, with "-" for each one not
// given. HELP takes names separated by spaces or commas, in any letter case.
const std::vector<TreeCase> sessionCases = {
    {"AUTOCOMMIT ON", "autocommit on"},
    {"SET AUTOCOMMIT = OFF", "autocommit off"},
    {"SET AUTOCOMMIT TO ON;", "autocommit on"},
    {"AUTOCOMMIT_SP_MODE OFF", "autocommitSpMode off"},
    {"SET AUTOCOMMIT ON; SELECT a FROM t",
     "error -1: syntax error on line 1\nSET AUTOCOMMIT ON; SELECT a FROM t\n                   ^ "
     "expected end of statement got SELECT\n"},
    {"SELECT a FROM t; SHOW AUTOCOMMIT",
     "error -1: syntax error on line 1\nSELECT a FROM t; SHOW AUTOCOMMIT\n                 ^ "
     "expected end of statement got SHOW AUTOCOMMIT\n"},
    {"KILL STATEMENT 12 COUNT 3", "KillStatementType(number '12', -, -, -, number '3')"},
    {"KILL STATEMENT ?", "KillStatementType(Parameter(-, number '0'), -, -, -, -)"},
    {"KILL STATEMENT NODEID 1 CONNECTION_ID 2 HANDLE 3 COUNT 4",
     "KillStatementType(-, number '1', number '2', number '3', number '4')"},
    {"KILL STATEMENT CONNECTION_ID 2", "KillStatementType(-, -, number '2', -, -)"},
    {"KILL CONNECTION NODEID 1 CONNECTION_ID 2", "KillConnectionType(number '1', number '2')"},
    {"DELIMITER //", "delimiter '//'"},
    {"SET DELIMITER $$", "delimiter '$$'"},
    {"HELP", "help(list)"},
    {"HELP select insert", "help(list(Name 'SELECT', Name 'INSERT'))"},
    {"HELP set, timing", "help(list(Name 'SET', Name 'TIMING'))"},
    {"help set,timing ;", "help(list(Name 'SET', Name 'TIMING'))"},
    {"USE s", "setNamespace(list(Name 'S'))"},
    {"SHOW INDEXES FROM t", "show indexes(Identifier(Name 'T'))"},
    {"SET GLOBAL TRACE ON TABLE t, MIN_TRACE_TIME 5",
     "set global trace on(list(table(Identifier(Name 'T')), minTraceTime(number '5')))"},
    {"SET TRACE OFF", "set collection trace off"},
    {"QUIT", "quit"},
    {"!!", "replay last"},
    {"! 3", "replay(number '3')"},
    {"RENAME INDEX a TO b",
     "error -2: error on line 1\nRENAME INDEX a TO b\n^ RENAME INDEX is not yet supported"},
    {"CREATE DATABASE d",
     "error -2: error on line 1\nCREATE DATABASE d\n       ^ CREATE DATABASE is not supported in "
     "kelsql.  Please use administrative tools to start a new database process."},
    {"EXECUTE p", "Execute(Identifier(Name 'P'), list)"},
    {"SET SYSTEM PROPERTY foo = 1", "system property(Name 'FOO', number '1')"}};

// Parses `sql`, follows `path` one child index at a time from the root, and returns the kind of
// the node it reaches; an empty path returns the root's kind.
SyntaxType rootKindAt(SQLParse& parse, const char* sql, std::vector<int> path) {
    Syntax* node = parse.parseStatement(String(sql));
    for (int index : path)
        node = node->getChild(index);
    return node->getType();
}

}  // namespace

TEST(ParserQueryTrees, QueriesJoinsOrderingLimitsHints) {
    // The cases are run through expectTrees from CompactTree.h.
    expectTrees(queryCases);
}

TEST(ParserQueryTrees, DataChangingExplainShowAndLists) {
    expectTrees(statementCases);
}

// Session and client commands: each stands alone; KILL fills its slots by
// number; DELIMITER keeps the new delimiter as its text.
TEST(ParserQueryTrees, SessionAndClientCommands) {
    expectTrees(sessionCases);
}

// Kinds that print alike: the limit forms and the two insert sources.
TEST(ParserQueryTrees, LimitAndInsertKinds) {
    SQLParse parse;
    // Path {0, 2} leads from the select root to its query expression, then to that node's third
    // slot, which holds the limit in the printed trees.
    const std::vector<int> limit = {0, 2};
    // LIMIT ... OFFSET and FETCH FIRST print like the OFFSET forms in queryCases, but they are a
    // different kind (Limit146 rather than Limit145); only getType tells them apart.
    EXPECT_EQ(rootKindAt(parse, "SELECT a FROM t LIMIT 10 OFFSET 5", limit), SyntaxType::Limit146);
    EXPECT_EQ(rootKindAt(parse, "SELECT a FROM t FETCH FIRST 10 ROWS ONLY", limit),
              SyntaxType::Limit146);
    EXPECT_EQ(rootKindAt(parse, "SELECT a FROM t OFFSET 5 ROW FETCH NEXT 10 ROW", limit),
              SyntaxType::Limit145);
    EXPECT_EQ(rootKindAt(parse, "SELECT a FROM t OFFSET 5", limit), SyntaxType::Limit145);
    // A VALUES source is Insert137, even when VALUES is followed by a query; a bare query source
    // is Insert138. These differ in kind while printing with the same "Insert" label.
    EXPECT_EQ(rootKindAt(parse, "INSERT INTO t VALUES (1)", {}), SyntaxType::Insert137);
    EXPECT_EQ(rootKindAt(parse, "INSERT INTO t VALUES SELECT a FROM u", {}), SyntaxType::Insert137);
    EXPECT_EQ(rootKindAt(parse, "INSERT INTO t SELECT a FROM u", {}), SyntaxType::Insert138);
    EXPECT_EQ(rootKindAt(parse, "REPLACE t SELECT a FROM u", {}), SyntaxType::Replace140);
}

// Trailing semicolons change nothing; a lone procedural statement is wrapped.
TEST(ParserQueryTrees, StatementListRoots) {
    SQLParse parse;
    // "DELETE FROM t;;" compares equal to "DELETE FROM t": a single non-procedural statement stays
    // unwrapped, while BREAK, RETURN and WHILE below are wrapped in Statement.
    EXPECT_EQ(statementTree(parse, "DELETE FROM t;;"), statementTree(parse, "DELETE FROM t"));
    EXPECT_EQ(statementTree(parse, "BREAK"), "Statement(break)");
    EXPECT_EQ(statementTree(parse, "RETURN"), "Statement(return(-))");
    EXPECT_EQ(statementTree(parse, "WHILE (c) END_WHILE"),
              "Statement(while(Identifier(Name 'C'), Statement))");
    // Each rejected text must produce output starting with the syntax-error prefix; rfind with
    // position 0 tests only for a prefix match.
    for (const char* rejected :
         {"REPLACE INTO t VALUES (1), (2)", "DELETE FROM t LIMIT 1, 2", "UPDATE a JOIN b SET c = 1",
          "INSERT INTO t () VALUES (1)", "SELECT a FROM t ORDER BY a,", "RETURN 1"})
        EXPECT_EQ(statementTree(parse, rejected).rfind("error -1: syntax error", 0), 0u)
            << rejected;
}
