// Trees the parser builds for CREATE, CREATE OR REPLACE, UPGRADE and ALTER
// VIEW, plain and with a view-definition header: slots, the alias list shared
// with the query, the statement text the view keeps, and the ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompactTree.h"
#include "Support/SqlErrorExpect.h"

namespace {

// The query SELECT a FROM t, its slot 2 (the view's aliases) left open.
std::string selectAFromT(const std::string& aliases) {
    // The fourth argument of the Select slot is the alias list, the one the enclosing view's slot
    // 1 also prints.
    return "select(query expression(Select Clause(-, selection list(Identifier(Name 'A')), "
           "join(Table(Identifier(Name 'T'), -)), -, -, -), -, -), -, " +
           aliases + ")";
}

// The unqualified view name V, shared by the expected trees.
const std::string v = "Identifier(Name 'V')";
// The alias list (a, b) in its printed form.
const std::string ab = "list(Name 'A', Name 'B')";

// A view node prints its kind and, in quotes, the statement text it keeps, then four slots: name,
// alias list, query and a last "-". CREATE OR REPLACE and UPGRADE both print as Upgrade View. The
// quoted alias "a" stays lower case.
const std::vector<TreeCase> plainCases = {
    {"CREATE VIEW v AS SELECT a FROM t",
     "Create View 'CREATE VIEW v AS SELECT a FROM t'(" + v + ", -, " + selectAFromT("-") + ", -)"},
    {"CREATE VIEW v (a, b) AS SELECT a FROM t",
     "Create View 'CREATE VIEW v (a, b) AS SELECT a FROM t'(" + v + ", " + ab + ", " +
         selectAFromT(ab) + ", -)"},
    {"CREATE OR REPLACE VIEW v (a, b) AS SELECT a FROM t",
     "Upgrade View 'CREATE OR REPLACE VIEW v (a, b) AS SELECT a FROM t'(" + v + ", " + ab + ", " +
         selectAFromT(ab) + ", -)"},
    {"UPGRADE VIEW v AS SELECT a FROM t", "Upgrade View 'UPGRADE VIEW v AS SELECT a FROM t'(" + v +
                                              ", -, " + selectAFromT("-") + ", -)"},
    {"ALTER VIEW s.v (\"a\") AS SELECT a FROM t",
     "Alter View 'ALTER VIEW s.v (\"a\") AS SELECT a FROM t'(Identifier(Name 'S', Name 'V'), "
     "list(Name 'a'), " +
         selectAFromT("list(Name 'a')") + ", -)"},
    // Trailing blanks are not part of the text: the end of input moves nothing.
    {"create view v as select a from t   ",
     "Create View 'create view v as select a from t'(" + v + ", -, " + selectAFromT("-") + ", -)"},
    // The parser has read the semicolon when the view ends, so the text keeps it.
    {"CREATE VIEW v AS SELECT a FROM t;",
     "Create View 'CREATE VIEW v AS SELECT a FROM t;'(" + v + ", -, " + selectAFromT("-") + ", -)"},
    {"CREATE VIEW v AS\n  SELECT a\n  FROM t",
     "Create View 'CREATE VIEW v AS\n  SELECT a\n  FROM t'(" + v + ", -, " + selectAFromT("-") +
         ", -)"},
};

// A fresh SQLParse for each case, so no parse state carries from one case to the next.
TEST(ParserViewTrees, BuildsThePlainForms) {
    for (const TreeCase& c : plainCases) {
        SQLParse parse;
        EXPECT_EQ(statementTree(parse, c.sql), c.tree) << c.sql;
    }
}

TEST(ParserViewTrees, QueryAndViewShareOneAliasList) {
    SQLParse parse;
    Syntax* view = parse.parseStatement(String("CREATE VIEW v (a, b) AS SELECT a FROM t"));
    ASSERT_NE(view, nullptr);
    // The slot count is checked first, so the getChild calls below stay in range.
    ASSERT_EQ(view->getCount(), 4);
    // Pointer equality: the Select's alias slot is the very node in the view's slot 1, not a copy
    // of it.
    EXPECT_EQ(view->getChild(2)->getChild(2), view->getChild(1));
    // The Select widens over the list it was given.
    EXPECT_EQ(view->getChild(2)->getRange().begin, 15u);
}

// The view range begins at CREATE, offset 0, and ends at 43, the text's length, just past the
// final t.
TEST(ParserViewTrees, RangesStartAtTheKeywordAndCoverTheQuery) {
    const std::string sql = "CREATE OR REPLACE VIEW v AS SELECT a FROM t";
    SQLParse parse;
    Syntax* view = parse.parseStatement(String(sql.c_str()));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getRange().begin, 0u);
    EXPECT_EQ(view->getRange().end, sql.size());
}

// Three statements give three children. The middle one's text keeps its own semicolon but not the
// blanks that follow it.
TEST(ParserViewTrees, ViewInAStatementListKeepsItsSemicolon) {
    SQLParse parse;
    Syntax* root = parse.parseStatement(
        String("SELECT 1 FROM t; ALTER VIEW v AS SELECT a FROM t;  SELECT 2 FROM t"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getCount(), 3);
    EXPECT_STREQ(root->getChild(1)->getString(), "ALTER VIEW v AS SELECT a FROM t;");
}

// A depth-first search that returns the first CreateView node in preorder, or null when none
// exists. A null root or null child returns null at once.
Syntax* findView(Syntax* node) {
    if (node == nullptr || node->getType() == SyntaxType::CreateView)
        return node;
    for (int i = 0; i < node->getCount(); ++i)
        if (Syntax* found = findView(node->getChild(i)))
            return found;
    return nullptr;
}

// Inside a procedure body the view text still ends at its semicolon, with END_PROCEDURE left out.
TEST(ParserViewTrees, ViewInAProcedureBodyKeepsItsSemicolon) {
    SQLParse parse;
    Syntax* root = parse.parseStatement(
        String("CREATE PROCEDURE p AS CREATE VIEW v AS SELECT a FROM t; END_PROCEDURE"));
    Syntax* view = findView(root);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->getString(), "CREATE VIEW v AS SELECT a FROM t;");
}

struct HeaderCase {
    std::string sql;
    std::string tree;
};

// The header is prepended to each statement. headerSlots closes the tree with slots four to six: a
// "-", the version string and the schema identifier.
const std::string header = "VIEWDEF VER = '1.5' SCHEMA = s ";
const std::string headerSlots = ", -, Quoted String '1.5', Identifier(Name 'S'))";

const std::vector<HeaderCase> headerCases = {
    {header + "CREATE VIEW v AS SELECT a FROM t",
     "Create View 'CREATE VIEW v AS SELECT a FROM t'(" + v + ", -, " + selectAFromT("-") +
         headerSlots},
    {header + "CREATE OR REPLACE VIEW v (a, b) AS SELECT a FROM t",
     "Upgrade View 'CREATE OR REPLACE VIEW v (a, b) AS SELECT a FROM t'(" + v + ", " + ab + ", " +
         selectAFromT(ab) + headerSlots},
    {header + "UPGRADE VIEW v AS SELECT a FROM t",
     "Upgrade View 'UPGRADE VIEW v AS SELECT a FROM t'(" + v + ", -, " + selectAFromT("-") +
         headerSlots},
    {header + "ALTER VIEW v (a, b) AS SELECT a FROM t",
     "Alter View 'ALTER VIEW v (a, b) AS SELECT a FROM t'(" + v + ", " + ab + ", " +
         selectAFromT(ab) + headerSlots},
};

// With the flag set, parseWithMode reads a VIEWDEF header. An SQL error comes back as its report,
// so rejections compare as plain strings.
std::string headerTree(const std::string& sql, bool viewDefinition) {
    SQLParse parse;
    std::string tree;
    if (auto caught = catchSqlError(
            [&] { tree = compactTree(parse.parseWithMode(String(sql.c_str()), viewDefinition)); }))
        return errorReport(*caught);
    return tree;
}

// The quoted text in each expected tree starts at CREATE, UPGRADE or ALTER, never at VIEWDEF.
TEST(ParserViewTrees, HeaderFormsFillSixSlotsAndKeepTheHeaderOutOfTheText) {
    for (const HeaderCase& c : headerCases)
        EXPECT_EQ(headerTree(c.sql, true), c.tree) << c.sql;
}

// The node's range begins at 0, where VIEWDEF starts, even though the text the view keeps starts
// later.
TEST(ParserViewTrees, HeaderRangeStartsAtViewdef) {
    SQLParse parse;
    Syntax* view =
        parse.parseWithMode(String((header + "CREATE VIEW v AS SELECT a FROM t").c_str()), true);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getRange().begin, 0u);
}

TEST(ParserViewTrees, RejectsMalformedViews) {
    // Without the view-definition flag VIEWDEF is a plain name.
    EXPECT_EQ(headerTree(header + "CREATE VIEW v AS SELECT a FROM t", false)
                  .rfind("error -1: syntax error", 0),
              0u);
    // Each of these is rejected: a missing AS, an empty alias list, a trailing comma, a missing
    // name, a trailing FOR UPDATE, and REPLACE used without CREATE OR.
    SQLParse parse;
    for (const char* sql :
         {"CREATE VIEW v SELECT a FROM t", "CREATE VIEW v () AS SELECT a FROM t",
          "CREATE VIEW v (a,) AS SELECT a FROM t", "CREATE VIEW AS SELECT a FROM t",
          "CREATE VIEW v AS SELECT a FROM t FOR UPDATE", "REPLACE VIEW v AS SELECT a FROM t"})
        EXPECT_EQ(statementTree(parse, sql).rfind("error -1: syntax error on line 1\n", 0), 0u)
            << sql;
}

}  // namespace
