// Trees the parser builds for procedural code: the bodies of procedures and
// functions with each statement they admit, the same statements in
// top-level blocks, VAR, assignments, FOR bodies, the ELSE_IF chain, tests,
// TRUNCATE TABLE and CREATE TABLE_EVENT; with ranges and the statements each
// kind of body refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompactTree.h"
#include "Foundation/SQLError.h"
#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "Support/SqlErrorExpect.h"

namespace {

// Builds the printed form of an unqualified identifier as the expected trees show it; the parser
// prints names in upper case, so callers pass upper-case text, e.g. id("T") gives "Identifier(Name
// 'T')".
std::string id(const char* name) {
    return std::string("Identifier(Name '") + name + "')";
}

// SELECT <column> FROM T as the parser builds it.
std::string selectFromT(const char* column) {
    // Each "-" is an empty slot. Reading the trees in this document, Select Clause holds distinct,
    // selection list, join, where, group by and hints; query expression holds the clause, the
    // order list and the limit; select holds the query expression, the FOR UPDATE mark and one
    // more slot.
    return "select(query expression(Select Clause(-, selection list(" + id(column) +
           "), join(Table(" + id("T") + ", -)), -, -, -), -, -), -, -)";
}

// A procedure p without parameters whose body holds `statements`.
std::string procedure(const std::string& text, const std::string& statements) {
    // `text` is the routine source from just after the name to END_PROCEDURE, which the tree keeps
    // quoted; the body is child 3, after the name, the absent parameter list ("-") and an empty
    // list.
    return "create procedure '" + text + "'(" + id("P") + ", -, list, Statement(" + statements +
           "), Security Definer, SQL Language)";
}

// A function f RETURNS INTEGER whose body holds `statements`.
std::string function(const std::string& text, const std::string& statements) {
    // An empty body prints as a bare "Statement" with no parentheses, as the END_FUNCTION-only
    // case expects. The function's body sits one slot later than a procedure's (child 4), after
    // the return type and one empty slot.
    const std::string body = statements.empty() ? "Statement" : "Statement(" + statements + ")";
    return "create function '" + text + "'(" + id("F") + ", -, integer, -, " + body +
           ", Security Definer, SQL Language, Not Deterministic)";
}

// Each case pairs a statement with the compact tree expected from statementTree. A CREATE
// PROCEDURE or CREATE FUNCTION root prints bare, while the routine body is a Statement list.
// Procedure bodies take transaction control, cursors and DDL, which function bodies refuse (see
// RefusesWhatABodyCannotHold).
const std::vector<TreeCase> routineCases = {
    // The variables become the assignment's children, the value last.
    {"CREATE PROCEDURE p (IN a INTEGER) AS a, b = (EXECUTE IMMEDIATE 'x'); c = EXECUTE q(1); "
     "END_PROCEDURE",
     "create procedure '(IN a INTEGER) AS a, b = (EXECUTE IMMEDIATE 'x'); c = EXECUTE q(1); "
     "END_PROCEDURE'(" +
         id("P") + ", list(Input Parameter(Name 'A', integer)), list, Statement(assignment(" +
         id("A") + ", " + id("B") +
         ", Execute Immediate(Quoted String 'x', list, list)), assignment(" + id("C") +
         ", Execute(" + id("Q") + ", list(number '1')))), Security Definer, SQL Language)"},
    // Transaction control, SET ROLLBACK MODE and cursors are for procedures.
    {"CREATE PROCEDURE p AS START TRANSACTION; SAVEPOINT s; RELEASE SAVEPOINT s; ROLLBACK; COMMIT; "
     "SET ROLLBACK MODE OFF; END_PROCEDURE",
     procedure("AS START TRANSACTION; SAVEPOINT s; RELEASE SAVEPOINT s; ROLLBACK; COMMIT; SET "
               "ROLLBACK MODE OFF; "
               "END_PROCEDURE",
               "Start transaction, Savepoint(Name 'S'), Release Savepoint(Name 'S'), Rollback, "
               "Commit, set rollback "
               "mode(off)")},
    {"CREATE PROCEDURE p AS DECLARE c CURSOR FOR SELECT a FROM t; OPEN c; FETCH c INTO x, y; CLOSE "
     "c; END_PROCEDURE",
     procedure("AS DECLARE c CURSOR FOR SELECT a FROM t; OPEN c; FETCH c INTO x, y; CLOSE c; "
               "END_PROCEDURE",
               "declare cursor(cursor(Name 'C'), " + selectFromT("A") +
                   ", -, -), open cursor(cursor(Name 'C')), " +
                   "fetch cursor(cursor(Name 'C'), list(" + id("X") + ", " + id("Y") +
                   ")), close cursor(cursor(Name 'C'))")},
    {"CREATE PROCEDURE p AS WHILE (i < 10) i = i + 1; IF (i = 5) BREAK; END_IF; CONTINUE; "
     "END_WHILE; END_PROCEDURE",
     procedure("AS WHILE (i < 10) i = i + 1; IF (i = 5) BREAK; END_IF; CONTINUE; END_WHILE; "
               "END_PROCEDURE",
               "while(Lss(" + id("I") + ", number '10'), Statement(assignment(" + id("I") +
                   ", add(" + id("I") + ", number '1')), if then else(Eql(" + id("I") +
                   ", number '5'), Statement(break), -), continue))")},
    // Nested lists of a procedure admit procedure statements too.
    {"CREATE PROCEDURE p AS TRY THROW 'x'; CATCH (e) ROLLBACK; END_TRY; END_PROCEDURE",
     procedure(
         "AS TRY THROW 'x'; CATCH (e) ROLLBACK; END_TRY; END_PROCEDURE",
         "try/catch(Statement(throw(Quoted String 'x')), catch(Name 'E', Statement(Rollback)))")},
    {"CREATE PROCEDURE p AS IF (a) COMMIT; ELSE ROLLBACK; END_IF; RETURN; END_PROCEDURE",
     procedure("AS IF (a) COMMIT; ELSE ROLLBACK; END_IF; RETURN; END_PROCEDURE",
               "if then else(" + id("A") + ", Statement(Commit), Statement(Rollback)), return(-)")},
    {"CREATE PROCEDURE p AS FOR SELECT a FROM t; COMMIT; END_FOR; END_PROCEDURE",
     procedure("AS FOR SELECT a FROM t; COMMIT; END_FOR; END_PROCEDURE",
               "forSelect(" + selectFromT("A") + ", Statement(Commit))")},
    // Each ELSE_IF nests one IfThenElse in the third slot of the one before.
    {"CREATE PROCEDURE p AS IF (a) x = 1; ELSE_IF (b) y = 2; ELSE_IF (c) z = 3; END_IF; "
     "END_PROCEDURE",
     procedure("AS IF (a) x = 1; ELSE_IF (b) y = 2; ELSE_IF (c) z = 3; END_IF; END_PROCEDURE",
               "if then else(" + id("A") + ", Statement(assignment(" + id("X") +
                   ", number '1')), if then else(" + id("B") + ", Statement(assignment(" + id("Y") +
                   ", number '2')), if then else(" + id("C") + ", Statement(assignment(" + id("Z") +
                   ", number '3')), -)))")},
    {"CREATE PROCEDURE p AS FOR INSERT INTO t VALUES (1) END_FOR; FOR EXECUTE q END_FOR; "
     "END_PROCEDURE",
     procedure("AS FOR INSERT INTO t VALUES (1) END_FOR; FOR EXECUTE q END_FOR; END_PROCEDURE",
               "forInsert(Insert(Table(" + id("T") +
                   ", -), -, list(list(number '1')), -), Statement), forExecute(" + "Execute(" +
                   id("Q") + ", list), Statement)")},
    {"CREATE PROCEDURE p AS CREATE SEQUENCE s; DROP TABLE t; END_PROCEDURE",
     procedure("AS CREATE SEQUENCE s; DROP TABLE t; END_PROCEDURE",
               "create sequence(" + id("S") + ", list), Drop Table(" + id("T") + ", -, -)")},
    // Extra semicolons between statements leave nothing behind.
    {"CREATE PROCEDURE p AS BREAK;;; CONTINUE; END_PROCEDURE",
     procedure("AS BREAK;;; CONTINUE; END_PROCEDURE", "break, continue")},
    {"CREATE FUNCTION f (a INTEGER) RETURNS INTEGER AS RETURN a + 1, (EXECUTE IMMEDIATE 'y'); "
     "END_FUNCTION",
     "create function '(a INTEGER) RETURNS INTEGER AS RETURN a + 1, (EXECUTE IMMEDIATE 'y'); "
     "END_FUNCTION'(" +
         id("F") +
         ", list(Input Parameter(Name 'A', integer)), integer, -, Statement(return(list(add(" +
         id("A") +
         ", number '1'), Execute Immediate(Quoted String 'y', list, list)))), Security Definer, "
         "SQL Language, Not "
         "Deterministic)"},
    {"CREATE FUNCTION f RETURNS INTEGER AS VAR s STRING = (EXECUTE IMMEDIATE 'q'); RETURN s; "
     "END_FUNCTION",
     function("RETURNS INTEGER AS VAR s STRING = (EXECUTE IMMEDIATE 'q'); RETURN s; END_FUNCTION",
              "declaration(variable(" + id("S") + ", string, assignment(" + id("S") +
                  ", Execute Immediate(Quoted String 'q', list, list)))), return(list(" + id("S") +
                  "))")},
    {"CREATE FUNCTION f RETURNS INTEGER AS WHILE (1) END_WHILE; END_FUNCTION",
     function("RETURNS INTEGER AS WHILE (1) END_WHILE; END_FUNCTION",
              "while(number '1', Statement)")},
    {"CREATE FUNCTION f RETURNS INTEGER AS END_FUNCTION",
     function("RETURNS INTEGER AS END_FUNCTION", "")},
};

// One SQLParse serves every case, so the cases must not depend on one another's order. Appending
// c.sql names the failing statement in the message.
TEST(ParserProceduralTrees, RoutineBodies) {
    SQLParse parse;
    for (const TreeCase& c : routineCases)
        EXPECT_EQ(statementTree(parse, c.sql), c.tree) << c.sql;
}

// The routine-body entries parse a stored body through the same rules.
TEST(ParserProceduralTrees, BodyEntriesBuildTheBody) {
    // parseFunctionBody takes the text that follows the name, the same text that is quoted inside
    // the create function tree.
    SQLParse parse;
    Syntax* func =
        parse.parseFunctionBody("(a INTEGER) RETURNS INTEGER AS RETURN (a + 1); END_FUNCTION");
    // ASSERT ends the test here on a null result, so getChild is never called on null.
    ASSERT_NE(func, nullptr);
    // Child 4 is the function body, as in function() above.
    EXPECT_EQ(compactTree(func->getChild(4)),
              "Statement(return(list(add(" + id("A") + ", number '1'))))");
    Syntax* proc =
        parse.parseProcedureBody("(IN a INTEGER) AS UPDATE t SET x = a; COMMIT; END_PROCEDURE");
    // Child 3 is the procedure body, one slot earlier than a function's because a procedure has no
    // return type.
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(compactTree(proc->getChild(3)), "Statement(Update(Table(" + id("T") +
                                                  ", -), list(Assign(" + id("X") + ", " + id("A") +
                                                  ")), -, -), Commit)");
}

// The statement right after a FOR loop's query needs no semicolon; either
// way the loop's body is one flat list.
TEST(ParserProceduralTrees, ForBodiesAreOneList) {
    // This body is expected for every separator below: the INSERT and UPDATE are siblings in one
    // Statement list, with no extra level for the first statement.
    const std::string body = "Statement(Insert(Table(" + id("U") +
                             ", -), -, list(list(number '1')), -), Update(Table(" + id("U") +
                             ", -), list(Assign(" + id("A") + ", number '1')), -, -))";
    const std::string loop = "forSelect(" + selectFromT("X") + ", " + body + ")";
    SQLParse parse;
    // The three separators are a space, one semicolon and two semicolons, so the test covers no
    // separator, a normal one and an empty statement after it.
    for (const char* separator : {" ", "; ", ";; "}) {
        const std::string statements = std::string("FOR SELECT x FROM t") + separator +
                                       "INSERT INTO u VALUES (1); UPDATE u SET a = 1; END_FOR";
        // As a top-level block, the loop is wrapped in a Statement root.
        EXPECT_EQ(statementTree(parse, statements), "Statement(" + loop + ")") << statements;
        const std::string proc = "CREATE PROCEDURE p AS " + statements + "; END_PROCEDURE";
        // substr(19) drops "CREATE PROCEDURE p " (19 characters), leaving the text that the
        // procedure tree quotes.
        EXPECT_EQ(statementTree(parse, proc), procedure(proc.substr(19), loop)) << proc;
        const std::string func =
            "CREATE FUNCTION f RETURNS INTEGER AS " + statements + "; END_FUNCTION";
        // substr(18) drops the 18 characters of "CREATE FUNCTION f ".
        EXPECT_EQ(statementTree(parse, func), function(func.substr(18), loop)) << func;
    }
    // A loop with no statements still has a body slot, printed as an empty "Statement".
    EXPECT_EQ(statementTree(parse, "FOR SELECT x FROM t END_FOR"),
              "Statement(forSelect(" + selectFromT("X") + ", Statement))");
}

// In an ELSE_IF chain, the last branch's third slot holds a Statement list when ELSE is present
// and "-" when it is not, as the first two cases show.
const std::vector<TreeCase> topLevelCases = {
    {"IF (a) SELECT x FROM t; ELSE_IF (b) SELECT y FROM t; ELSE DELETE FROM t; END_IF",
     "Statement(if then else(" + id("A") + ", Statement(" + selectFromT("X") + "), if then else(" +
         id("B") + ", Statement(" + selectFromT("Y") + "), Statement(Delete(Table(" + id("T") +
         ", -), -, -, -)))))"},
    {"IF (a) DELETE FROM t; ELSE_IF (b) DELETE FROM t; END_IF",
     "Statement(if then else(" + id("A") + ", Statement(Delete(Table(" + id("T") +
         ", -), -, -, -)), if then else(" + id("B") + ", Statement(Delete(Table(" + id("T") +
         ", -), -, -, -)), -)))"},
    // A query as the test is wrapped; a parenthesised expression is the test itself.
    {"IF (SELECT x FROM t) BREAK; END_IF",
     "Statement(if then else(select-expr(query expression(Select Clause(-, selection list(" +
         id("X") + "), join(Table(" + id("T") + ", -)), -, -, -), -, -)), Statement(break), -))"},
    {"WHILE (a > 1) a = a - 1; END_WHILE", "Statement(while(Gtr(" + id("A") +
                                               ", number '1'), Statement(assignment(" + id("A") +
                                               ", subtract(" + id("A") + ", number '1')))))"},
    {"VAR x INTEGER = 5, y", "Statement(declaration(variable(" + id("X") +
                                 ", integer, assignment(" + id("X") + ", number '5')), variable(" +
                                 id("Y") + ", -, -)))"},
    {"SELECT x FROM t; a, b = (EXECUTE IMMEDIATE 'x')",
     "Statement(" + selectFromT("X") + ", assignment(" + id("A") + ", " + id("B") +
         ", Execute Immediate(Quoted String 'x', list, list)))"},
    {"SELECT x FROM t; c = EXECUTE q", "Statement(" + selectFromT("X") + ", assignment(" + id("C") +
                                           ", Execute(" + id("Q") + ", list)))"},
    {"CONTINUE", "Statement(continue)"},
    {"TRY THROW 'x'; CATCH (e) x = 1; END_TRY",
     "try/catch(Statement(throw(Quoted String 'x')), catch(Name 'E', Statement(assignment(" +
         id("X") + ", number '1'))))"},
    {"THROW (EXECUTE IMMEDIATE 'x')", "throw(Execute Immediate(Quoted String 'x', list, list))"},
    {"TRUNCATE TABLE s.t", "truncate(Table(Identifier(Name 'S', Name 'T'), -))"},
};

TEST(ParserProceduralTrees, TopLevelBlocks) {
    SQLParse parse;
    for (const TreeCase& c : topLevelCases)
        EXPECT_EQ(statementTree(parse, c.sql), c.tree) << c.sql;
}

// covered returns the source text spanned by a node's range; each expectation pins where a node's
// range starts and ends.
TEST(ParserProceduralTrees, Ranges) {
    SQLParse parse;
    std::string sql = "VAR x INTEGER = 5, y";
    // Child 0 of the Statement root is the declaration; its children are the variables in source
    // order.
    Syntax* declaration = parse.parseStatement(String(sql.c_str()))->getChild(0);
    EXPECT_EQ(covered(sql, declaration), sql);
    EXPECT_EQ(covered(sql, declaration->getChild(0)), "x INTEGER = 5");
    // The assignment built from "= 5" (the variable's child 2) starts at the variable name, so it
    // has the same range as the whole variable.
    EXPECT_EQ(covered(sql, declaration->getChild(0)->getChild(2)), "x INTEGER = 5");
    // A variable with no type and no value covers only its name.
    EXPECT_EQ(covered(sql, declaration->getChild(1)), "y");

    sql =
        "CREATE PROCEDURE p AS IF (a > 1) RETURN 1, 2; ELSE_IF (SELECT x FROM t) BREAK; ELSE THROW "
        "'e'; END_IF; "
        "END_PROCEDURE";
    // Offset 22 is the length of "CREATE PROCEDURE p AS ", so the body's range runs from the IF
    // through END_PROCEDURE.
    Syntax* body = parse.parseStatement(String(sql.c_str()))->getChild(3);
    EXPECT_EQ(covered(sql, body), sql.substr(22));
    Syntax* branch = body->getChild(0);
    // The trailing 15 characters are "; END_PROCEDURE", so the IF covers "IF ... END_IF" without
    // the semicolon after it.
    EXPECT_EQ(covered(sql, branch), sql.substr(22, sql.size() - 22 - 15));
    // The test's range takes in its parentheses.
    EXPECT_EQ(covered(sql, branch->getChild(0)), "(a > 1)");
    // Child 1 of the branch is its THEN Statement list; a RETURN with two values covers both of
    // them.
    EXPECT_EQ(covered(sql, branch->getChild(1)->getChild(0)), "RETURN 1, 2");
    // ELSE_IF has no range of its own: it spans its test and statements.
    Syntax* elseIf = branch->getChild(2);
    // The span stops at 'e', before the semicolon, so neither the last semicolon nor END_IF
    // belongs to the nested branch.
    EXPECT_EQ(covered(sql, elseIf), "(SELECT x FROM t) BREAK; ELSE THROW 'e'");
    // A query used as the test also keeps its parentheses in its range.
    EXPECT_EQ(covered(sql, elseIf->getChild(0)), "(SELECT x FROM t)");
    // Child 2 of the nested branch is the ELSE Statement list.
    EXPECT_EQ(covered(sql, elseIf->getChild(2)->getChild(0)), "THROW 'e'");

    sql =
        "CREATE FUNCTION f RETURNS INTEGER AS TRY x = 1; CATCH (e) CONTINUE; END_TRY; "
        "FOR SELECT x FROM t END_FOR; END_FUNCTION";
    // Child 4 is the function body, as in function().
    body = parse.parseStatement(String(sql.c_str()))->getChild(4);
    Syntax* tryCatch = body->getChild(0);
    EXPECT_EQ(covered(sql, tryCatch), "TRY x = 1; CATCH (e) CONTINUE; END_TRY");
    // Child 1, the catch, runs from CATCH to END_TRY, so the shared END_TRY belongs to both the
    // catch and the whole try/catch.
    EXPECT_EQ(covered(sql, tryCatch->getChild(1)), "CATCH (e) CONTINUE; END_TRY");
    EXPECT_EQ(covered(sql, tryCatch->getChild(0)->getChild(0)), "x = 1");
    // A FOR loop with no body ends at END_FOR; the following semicolon is not part of it.
    EXPECT_EQ(covered(sql, body->getChild(1)), "FOR SELECT x FROM t END_FOR");

    sql = "WHILE (a) a, b = c; END_WHILE";
    Syntax* loop = parse.parseStatement(String(sql.c_str()))->getChild(0);
    EXPECT_EQ(covered(sql, loop), sql);
    // An assignment with several targets starts at the first target.
    EXPECT_EQ(covered(sql, loop->getChild(1)->getChild(0)), "a, b = c");

    sql = "TRUNCATE TABLE s.t";
    // The TRUNCATE root is checked directly, with no getChild, because a lone TRUNCATE is not
    // wrapped in a Statement list (compare its printed tree in topLevelCases).
    EXPECT_EQ(covered(sql, parse.parseStatement(String(sql.c_str()))), sql);
}

TEST(ParserProceduralTrees, TableEvent) {
    SQLParse parse;
    const std::string sql = "CREATE TABLE_EVENT e FOR s.t (a, b)";
    Syntax* event = parse.parseStatement(String(sql.c_str()));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getType(), SyntaxType::CreateEvent);
    // The three children are the event name, the possibly qualified table and the column list. The
    // columns are plain Name nodes, not Identifiers.
    ASSERT_EQ(event->getCount(), 3);
    EXPECT_EQ(compactTree(event->getChild(0)), "Name 'E'");
    EXPECT_EQ(compactTree(event->getChild(1)), "Identifier(Name 'S', Name 'T')");
    EXPECT_EQ(compactTree(event->getChild(2)), "list(Name 'A', Name 'B')");
    EXPECT_EQ(covered(sql, event), sql);
}

// Each kind of body admits only its own statements; every statement in a
// body ends with a semicolon.
TEST(ParserProceduralTrees, RefusesWhatABodyCannotHold) {
    // Each case holds the SQL, then a zero-based character offset and the message. For example, in
    // the first case "CREATE FUNCTION f RETURNS INTEGER AS " is 37 characters, "IF (a) " brings
    // the offset to 44, and COMMIT fills 44 to 49. Offset 50 is therefore the semicolon: a
    // function body reads COMMIT as a variable that starts an assignment, so it expects "=".
    const std::vector<std::pair<std::string, std::pair<size_t, std::string>>> cases = {
        {"CREATE FUNCTION f RETURNS INTEGER AS IF (a) COMMIT; END_IF; END_FUNCTION",
         {50, "expected = got ;"}},
        {"CREATE FUNCTION f RETURNS INTEGER AS FOR SELECT a FROM t; ROLLBACK; END_FOR; "
         "END_FUNCTION",
         {58, "expected END_FOR got ROLLBACK"}},
        {"CREATE FUNCTION f RETURNS INTEGER AS OPEN c; END_FUNCTION", {42, "expected = got c"}},
        {"CREATE PROCEDURE p AS SELECT a FROM t; END_PROCEDURE", {22, "unexpected SELECT"}},
        {"CREATE PROCEDURE p AS CREATE TRIGGER t FOR tab AS END_TRIGGER; END_PROCEDURE",
         {29, "expected INDEX got TRIGGER"}},
        {"CREATE PROCEDURE p AS x = 1 END_PROCEDURE", {28, "expected ; got END_PROCEDURE"}},
        {"CREATE PROCEDURE p AS WHILE (a) BREAK; END_PROCEDURE", {39, "unexpected END_PROCEDURE"}},
        {"TRUNCATE t", {9, "expected TABLE got t"}},
        {"TRUNCATE TABLE t; SELECT 1", {18, "expected end of statement got SELECT"}},
        {"RETURN 1", {7, "expected end of statement got 1"}},
    };
    SQLParse parse;
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(statementTree(parse, sql),
                  syntaxErrorAt(sql, expected.first, expected.second + "\n"))
            << sql;
}

// An external function's body is a Name node without a symbol; a Name node
// must have one to give its text, so printing such a tree reports an
// internal error instead of reading a missing symbol.
TEST(ParserProceduralTrees, ExternalFunctionBodyCannotPrint) {
    SQLParse parse;
    Syntax* f = parse.parseStatement(String("CREATE FUNCTION f RETURNS INTEGER EXTERNAL 'lib.f'"));
    ASSERT_NE(f, nullptr);
    // The lambda only prints. When catchSqlError yields an error, its code and text are checked;
    // when nothing is thrown, the else branch fails the test.
    if (auto caught = catchSqlError([&] { f->printToString(0); })) {
        EXPECT_EQ(caught->code, -17);
        EXPECT_NE(std::string(caught->text()).find("precondition symbol"), std::string::npos)
            << caught->text();
    } else {
        FAIL() << "printed a Name node without a symbol";
    }
}

}  // namespace
