// SQLParse: node factories, ownership of a parse's nodes and the parse
// entries' clean-up on failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Foundation/SQLError.h"
#include "SQL/SQLParse.h"
#include "SQL/SymbolMap.h"
#include "SQL/Syntax.h"
#include "CompactTree.h"
#include "Support/SqlErrorExpect.h"
#include "ThreadWithStack.h"

namespace {

// Turns a parse into a string so error texts can be compared directly: the caught message, or
// "accepted" when nothing was thrown. The tree itself is discarded.
std::string errorOf(SQLParse& parse, const String& text) {
    auto caught = catchSqlError([&] { parse.parseStatement(text); });
    return caught ? caught->message : "accepted";
}

}  // namespace

// A factory's node range is the union of the range it is given and its children's ranges. With a
// at 5..9 and b at 12..20, an empty given range yields 5..20, and a given 2..3 yields 2..20.
TEST(ParserParseDriver, FactoriesWidenOverRangeAndChildren) {
    SQLParse parse;
    Syntax* a = parse.makeNode(SyntaxType::Number, SourceRange(5, 9));
    Syntax* b = parse.makeNode(SyntaxType::Number, SourceRange(12, 20));
    EXPECT_EQ(parse.makeNode2(SyntaxType::Add, SourceRange(), a, b)->getRange(),
              SourceRange(5, 20));
    EXPECT_EQ(parse.makeNode2(SyntaxType::Add, SourceRange(2, 3), a, b)->getRange(),
              SourceRange(2, 20));
    // Empty ranges never pull a node towards offset 0.
    EXPECT_EQ(parse.makeNode1(SyntaxType::Negate, SourceRange(), nullptr)->getRange(),
              SourceRange());
    // A zero-length range such as 7..7 counts as empty too, so only b's 12..20 remains.
    EXPECT_EQ(parse.makeNode1(SyntaxType::Negate, SourceRange(7, 7), b)->getRange(),
              SourceRange(12, 20));
    // makeNodeWithSlots creates the requested number of children, all null, to be filled in later.
    Syntax* slots = parse.makeNodeWithSlots(SyntaxType::List218, SourceRange(), 3);
    EXPECT_EQ(slots->getCount(), 3);
    EXPECT_EQ(slots->getChild(2), nullptr);
    // Null children are skipped when widening, so only a and b define the 5..20 range.
    Syntax* four = parse.makeNode4(SyntaxType::Insert137, SourceRange(), nullptr, a, nullptr, b);
    EXPECT_EQ(four->getCount(), 4);
    EXPECT_EQ(four->getChild(3), b);
    EXPECT_EQ(four->getRange(), SourceRange(5, 20));
    // Eight nodes: a, b, two Add, two Negate, the slotted list and the four-child insert; each
    // factory call owns exactly one node in the driver.
    EXPECT_EQ(parse.nodeCount(), 8u);
    // freeNodes releases everything the driver owns, including nodes built by hand rather than by
    // a parse.
    parse.freeNodes();
    EXPECT_EQ(parse.nodeCount(), 0u);
}

TEST(ParserParseDriver, TextAndNameNodes) {
    SQLParse parse;
    SymbolMap symbols;
    Syntax* number = parse.makeTextNode(SyntaxType::Number, SourceRange(0, 3), "123");
    EXPECT_STREQ(number->getString(), "123");
    // The symbol is interned with the caseless upper collation, so "abc" is stored and printed as
    // "ABC".
    Syntax* identifier = parse.makeIdentifier(
        SourceRange(4, 7), symbols.intern("abc", 3, SymbolCollationCaselessUpper));
    EXPECT_EQ(identifier->getType(), SyntaxType::Identifier);
    ASSERT_EQ(identifier->getCount(), 1);
    EXPECT_STREQ(identifier->getChild(0)->getString(), "ABC");
    // makeIdentifier gives the same range to the wrapping Identifier and to its single Name child.
    EXPECT_EQ(identifier->getChild(0)->getRange(), SourceRange(4, 7));
    EXPECT_EQ(identifier->getRange(), SourceRange(4, 7));
    // A name's text comes from its symbol only.
    EXPECT_THROW(parse.makeTextNode(SyntaxType::Name, SourceRange(), "x"), SQLEngine::SQLError);
}

// cloneTree copies deeply. Each non-null child becomes a new node, while the Name copy points at
// the same interned symbol and the text is carried over.
TEST(ParserParseDriver, CloneTreeKeepsNullSlotsTextsAndSymbols) {
    SQLParse parse;
    SymbolMap symbols;
    Syntax* name = parse.makeNameNode(SyntaxType::Name, SourceRange(1, 2),
                                      symbols.intern("t", 1, SymbolCollationExact));
    Syntax* text = parse.makeTextNode(SyntaxType::QuotedString, SourceRange(3, 6), "abc");
    Syntax* source =
        parse.makeNode3(SyntaxType::Function220, SourceRange(0, 9), name, nullptr, text);
    // The category is set by hand to show that cloneTree copies it as well as the type and range.
    source->setCategory(3);

    Syntax* copy = parse.cloneTree(source);
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->getType(), SyntaxType::Function220);
    EXPECT_EQ(copy->getRange(), source->getRange());
    EXPECT_EQ(copy->getCategory(), 3);
    ASSERT_EQ(copy->getCount(), 3);
    EXPECT_EQ(copy->getChild(1), nullptr);
    ASSERT_NE(copy->getChild(0), name);
    EXPECT_EQ(copy->getChild(0)->getSymbol(), name->getSymbol());
    ASSERT_NE(copy->getChild(2), text);
    EXPECT_STREQ(copy->getChild(2)->getString(), "abc");
}

// Builds an IN list of 3000 items. Even items are "i + b" and odd items are plain numbers, so i =
// 0 prints as add(number '0', Identifier(Name 'B')) and i = 1 prints as number '1'.
TEST(ParserParseDriver, LongListsKeepEveryChild) {
    // Lists grow one child at a time inside the parse's memory.
    std::string text = "SELECT a FROM t WHERE a IN (";
    std::string items;
    for (int i = 0; i < 3000; ++i) {
        text += (i ? ", " : "") + std::to_string(i) + (i % 2 ? "" : " + b");
        items += (i ? ", " : "") + (i % 2 ? "number '" + std::to_string(i) + "'"
                                          : "add(number '" + std::to_string(i) +
                                                "', Identifier(Name 'B'))");
    }
    SQLParse parse;
    Syntax* root = parse.parseStatement(String((text + ")").c_str()));
    const std::string tree = compactTree(root);
    // Only the first 300 characters of the tree are printed on failure, because the full text is
    // very large.
    EXPECT_NE(tree.find("in list(Identifier(Name 'A'), list(" + items + "))"), std::string::npos)
        << tree.substr(0, 300);
}

// Syntax::clone creates a tree the driver does not own. The later parse and freeNodes must leave
// it intact, and the test must free it with deleteSubtree.
TEST(ParserParseDriver, CopiesOutliveTheParse) {
    SQLParse parse;
    Syntax* root = parse.parseStatement(
        String("SELECT -12, 'it''s', x.\"Mixed\" FROM t WHERE a IN (1, 2, 3) AND b = ?"));
    const std::string expected = compactTree(root);
    Syntax* copy = root->clone();
    // This second parse would reuse the driver's memory, so any part of the copy still tied to the
    // first parse would print differently.
    parse.parseStatement(String("DELETE FROM u WHERE c = 'overwritten text'"));
    parse.freeNodes();
    EXPECT_EQ(compactTree(copy), expected);
    Syntax::deleteSubtree(copy);
}

TEST(ParserParseDriver, ThreadsParseAtOnce) {
    // Each thread has its own driver; the built-in names (CURRENT_DATE,
    // TRIM, COUNT) are the only objects the parses share.
    const char* const statements[] = {
        "SELECT COUNT(*), TRIM(name), CURRENT_DATE FROM t WHERE a IN (1, 2, 3) GROUP BY b",
        "INSERT INTO audit (at, who) VALUES (CURRENT_TIMESTAMP, 'me'), (NOW(), 'you')",
        "CREATE TABLE t (id BIGINT PRIMARY KEY, name VARCHAR(20) DEFAULT 'x')",
    };
    // The expected trees are built once on this thread, with a driver that is destroyed before the
    // threads start.
    std::vector<std::string> expected;
    {
        SQLParse parse;
        for (const char* text : statements)
            expected.push_back(compactTree(parse.parseStatement(String(text))));
    }
    std::vector<std::thread> threads;
    // Each thread counts only into its own element t, so no element is written by two threads.
    // Four threads, 200 rounds each, three statements per round.
    std::vector<int> mismatches(4, 0);
    for (size_t t = 0; t < mismatches.size(); ++t)
        threads.emplace_back([&, t] {
            SQLParse parse;
            for (int round = 0; round < 200; ++round)
                for (size_t i = 0; i < std::size(statements); ++i)
                    if (compactTree(parse.parseStatement(String(statements[i]))) != expected[i])
                        ++mismatches[t];
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// A default-constructed String and an empty one must fail in the same way, with the caret at the
// start of an empty line.
TEST(ParserParseDriver, NullTextParsesAsEmptyText) {
    SQLParse parse;
    EXPECT_EQ(errorOf(parse, String()), errorOf(parse, String("")));
    EXPECT_EQ(errorOf(parse, String()),
              "syntax error on line 1\n\n^ expected statement got end of statement\n");
}

// A failed parseText frees all the driver's nodes: those of the earlier successful parse and the
// hand-made Number node as well as its own.
TEST(ParserParseDriver, FailedParseFreesEveryNode) {
    SQLParse parse;
    // Nodes of an earlier parse of any entry go with the failed run.
    parse.parseText(String("START TRANSACTION"));
    parse.makeNode(SyntaxType::Number, SourceRange());
    ASSERT_GT(parse.nodeCount(), 0u);
    // The trailing comma after READ ONLY is what makes this text fail.
    EXPECT_THROW(parse.parseText(String("START TRANSACTION READ ONLY ,")), SQLEngine::SQLError);
    EXPECT_EQ(parse.nodeCount(), 0u);

    // A statement resets the owner first, even when it then fails.
    parse.parseText(String("START TRANSACTION"));
    ASSERT_GT(parse.nodeCount(), 0u);
    // parseStatement frees the previous nodes before parsing, so the count is zero even though the
    // parse fails.
    EXPECT_NE(errorOf(parse, String("CREATE TABLE t (")), "accepted");
    EXPECT_EQ(parse.nodeCount(), 0u);
}

// parseStatement replaces the previous parse, so its node count stays the same. parseText keeps
// what is already there and adds the same number of nodes again, which gives twice the count.
TEST(ParserParseDriver, StatementFreesThePreviousParse) {
    SQLParse parse;
    parse.parseStatement(String("START TRANSACTION"));
    const size_t first = parse.nodeCount();
    parse.parseStatement(String("START TRANSACTION"));
    EXPECT_EQ(parse.nodeCount(), first);
    parse.parseText(String("START TRANSACTION"));
    EXPECT_EQ(parse.nodeCount(), 2 * first);
}

TEST(ParserParseDriver, AcceptsStatementClasses) {
    // One text may hold several statements; some must stand alone.
    const char* accepted[] = {
        "SELECT * FROM t",
        "SELECT a, b FROM t WHERE a = 1 ORDER BY b DESC;",
        "SELECT 1 FROM t;;; SELECT 2 FROM u;",
        "INSERT INTO t (a, b) VALUES (1, 'x'), (2, 'y')",
        "UPDATE t SET a = a + 1 WHERE b IS NOT NULL",
        "DELETE FROM t WHERE a IN (SELECT a FROM u)",
        "CREATE TABLE t (a INTEGER NOT NULL PRIMARY KEY, b VARCHAR(20) DEFAULT 'x')",
        "DROP TABLE IF EXISTS t CASCADE",
        "SET AUTOCOMMIT ON;",
        "IF (1 = 1) SELECT 1 FROM t; END_IF",
        "WHILE (1 = 1) END_WHILE",
        "SELECT 1 FROM t; x = 1",
        "EXIT",
        "HELP select",
    };
    // Each text gets a fresh driver, so a failure cannot leave state behind for the next text.
    for (const char* text : accepted) {
        SQLParse parse;
        EXPECT_NO_THROW(parse.parseStatement(String(text))) << text;
    }
    // Rejected texts: a standalone statement followed by another one, an assignment on its own,
    // END_IF with no semicolon before it, and RETURN at top level.
    const char* rejected[] = {
        "SET AUTOCOMMIT ON; SELECT 1 FROM t",
        "TRUNCATE TABLE t; SELECT 1 FROM t",
        "x = 1",
        "IF (1 = 1) SELECT 1 FROM t END_IF",
        "RETURN 1",
    };
    for (const char* text : rejected) {
        SQLParse parse;
        EXPECT_THROW(parse.parseStatement(String(text)), SQLEngine::SQLError) << text;
    }
}

// QUIT is accepted only by parseStatement; parseText rejects it as a syntax error.
TEST(ParserParseDriver, ClientCommandsOnlyInStatementMode) {
    SQLParse parse;
    EXPECT_NO_THROW(parse.parseStatement(String("QUIT")));
    EXPECT_THROW(parse.parseText(String("QUIT")), SQLEngine::SQLError);
}

// Builds 20000 nested parentheses around 1, which the parse must get through on an ordinary thread
// stack.
TEST(ParserParseDriver, DeepNestingNeedsNoRecursion) {
    std::string text = "SELECT a FROM t WHERE a = ";
    text.append(20000, '(');
    text += '1';
    text.append(20000, ')');
    SQLParse parse;
    EXPECT_NO_THROW(parse.parseStatement(String(text.c_str())));
}

// Each entry parses only its own construct: an expression, a condition, or a routine body that
// ends at its END_ keyword.
TEST(ParserParseDriver, PartialEntriesParseTheirConstructs) {
    SQLParse parse;
    EXPECT_NO_THROW(parse.parseExpression("a + 1 * (b - 2)"));
    EXPECT_NO_THROW(parse.parseBooleanExpression("a = 1 AND b < 2 OR c IS NULL"));
    EXPECT_NO_THROW(
        parse.parseFunctionBody("(a INTEGER) RETURNS INTEGER AS RETURN (a + 1); END_FUNCTION"));
    EXPECT_NO_THROW(
        parse.parseProcedureBody("(IN a INTEGER) AS UPDATE t SET x = a; END_PROCEDURE"));
    EXPECT_NO_THROW(parse.parseTriggerBody("NEW.a = 1; END_TRIGGER"));
    // The true flag lets the VIEWDEF header (version and schema) lead the view definition.
    EXPECT_NO_THROW(parse.parseWithMode(
        String("VIEWDEF VER = '1' SCHEMA = s CREATE VIEW v AS SELECT a FROM t"), true));
    // Without the flag VIEWDEF is a plain name.
    EXPECT_THROW(
        parse.parseWithMode(String("VIEWDEF VER = '1' SCHEMA = s CREATE VIEW v AS SELECT a FROM t"),
                            false),
        SQLEngine::SQLError);
    EXPECT_THROW(parse.parseExpression("a +"), SQLEngine::SQLError);
    EXPECT_THROW(parse.parseBooleanExpression("a = "), SQLEngine::SQLError);
    // The count is zero because the last calls failed, and a failure frees everything, including
    // the nodes from the successful entries above.
    EXPECT_EQ(parse.nodeCount(), 0u);
}

// Runs on a 48 KiB stack. The parse stops with code -5 and "Memory exhausted", but unlike a syntax
// error it leaves the hand-made node in place, so the count stays 1.
TEST(ParserParseDriver, TooLittleStackLeavesTheNodesAlone) {
    runWithStack(48 * 1024, [] {
        SQLParse parse;
        parse.makeNode(SyntaxType::Number, SourceRange());
        // If no error is thrown, value_or supplies a default-constructed error, so the checks
        // below fail instead of reading an empty optional.
        const CaughtSqlError caught = catchSqlError([&] {
                                          parse.parseText(String("SELECT a FROM t"));
                                      }).value_or(CaughtSqlError{});
        EXPECT_EQ(caught.code, -5);
        EXPECT_EQ(caught.message, "Memory exhausted");
        EXPECT_EQ(parse.nodeCount(), 1u);
    });
}

// Run in a child process with ENABLE_PARSER_TRACE set (see below): parses
// KELVO_PARSER_TRACE_CHILD's text; a syntax error is expected of some.
TEST(ParserParseDriver, TraceChild) {
    // The test is skipped in an ordinary run; only traceOf sets this variable.
    const char* text = std::getenv("KELVO_PARSER_TRACE_CHILD");
    if (!text)
        GTEST_SKIP() << "runs only as the child of the trace tests";
    SQLParse parse;
    // The error is caught and dropped, so the child still exits with success when the text is
    // meant to fail.
    catchSqlError([&] { parse.parseStatement(String(text)); });
}

namespace {

// The trace of parsing `text` in a child whose ENABLE_PARSER_TRACE is empty.
std::string traceOf(const std::string& text) {
    // Reruns this test binary through /proc/<pid>/exe, filtered to TraceChild. In "2>&1
    // >/dev/null", stderr is first pointed at the pipe and only then is stdout discarded, so only
    // stderr, which carries the trace, is read.
    const std::string command = "ENABLE_PARSER_TRACE= KELVO_PARSER_TRACE_CHILD='" + text +
                                "' /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=ParserParseDriver.TraceChild 2>&1 >/dev/null";
    // If popen fails the trace is empty, so the callers' checks fail.
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return "";
    std::string trace;
    char buffer[4096];
    // Reads in 4 KiB blocks until fread returns 0 at the end of the child's output.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, child)) > 0;)
        trace.append(buffer, n);
    // pclose returns the child's exit status, which is 0 only if the filtered test run passed or
    // skipped.
    EXPECT_EQ(pclose(child), 0);
    return trace;
}

// The line of the grammar source where startRule's first alternative stands.
int startRuleLine() {
    // KELVO_SOURCE_DIR must be defined at build time to point at the source tree.
    std::ifstream grammar(std::string(KELVO_SOURCE_DIR) + "/src/SQL/grammar/SQLGrammar.yy");
    int number = 0;
    for (std::string line; std::getline(grammar, line);) {
        ++number;
        // The rule's name stands alone on its line, and its first alternative follows on the next
        // line, hence the +1.
        if (line == "startRule")
            return number + 1;
    }
    // Returns -1 when the file or the rule is missing, so the firstRule check in TraceOfAStatement
    // fails.
    return -1;
}

}  // namespace

TEST(ParserParseDriver, TraceFollowsTheStartUpFlag) {
    // parserTraceEnabled reports whether the variable was present, whatever its value.
    EXPECT_EQ(parserTraceEnabled(), std::getenv("ENABLE_PARSER_TRACE") != nullptr);
    // An empty value switches the trace on as well.
    EXPECT_EQ(traceOf("SET AUTOCOMMIT ON").rfind("Starting parse\n", 0), 0u);
}

// The whole trace of one statement. A token read shares the line of the
// token; aliases keep their quotes; the stack (top first, without the state
// the reduction goes to) follows each reduction and only those; rule numbers
// count the start rule as 0. Grammar lines are compared apart: they move
// with the grammar source.
TEST(ParserParseDriver, TraceOfAStatement) {
    std::string trace = traceOf("SET AUTOCOMMIT ON");
    const std::string firstRule =
        "Reducing stack by rule 1 (line " + std::to_string(startRuleLine()) + "):\n";
    // Rule 1's grammar line is checked against the source before every line number is replaced by
    // L.
    EXPECT_NE(trace.find(firstRule), std::string::npos) << trace;
    // Every "(line N):" becomes "(line L):", so the comparison below does not depend on where
    // rules stand in the grammar file.
    trace = std::regex_replace(trace, std::regex(R"(\(line \d+\):)"), "(line L):");
    EXPECT_EQ(trace, R"(Starting parse
Entering state 0
Reading a token: Next token is token SET ()
Shifting token SET ()
Entering state 34
Reading a token: Next token is token AUTOCOMMIT ()
Reducing stack by rule 143 (line L):
   $1 = token SET ()
-> $$ = nterm optSet ()
Stack now 0
Entering state 83
Next token is token AUTOCOMMIT ()
Shifting token AUTOCOMMIT ()
Entering state 710
Reading a token: Next token is token ON ()
Reducing stack by rule 124 (line L):
-> $$ = nterm noKeyword ()
Stack now 710 83 0
Entering state 1110
Reducing stack by rule 144 (line L):
   $1 = nterm noKeyword ()
-> $$ = nterm optToOrEql ()
Stack now 710 83 0
Entering state 1111
Next token is token ON ()
Shifting token ON ()
Entering state 634
Reducing stack by rule 147 (line L):
   $1 = token ON ()
-> $$ = nterm onAsLexeme ()
Stack now 1111 710 83 0
Entering state 1478
Reducing stack by rule 138 (line L):
   $1 = nterm optSet ()
   $2 = token AUTOCOMMIT ()
   $3 = nterm optToOrEql ()
   $4 = nterm onAsLexeme ()
-> $$ = nterm autocommitStatement ()
Stack now 0
Entering state 81
Reducing stack by rule 125 (line L):
   $1 = nterm autocommitStatement ()
-> $$ = nterm housekeepingStatement ()
Stack now 0
Entering state 80
Reducing stack by rule 3 (line L):
   $1 = nterm housekeepingStatement ()
-> $$ = nterm topLevelOnlySingleStatement ()
Stack now 0
Entering state 74
Reading a token: Next token is token "end of statement" ()
Reducing stack by rule 122 (line L):
-> $$ = nterm empty ()
Stack now 74 0
Entering state 704
Reducing stack by rule 1258 (line L):
   $1 = nterm empty ()
-> $$ = nterm optSemi ()
Stack now 74 0
Entering state 706
Next token is token "end of statement" ()
Shifting token "end of statement" ()
Entering state 1105
Reducing stack by rule 1257 (line L):
   $1 = nterm optSemi ()
   $2 = token "end of statement" ()
-> $$ = nterm optTerminator ()
Stack now 74 0
Entering state 705
Reducing stack by rule 1 (line L):
   $1 = nterm topLevelOnlySingleStatement ()
   $2 = nterm optTerminator ()
-> $$ = nterm startRule ()
Stack now 0
Entering state 73
Reading a token: Next token is token "end of statement" ()
Shifting token "end of statement" ()
Entering state 702
Cleanup: popping token "end of statement" ()
Cleanup: popping nterm startRule ()
)");
}

// A keyword and a function name spelt alike print under their own table
// names; a syntax error ends the trace with the clean-up by exception.
TEST(ParserParseDriver, TraceOfAFailedStatement) {
    // POSITION is both a keyword and a function name. The stray ) after WHERE makes the parse
    // fail.
    const std::string trace = traceOf("SELECT POSITION('a' IN 'b') FROM t WHERE )");
    EXPECT_NE(trace.find("Reading a token: Next token is token \"POSITION\" ()\n"),
              std::string::npos)
        << trace;
    const std::string last = "Reading a token: Next token is token PAREN_CLOSE ()\n"
                             "Exception caught: cleaning lookahead and stack\n";
    // Guards substr, which would throw if the trace were shorter than the expected ending, for
    // example an empty trace after popen fails.
    ASSERT_GE(trace.size(), last.size());
    EXPECT_EQ(trace.substr(trace.size() - last.size()), last) << trace;
}
