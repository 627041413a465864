// Trees the parser builds for CREATE USER, GRANT and REVOKE of privileges and
// of roles, and for case-preserving names, with the errors they report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompactTree.h"

namespace {

// Each case pairs a statement with its expected tree or its error report. An unquoted name prints
// upper-cased (u as 'U'), while a quoted one keeps its letters. A doubled quote inside a string
// literal reads as one. The 13 in both errors is the zero-based offset of the offending spot: the
// end of the 13-character "CREATE USER u", and the dot of "s.u" (s sits at 12).
const std::vector<TreeCase> userCases = {
    {"CREATE USER u PASSWORD 'Secret'", "create user(Name 'U', Quoted String 'Secret')"},
    {"CREATE USER \"Mixed\" PASSWORD 'it''s'", "create user(Name 'Mixed', Quoted String 'it's')"},
    {"CREATE USER u EXTERNAL", "create user(Name 'U', location)"},
    {"CREATE USER u",
     syntaxErrorAt("CREATE USER u", 13, "expected EXTERNAL or PASSWORD got end of statement\n")},
    // A user's name is a plain name, never qualified.
    {"CREATE USER s.u PASSWORD 'p'",
     syntaxErrorAt("CREATE USER s.u PASSWORD 'p'", 13, "expected EXTERNAL or PASSWORD got .\n")},
};

// expectTrees parses each case of the table and compares the result with its expected text.
TEST(ParserUserTrees, CreateUserWithPasswordOrExternal) {
    expectTrees(userCases);
}

// The grantee form of a plain user name. It is shared by the cases below so that each expected
// tree states only what differs.
const std::string u = "user(Identifier(Name 'U'))";
// A bare name after ON prints as a table object, with no TABLE keyword needed.
const std::string privilegeTableT = "table(Identifier(Name 'T'))";

// A privilege Grant prints five slots: privileges, objects, grantees, then "admin" when WITH GRANT
// OPTION was given, then a slot left "-" here. A role grant prints four: role, grantee as a plain
// Name, admin, and default role or not default role. A privilege revoke has only three slots.
// Schema-wide objects carry a Name, not an Identifier. A function object's arity prints as a
// number, or "-" when no slash follows.
const std::vector<TreeCase> grantCases = {
    {"GRANT SELECT, INSERT ON t, VIEW v TO u, ROLE r WITH GRANT OPTION",
     "Grant(list(priv select, priv insert), list(" + privilegeTableT + ", view(Identifier(Name 'V'))), list(" +
         u + ", role(Identifier(Name 'R'))), admin, -)"},
    {"GRANT ALL PRIVILEGES ON ALL TABLES IN SCHEMA s TO u",
     "Grant(list(priv all), list(all tables(Name 'S')), list(" + u + "), -, -)"},
    {"GRANT ALL ON s.t TO u",
     "Grant(list(priv all), list(table(Identifier(Name 'S', Name 'T'))), list(" + u + "), -, -)"},
    {"GRANT UPDATE, DELETE, EXECUTE, ALTER, CREATE, TRIGGER, PROCEDURE, FUNCTION, GRANT ON TABLE t "
     "TO USER u",
     "Grant(list(priv update, priv delete, priv execute, priv alter, priv create, priv trigger, "
     "priv procedure, "
     "priv function, priv grant), list(" +
         privilegeTableT + "), list(" + u + "), -, -)"},
    {"GRANT EXECUTE ON FUNCTION f/2 TO u",
     "Grant(list(priv execute), list(function(Identifier(Name 'F'), number '2')), list(" + u +
         "), -, -)"},
    {"GRANT EXECUTE ON FUNCTION f TO u",
     "Grant(list(priv execute), list(function(Identifier(Name 'F'), -)), list(" + u + "), -, -)"},
    {"GRANT EXECUTE ON PROCEDURE p, SEQUENCE q, USER w, SCHEMA s, ALL SEQUENCES IN SCHEMA s TO "
     "VIEW x",
     "Grant(list(priv execute), list(procedure(Identifier(Name 'P')), sequence(Identifier(Name "
     "'Q')), "
     "user(Identifier(Name 'W')), schema(Name 'S'), all sequences(Name 'S')), "
     "list(view(Identifier(Name 'X'))), -, -)"},
    // Role grants: role and grantee, then the two options; a later option replaces the earlier.
    {"GRANT r TO u", "Grant role(Identifier(Name 'R'), Name 'U', -, -)"},
    {"GRANT r TO u NOT DEFAULT WITH GRANT OPTION DEFAULT",
     "Grant role(Identifier(Name 'R'), Name 'U', admin, default role)"},
    {"GRANT r TO u DEFAULT NOT DEFAULT",
     "Grant role(Identifier(Name 'R'), Name 'U', -, not default role)"},
    {"GRANT s.r TO u WITH GRANT OPTION WITH GRANT OPTION",
     "Grant role(Identifier(Name 'S', Name 'R'), Name 'U', admin, -)"},
    // A privilege word that is also a name: TO after it makes it a role.
    {"GRANT ALTER TO u", "Grant role(Identifier(Name 'ALTER'), Name 'U', -, -)"},
    {"GRANT ALTER ON t TO u", "Grant(list(priv alter), list(" + privilegeTableT + "), list(" + u + "), -, -)"},
    {"GRANT TRIGGER TO u", "Grant role(Identifier(Name 'TRIGGER'), Name 'U', -, -)"},
    {"GRANT GRANT, TRIGGER ON t TO u",
     "Grant(list(priv grant, priv trigger), list(" + privilegeTableT + "), list(" + u + "), -, -)"},
    {"REVOKE r FROM u", "revoke role(Identifier(Name 'R'), Name 'U', -, -)"},
    {"REVOKE SELECT ON t FROM u", "revoke(list(priv select), list(" + privilegeTableT + "), list(" + u + "))"},
    {"REVOKE ALL PRIVILEGES ON t, VIEW v FROM USER u, ROLE r",
     "revoke(list(priv all), list(" + privilegeTableT + ", view(Identifier(Name 'V'))), list(" + u +
         ", role(Identifier(Name 'R'))))"},
};

// Runs every GRANT and REVOKE case, for privileges and for roles alike.
TEST(ParserPrivilegeTrees, GrantAndRevokeOfPrivilegesAndRoles) {
    expectTrees(grantCases);
}

// The same word USER or VIEW yields a different SyntaxType as an object (child 1) than as a
// grantee (child 2), so a walker can tell the two positions apart by type alone.
TEST(ParserPrivilegeTrees, GranteesAndObjectsOfOneWordHaveKindsOfTheirOwn) {
    SQLParse parse;
    Syntax* grant =
        parse.parseStatement(String("GRANT SELECT ON USER a, VIEW b TO USER c, VIEW d"));
    // Stops the test before the children of a null tree are read.
    ASSERT_NE(grant, nullptr);
    Syntax* objects = grant->getChild(1);
    Syntax* grantees = grant->getChild(2);
    EXPECT_EQ(objects->getChild(0)->getType(), SyntaxType::User281);
    EXPECT_EQ(objects->getChild(1)->getType(), SyntaxType::View274);
    EXPECT_EQ(grantees->getChild(0)->getType(), SyntaxType::User285);
    EXPECT_EQ(grantees->getChild(1)->getType(), SyntaxType::View273);
}

// covered gives the source text a node's range spans, so each check names exactly which words a
// node owns.
TEST(ParserPrivilegeTrees, RangesCoverTheirWords) {
    const std::string sql =
        "GRANT ALL PRIVILEGES ON FUNCTION f / 2, t TO USER u, ROLE r WITH GRANT OPTION";
    SQLParse parse;
    Syntax* grant = parse.parseStatement(String(sql.c_str()));
    ASSERT_NE(grant, nullptr);
    EXPECT_EQ(covered(sql, grant), sql);
    // Child 0 is the privilege list; its first entry spans both words of ALL PRIVILEGES.
    EXPECT_EQ(covered(sql, grant->getChild(0)->getChild(0)), "ALL PRIVILEGES");
    // The range keeps the blanks around the slash as written, since the text is cut from the
    // source.
    EXPECT_EQ(covered(sql, grant->getChild(1)->getChild(0)), "FUNCTION f / 2");
    // A bare name is a table with no range beyond its name.
    EXPECT_EQ(covered(sql, grant->getChild(1)->getChild(1)), "t");
    // The word USER stays outside the grantee; ROLE is inside.
    EXPECT_EQ(covered(sql, grant->getChild(2)->getChild(0)), "u");
    EXPECT_EQ(covered(sql, grant->getChild(2)->getChild(1)), "ROLE r");
    // Child 3 is the admin slot, and it spans all three words of the option.
    EXPECT_EQ(covered(sql, grant->getChild(3)), "WITH GRANT OPTION");

    // In a role grant, child 3 is the default-role slot, and its range covers both NOT and
    // DEFAULT.
    const std::string role = "GRANT r TO u NOT DEFAULT";
    Syntax* roleGrant = parse.parseStatement(String(role.c_str()));
    ASSERT_NE(roleGrant, nullptr);
    EXPECT_EQ(covered(role, roleGrant), role);
    EXPECT_EQ(covered(role, roleGrant->getChild(3)), "NOT DEFAULT");

    // The CREATE USER range runs to the end of EXTERNAL, which has no slot text of its own.
    const std::string user = "CREATE USER u EXTERNAL";
    Syntax* created = parse.parseStatement(String(user.c_str()));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(covered(user, created), user);
}

// rfind with position 0 is a prefix test: each report must start with the syntax-error text,
// whatever detail follows. The cases cover a missing TO or ON, a grant option or DEFAULT where it
// does not belong, two role grantees, a non-numeric arity and ALL TABLES used as a privilege. The
// trailing << names the failing statement.
TEST(ParserPrivilegeTrees, RejectsMalformedGrants) {
    SQLParse parse;
    for (const char* sql :
         {"GRANT SELECT ON t", "GRANT SELECT TO u", "REVOKE SELECT ON t FROM u WITH GRANT OPTION",
          "REVOKE r FROM u DEFAULT", "GRANT r TO u, v", "GRANT SELECT ON t TO u DEFAULT",
          "GRANT EXECUTE ON FUNCTION f/x TO u", "GRANT ALL TABLES ON t TO u"})
        EXPECT_EQ(statementTree(parse, sql).rfind("error -1: syntax error on line 1\n", 0), 0u)
            << sql;
}

// Unlike user names above, these names keep their case. Brackets delimit a name like double quotes
// do. A keyword such as Active is still taken as a name.
TEST(ParserNameForms, CasePreservingNamesKeepTheirLetters) {
    // 128 characters is the longest name accepted. One more letter gives an error at offset 10,
    // the length of "SET PAGER ".
    const std::string longest(128, 'x');
    expectTrees({
        {"SET PAGER MyFile", "pager(Name 'MyFile')"},
        {"SET PAGER \"My File\"", "pager(Name 'My File')"},
        {"SET PAGER [My]", "pager(Name 'My')"},
        {"SET PAGER Active", "pager(Name 'Active')"},
        {"SET PAGER " + longest, "pager(Name '" + longest + "')"},
        {"SET PAGER " + longest + "y",
         syntaxErrorAt("SET PAGER " + longest + "y", 10,
                       "expected name to be <= 128 characters got " + longest + "y")},
    });
}

// The range of a quoted name includes both of its quotes.
TEST(ParserNameForms, CasePreservingNameRanges) {
    SQLParse parse;
    const std::string quoted = "SET PAGER \"My File\"";
    Syntax* pager = parse.parseStatement(String(quoted.c_str()));
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(covered(quoted, pager->getChild(0)), "\"My File\"");
    // A keyword as written has no range of its own.
    Syntax* keyword = parse.parseStatement(String("SET PAGER Active"));
    ASSERT_NE(keyword, nullptr);
    EXPECT_FALSE(keyword->getChild(0)->getRange().isSet());
}

}  // namespace
