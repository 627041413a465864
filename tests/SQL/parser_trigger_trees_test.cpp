// Trees the parser builds for CREATE TRIGGER: options, language, level, the
// body with its captured source text, and the external form; also the
// trigger-body entry and the syntax errors a body refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompactTree.h"
#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"

namespace {

// The compact form of the unqualified table name. Names are upper-cased.
const std::string tab = "Identifier(Name 'TAB')";

// Each expected tree has the form "kind 'captured text'(children)". The children are the trigger
// name, the target, the option list, the language, the body or external location, and the level.
// When no language or level is written, they default to SQL Language and row-level trigger. A body
// that is empty still yields an empty Statement node.
const std::vector<TreeCase> triggerCases = {
    {"CREATE TRIGGER t FOR tab BEFORE INSERT AS x = 1; END_TRIGGER",
     "create trigger 'x = 1; END_TRIGGER'(Name 'T', " + tab +
         ", list(pre-insert), SQL Language, Statement(assignment(Identifier(Name 'X'), number "
         "'1')), row-level "
         "trigger)"},
    // No FOR, no options, an empty body.
    {"CREATE TRIGGER t tab AS END_TRIGGER",
     "create trigger 'END_TRIGGER'(Name 'T', " + tab +
         ", list, SQL Language, Statement, row-level trigger)"},
    {"CREATE OR REPLACE TRIGGER t ON DATABASE AFTER CREATE TEMPORARY INDEX POSITION 3 INACTIVE "
     "LANGUAGE JAVA "
     "EXTERNAL 'x'",
     "upgrade trigger(Name 'T', on database, list(after-create-temporary-index, position(number "
     "'3'), inactive), "
     "Java Language, location(Quoted String 'x'), row-level trigger)"},
    {"CREATE TRIGGER t FOR s.tab AFTER UPDATE EXTERNAL 'lib.fn'",
     "create trigger(Name 'T', Identifier(Name 'S', Name 'TAB'), list(post-update), SQL Language, "
     "location(Quoted String 'lib.fn'), row-level trigger)"},
    {"CREATE TRIGGER t FOR tab FOR EACH STATEMENT AS END_TRIGGER",
     "create trigger 'END_TRIGGER'(Name 'T', " + tab +
         ", list, SQL Language, Statement, statement-level trigger)"},
    {"CREATE TRIGGER t FOR tab FOR EACH ROW AS END_TRIGGER",
     "create trigger 'END_TRIGGER'(Name 'T', " + tab +
         ", list, SQL Language, Statement, row-level trigger)"},
    // A Java language with a body in SQL is accepted as written.
    {"CREATE TRIGGER t FOR tab LANGUAGE JAVA AS END_TRIGGER",
     "create trigger 'END_TRIGGER'(Name 'T', " + tab +
         ", list, Java Language, Statement, row-level trigger)"},
    {"CREATE TRIGGER t FOR tab LANGUAGE SQL AS END_TRIGGER",
     "create trigger 'END_TRIGGER'(Name 'T', " + tab +
         ", list, SQL Language, Statement, row-level trigger)"},
    // Repeats and contradictions are kept in the order written.
    {"CREATE TRIGGER t FOR tab BEFORE INSERT BEFORE INSERT ACTIVE INACTIVE POSITION 0 AS "
     "END_TRIGGER",
     "create trigger 'END_TRIGGER'(Name 'T', " + tab +
         ", list(pre-insert, pre-insert, active, inactive, position(number '0')), SQL Language, "
         "Statement, "
         "row-level trigger)"},
    // The text runs to the end of the input, past END_TRIGGER.
    {"CREATE OR REPLACE TRIGGER t FOR tab AFTER DELETE AS\n\t  VAR n = 1;; THROW n; END_TRIGGER;",
     "upgrade trigger 'VAR n = 1;; THROW n; END_TRIGGER;'(Name 'T', " + tab +
         ", list(post-delete), SQL Language, Statement(declaration(variable(Identifier(Name 'N'), "
         "-, "
         "assignment(Identifier(Name 'N'), number '1'))), throw(Identifier(Name 'N'))), row-level "
         "trigger)"},
    {"CREATE TRIGGER t ON DATABASE BEFORE DROP TABLE AS END_TRIGGER",
     "create trigger 'END_TRIGGER'(Name 'T', on database, list(before-drop-table), SQL Language, "
     "Statement, "
     "row-level trigger)"},
};

// One parser object serves every case, so each parse must stand on its own.
TEST(ParserTriggerTrees, BuildsEachForm) {
    SQLParse parse;
    for (const TreeCase& c : triggerCases)
        EXPECT_EQ(statementTree(parse, c.sql), c.tree) << c.sql;
}

// Each pair holds the event words as written and the type name of the option node they produce.
TEST(ParserTriggerTrees, EachEventHasItsKind) {
    const std::vector<std::pair<std::string, std::string>> events = {
        {"AFTER COMMIT", "post-commit"},
        {"BEFORE COMMIT", "pre-commit"},
        {"AFTER DELETE", "post-delete"},
        {"BEFORE DELETE", "pre-delete"},
        {"AFTER INSERT", "post-insert"},
        {"BEFORE INSERT", "pre-insert"},
        {"AFTER UPDATE", "post-update"},
        {"BEFORE UPDATE", "pre-update"},
        {"BEFORE CREATE TABLE", "before-create-table"},
        {"AFTER CREATE TABLE", "after-create-table"},
        {"BEFORE DROP TABLE", "before-drop-table"},
        {"AFTER DROP TABLE", "after-drop-table"},
        {"BEFORE CREATE INDEX", "before-create-index"},
        {"AFTER CREATE INDEX", "after-create-index"},
        {"BEFORE DROP INDEX", "before-drop-index"},
        {"AFTER DROP INDEX", "after-drop-index"},
        {"BEFORE CREATE TEMPORARY TABLE", "before-create-temporary-table"},
        {"AFTER CREATE TEMPORARY TABLE", "after-create-temporary-table"},
        {"BEFORE DROP TEMPORARY TABLE", "before-drop-temporary-table"},
        {"AFTER DROP TEMPORARY TABLE", "after-drop-temporary-table"},
        {"BEFORE CREATE TEMPORARY INDEX", "before-create-temporary-index"},
        {"AFTER CREATE TEMPORARY INDEX", "after-create-temporary-index"},
        {"BEFORE DROP TEMPORARY INDEX", "before-drop-temporary-index"},
        {"AFTER DROP TEMPORARY INDEX", "after-drop-temporary-index"},
    };
    SQLParse parse;
    for (const auto& [event, kind] : events) {
        // The rest of the statement is the same for every event, so only the option differs
        // between cases.
        const std::string sql = "CREATE TRIGGER t ON DATABASE " + event + " EXTERNAL 'x'";
        Syntax* trigger = parse.parseStatement(String(sql.c_str()));
        ASSERT_NE(trigger, nullptr) << sql;
        // Child 2 is the option list, and the event is its only option.
        Syntax* option = trigger->getChild(2)->getChild(0);
        EXPECT_STREQ(option->getTypeName(), kind.c_str()) << sql;
        // An event option has no children; its kind alone carries the event.
        EXPECT_EQ(option->getCount(), 0) << sql;
        // The option's range covers every one of its words.
        EXPECT_EQ(covered(sql, option), event) << sql;
    }
}

TEST(ParserTriggerTrees, Ranges) {
    SQLParse parse;
    // The double spaces test that the body's range starts at its first statement, not at the blank
    // before it.
    std::string sql = "CREATE TRIGGER t ON DATABASE POSITION 7 AS  x = 1;  END_TRIGGER";
    Syntax* trigger = parse.parseStatement(String(sql.c_str()));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(covered(sql, trigger), sql);
    // Child 1 is the target. For ON DATABASE it covers only the word DATABASE.
    EXPECT_EQ(covered(sql, trigger->getChild(1)), "DATABASE");
    EXPECT_EQ(covered(sql, trigger->getChild(2)), "POSITION 7");
    EXPECT_EQ(covered(sql, trigger->getChild(2)->getChild(0)), "POSITION 7");
    // An absent language and an absent FOR EACH have no range.
    EXPECT_EQ(covered(sql, trigger->getChild(3)), "");
    // Child 3 is the language and child 5 the level.
    EXPECT_EQ(covered(sql, trigger->getChild(5)), "");
    // The body runs from its first statement to END_TRIGGER.
    EXPECT_EQ(covered(sql, trigger->getChild(4)), "x = 1;  END_TRIGGER");
    // The assignment starts at the equals sign and widens over its children.
    EXPECT_EQ(covered(sql, trigger->getChild(4)->getChild(0)), "x = 1");

    // Here the language, the level and an empty body are written out.
    sql = "CREATE TRIGGER t FOR tab LANGUAGE SQL FOR EACH ROW AS END_TRIGGER";
    trigger = parse.parseStatement(String(sql.c_str()));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(covered(sql, trigger->getChild(3)), "LANGUAGE SQL");
    // With no statements, the body's range is END_TRIGGER alone.
    EXPECT_EQ(covered(sql, trigger->getChild(4)), "END_TRIGGER");
    // Even an explicit FOR EACH ROW leaves the level node without a range.
    EXPECT_EQ(covered(sql, trigger->getChild(5)), "");

    // The external forms keep no text; their range ends with the location.
    sql = "CREATE OR REPLACE TRIGGER t FOR tab EXTERNAL 'x'";
    trigger = parse.parseStatement(String(sql.c_str()));
    ASSERT_NE(trigger, nullptr);
    // Only AS bodies capture source text, so the trigger's string is null here.
    EXPECT_EQ(trigger->getString(), nullptr);
    EXPECT_EQ(covered(sql, trigger), sql);
    // For the external form, child 4 is the location, covering just the quoted string.
    EXPECT_EQ(covered(sql, trigger->getChild(4)), "'x'");
    EXPECT_EQ(covered(sql, trigger->getChild(5)), "");
}

// A trigger or function body admits neither transaction control, cursors
// nor a bare SELECT, and every statement in it needs its semicolon.
TEST(ParserTriggerTrees, RefusesWhatABodyCannotHold) {
    SQLParse parse;
    // Each case holds the statement, the caret offset and the message. The body begins at offset
    // 28. COMMIT and START are read as variable names in an assignment, so "=" is expected at
    // offset 34, the token after them. A level clause needs an AS body, so EXTERNAL at 38 is
    // refused.
    const std::vector<std::pair<std::string, std::pair<size_t, std::string>>> cases = {
        {"CREATE TRIGGER t FOR tab FOR EACH ROW EXTERNAL 'x'", {38, "expected AS got EXTERNAL"}},
        {"CREATE TRIGGER t FOR tab AS COMMIT; END_TRIGGER", {34, "expected = got ;"}},
        {"CREATE TRIGGER t FOR tab AS START TRANSACTION; END_TRIGGER",
         {34, "expected = got TRANSACTION"}},
        {"CREATE TRIGGER t FOR tab AS FETCH c INTO x; END_TRIGGER", {28, "unexpected FETCH"}},
        {"CREATE TRIGGER t FOR tab AS SELECT 1; END_TRIGGER", {28, "unexpected SELECT"}},
        {"CREATE TRIGGER t FOR tab AS x = 1 END_TRIGGER", {34, "expected ; got END_TRIGGER"}},
        {"CREATE TRIGGER t FOR tab AS x = 1;", {34, "unexpected end of statement"}},
        {"CREATE TRIGGER t FOR tab AS IF (a) BREAK; END_TRIGGER",
         {42, "expected END_IF got END_TRIGGER"}},
    };
    // syntaxErrorAt builds the full report; the case messages omit its trailing newline, so it is
    // appended here.
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(statementTree(parse, sql),
                  syntaxErrorAt(sql, expected.first, expected.second + "\n"))
            << sql;
}

TEST(ParserTriggerTrees, TriggerBodyEntryGivesTheStatementList) {
    SQLParse parse;
    // The entry takes the body text alone, without the CREATE TRIGGER header, and returns the
    // statement list directly.
    Syntax* body =
        parse.parseTriggerBody("NEW.a = 1; IF (NEW.b > 0) THROW 'neg'; END_IF; END_TRIGGER");
    // An IF without ELSE keeps three slots, and "-" marks the empty else branch.
    EXPECT_EQ(compactTree(body),
              "Statement(assignment(Identifier(Name 'NEW', Name 'A'), number '1'), "
              "if then else(Gtr(Identifier(Name 'NEW', Name 'B'), number '0'), "
              "Statement(throw(Quoted String 'neg')), -))");
    // A body holding only END_TRIGGER gives a Statement list with no children.
    EXPECT_EQ(compactTree(parse.parseTriggerBody("END_TRIGGER")), "Statement");
}

}  // namespace
