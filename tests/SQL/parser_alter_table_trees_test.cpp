// Trees the parser builds for ALTER TABLE and each of its subcommands, ALTER
// TRIGGER, ALTER USER and UPGRADE USER, and the errors of their checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompactTree.h"

namespace {

// The subcommand list of an ALTER TABLE on table T, or the error report.
std::string subcommandsOf(SQLParse& parse, const std::string& sql) {
    const std::string tree = statementTree(parse, sql);
    // The root and its table child as printed before the subcommand list; plain names fold to
    // upper case, so statements on table t produce this head.
    const std::string head = "Alter table(Identifier(Name 'T'), ";
    // rfind with position 0 is a starts-with test. Any text without the head or the final
    // parenthesis, an error report included, is handed back whole, so a failing expectation prints
    // all of it.
    if (tree.rfind(head, 0) != 0 || tree.back() != ')')
        return tree;
    // Cuts the head and the root's closing parenthesis: "Alter table(Identifier(Name 'T'),
    // list(Drop field(Name 'A')))" gives "list(Drop field(Name 'A'))".
    return tree.substr(head.size(), tree.size() - head.size() - 1);
}

// Each case runs on a fresh SQLParse, so nothing one case leaves in a parse can reach the next.
// The SQL text is streamed with a failure to name the case.
void expectSubcommands(const std::vector<TreeCase>& cases) {
    for (const TreeCase& c : cases) {
        SQLParse parse;
        EXPECT_EQ(subcommandsOf(parse, c.sql), c.tree) << c.sql;
    }
}

// Parenthesised ADD and DROP column lists do not nest. Their entries join the other subcommands as
// siblings in one list, in written order.
TEST(ParserAlterTableTrees, ColumnListsAreSplicedIntoOneList) {
    expectSubcommands({
        {"ALTER TABLE t ADD (a INTEGER, b INTEGER), DROP (c, d), ADD e INTEGER",
         "list(Add field(Field(Name 'A', integer, list)), Add field(Field(Name 'B', integer, "
         "list)), "
         "Drop field(Name 'C'), Drop field(Name 'D'), Add field(Field(Name 'E', integer, list)))"},
        // A lone column list is the statement's list itself.
        {"ALTER TABLE t ADD (a INTEGER)", "list(Add field(Field(Name 'A', integer, list)))"},
        {"ALTER TABLE t DROP a, DROP (b)", "list(Drop field(Name 'A'), Drop field(Name 'B'))"},
        {"ALTER TABLE t DROP COLUMN (a, b), DROP COLUMN c",
         "list(Drop field(Name 'A'), Drop field(Name 'B'), Drop field(Name 'C'))"},
    });
}

// Covers ADD of columns, named and unnamed table constraints, keys and partitions. A dash marks an
// absent child, such as the referenced columns of a REFERENCES that names none.
TEST(ParserAlterTableTrees, AddSubcommands) {
    expectSubcommands({
        {"ALTER TABLE t ADD COLUMN a INTEGER NOT NULL",
         "list(Add field(Field(Name 'A', integer, list(Not Null))))"},
        // Without a name the constraint stands bare, a CHECK included.
        {"ALTER TABLE t ADD CONSTRAINT CHECK (x > 0)",
         "list(Check(Gtr(Identifier(Name 'X'), number '0')))"},
        {"ALTER TABLE t ADD CONSTRAINT c CHECK (x > 0)",
         "list(Constraint(Name 'C', Check(Gtr(Identifier(Name 'X'), number '0'))))"},
        {"ALTER TABLE t ADD CONSTRAINT UNIQUE (a)", "list(Unique(list(Name 'A'), list))"},
        {"ALTER TABLE t ADD FOREIGN KEY (a, b) REFERENCES u (x, y) ON DELETE CASCADE",
         "list(Foreign Key(list(Name 'A', Name 'B'), Identifier(Name 'U'), list(Name 'X', Name "
         "'Y'), list(delete cascade)))"},
        {"ALTER TABLE t ADD FOREIGN KEY (a) REFERENCES u",
         "list(Foreign Key(list(Name 'A'), Identifier(Name 'U'), -, list))"},
        {"ALTER TABLE t ADD PRIMARY KEY (a)",
         "list(Primary Key(list(index segment(Name 'A', -)), list))"},
        // ADD UNIQUE has one child, unlike the two of a table constraint.
        {"ALTER TABLE t ADD UNIQUE (a, b)", "list(Unique(list(Name 'A', Name 'B')))"},
        {"ALTER TABLE t ADD PARTITION p VALUES LESS THAN (5) STORE IN g",
         "list(add partition(lessThan(Name 'P', number '5', Name 'G')))"},
        {"ALTER TABLE t ADD PARTITION p VALUES IN (1, DEFAULT)",
         "list(add partition(value(Name 'P', list(number '1', default keyword), -)))"},
    });
}

// ALTER, CHANGE, MODIFY and RENAME of a column all build Alter field with the old name first and a
// Field for the new state. RENAME leaves both the type and the qualifier list absent. ALTER
// without a new type leaves only the type absent.
TEST(ParserAlterTableTrees, ColumnChanges) {
    expectSubcommands({
        // Without COLLATE the qualifier list is empty, not absent.
        {"ALTER TABLE t ALTER COLUMN c SET DATA TYPE INTEGER",
         "list(Alter field(Name 'C', Field(Name 'C', integer, list)))"},
        {"ALTER TABLE t ALTER c TYPE STRING COLLATE x",
         "list(Alter field(Name 'C', Field(Name 'C', string, list(collation(Name 'X')))))"},
        {"ALTER TABLE t ALTER COLUMN c DROP DEFAULT",
         "list(Alter field(Name 'C', Field(Name 'C', -, list(No Default Value))))"},
        {"ALTER TABLE t ALTER c SET DEFAULT 5",
         "list(Alter field(Name 'C', Field(Name 'C', -, list(Default Value(number '5')))))"},
        {"ALTER TABLE t ALTER COLUMN c", "list(Alter field(Name 'C', Field(Name 'C', -, list)))"},
        {"ALTER TABLE t ALTER c NOT NULL DEFAULT 1",
         "list(Alter field(Name 'C', Field(Name 'C', -, list(Not Null, Default Value(number "
         "'1')))))"},
        // Qualifiers of ALTER are not a column definition: no DEFAULT/GENERATED check.
        {"ALTER TABLE t ALTER c GENERATED ALWAYS AS IDENTITY DEFAULT 1",
         "list(Alter field(Name 'C', Field(Name 'C', -, list(generated(always, -), Default "
         "Value(number '1')))))"},
        {"ALTER TABLE t CHANGE a b INTEGER",
         "list(Alter field(Name 'A', Field(Name 'B', integer, list)))"},
        {"ALTER TABLE t CHANGE COLUMN a UPDATE SEQUENCE RANGE",
         "list(Alter field update sequence(Name 'A'))"},
        {"ALTER TABLE t MODIFY COLUMN a STRING NULL",
         "list(Alter field(Name 'A', Field(Name 'A', string, list(Null))))"},
        {"ALTER TABLE t MODIFY a INTEGER",
         "list(Alter field(Name 'A', Field(Name 'A', integer, list)))"},
        {"ALTER TABLE t RENAME a TO b", "list(Alter field(Name 'A', Field(Name 'B', -, -)))"},
        {"ALTER TABLE t RENAME COLUMN a TO b",
         "list(Alter field(Name 'A', Field(Name 'B', -, -)))"},
        {"ALTER TABLE t RENAME INDEX i TO j",
         "list(Rename Index(Identifier(Name 'I'), Field(Identifier(Name 'J'), -, -)))"},
        {"ALTER TABLE t RENAME TO s.u", "list(Rename Table(Identifier(Name 'S', Name 'U')))"},
    });
}

// These subcommands name an index, key, constraint, partition or storage group. DROP FOREIGN KEY
// keeps a slot for the referenced table even when no REFERENCES is written.
TEST(ParserAlterTableTrees, DropIndexPartitionAndStorageSubcommands) {
    expectSubcommands({
        {"ALTER TABLE t DROP PRIMARY KEY", "list(Drop primary key)"},
        {"ALTER TABLE t DROP CONSTRAINT c", "list(drop constraint(Name 'C'))"},
        {"ALTER TABLE t DROP FOREIGN KEY (a, b)",
         "list(Drop foreign key(list(Name 'A', Name 'B'), -))"},
        {"ALTER TABLE t DROP FOREIGN KEY (a) REFERENCES s.u",
         "list(Drop foreign key(list(Name 'A'), Identifier(Name 'S', Name 'U')))"},
        {"ALTER TABLE t DROP COLUMN a", "list(Drop field(Name 'A'))"},
        {"ALTER TABLE t REBUILD INDEX i, REBUILD INDEXES",
         "list(rebuild index(Name 'I'), rebuild indexes)"},
        {"ALTER TABLE t DISABLE INDEX i, ENABLE INDEX i",
         "list(disable index(Name 'I'), enable index(Name 'I'))"},
        {"ALTER TABLE t DROP PARTITION p", "list(drop partition(Name 'P'))"},
        {"ALTER TABLE t MOVE PARTITION p STORE IN g",
         "list(move partition to storage group(Name 'P', Name 'G'))"},
        {"ALTER TABLE t STORE IN g", "list(move table to storage group(Name 'G'))"},
    });
}

// All RESOLVE and HANDLE clauses of one CHANGE RULES gather under a single node. It holds one
// list, kept in written order, in which the two kinds may mix.
TEST(ParserAlterTableTrees, ConflictResolutionRules) {
    expectSubcommands({
        // RESOLVE lists the first column last: a, b gives (b, a).
        {"ALTER TABLE t CHANGE RULES RESOLVE a USING LAST WRITE WINS RESOLVE a, b USING MAX",
         "list(resolve & handle ...(list(resolve fieldname using strategy(list(Name 'A'), last "
         "write wins), "
         "resolve fieldname using strategy(list(Name 'B', Name 'A'), max))))"},
        {"ALTER TABLE t CHANGE RULES HANDLE UNIQUE u USING FIRST WRITE WINS HANDLE UNIQUE v USING "
         "REINCREMENT "
         "HANDLE DELETE USING DELETE LOSES",
         "list(resolve & handle ...(list(handle unique constraintname using strategy(Name 'U', "
         "first write wins), "
         "handle unique constraintname using strategy(Name 'V', reincrement), "
         "handle delete using strategy(delete loses))))"},
        {"ALTER TABLE t CHANGE RULES RESOLVE a USING FIRST WRITE WINS RESOLVE b USING MIN RESOLVE "
         "c USING DELTA "
         "HANDLE UNIQUE u USING LAST WRITE WINS",
         "list(resolve & handle ...(list(resolve fieldname using strategy(list(Name 'A'), first "
         "write wins), "
         "resolve fieldname using strategy(list(Name 'B'), min), resolve fieldname using "
         "strategy(list(Name 'C'), delta), "
         "handle unique constraintname using strategy(Name 'U', last write wins))))"},
        {"ALTER TABLE t CHANGE RULES RESOLVE LANGUAGE JAVA EXTERNAL 'p.q'",
         "list(resolve & handle ...(list(resolve language java using procedurename(Quoted String "
         "'p.q'))))"},
    });
    // CHANGE RULES needs at least one clause. Only the start of the report is compared, since the
    // rest quotes the source line and its caret.
    SQLParse parse;
    EXPECT_EQ(statementTree(parse, "ALTER TABLE t CHANGE RULES").rfind("error -1: syntax error", 0),
              0u);
}

// Compares node pointers, not printed text. The name under Alter field and the name under its
// Field are one node with two parents, so a change made through either path shows in both.
TEST(ParserAlterTableTrees, ColumnNameIsSharedByAlterFieldAndField) {
    SQLParse parse;
    // parseStatement hands back the root itself; the assertion stops the test before a null root
    // would be walked.
    Syntax* root = parse.parseStatement(String("ALTER TABLE t ALTER c SET DEFAULT 5"));
    ASSERT_NE(root, nullptr);
    // Child 1 of the root is the subcommand list, and its first entry is the Alter field node.
    Syntax* change = root->getChild(1)->getChild(0);
    EXPECT_EQ(change->getChild(0), change->getChild(1)->getChild(0));
    // MODIFY takes the definition's own name node.
    root = parse.parseStatement(String("ALTER TABLE t MODIFY a INTEGER"));
    ASSERT_NE(root, nullptr);
    change = root->getChild(1)->getChild(0);
    EXPECT_EQ(change->getChild(0), change->getChild(1)->getChild(0));
}

// Ranges are offsets into the SQL text, with begin inclusive and end one past the last character,
// so the root spans 0 to the text's length.
TEST(ParserAlterTableTrees, Ranges) {
    SQLParse parse;
    const std::string sql = "ALTER TABLE t ADD (a INTEGER, b INTEGER), ADD e INTEGER";
    Syntax* root = parse.parseStatement(String(sql.c_str()));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getRange().begin, 0u);
    EXPECT_EQ(root->getRange().end, sql.size());
    // A column after the first in an ADD list starts at its comma; the first
    // has no range of its own beyond its column.
    Syntax* list = root->getChild(1);
    // The keywords are upper case, so sql.find('a') is 19, the column name inside the parenthesis.
    // The range starts neither at ADD (14) nor at the opening parenthesis (18).
    EXPECT_EQ(list->getChild(0)->getRange().begin, sql.find('a'));
    // The first comma sits at 28, between a INTEGER and b INTEGER.
    EXPECT_EQ(list->getChild(1)->getRange().begin, sql.find(','));
    // The third entry, from the plain ADD e INTEGER, begins at its own ADD keyword, offset 42.
    EXPECT_EQ(list->getChild(2)->getRange().begin, sql.rfind("ADD"));
}

// NOT NULL is not taken as a DEFAULT value. The caret points past the last character, at offset
// sql.size(), rather than at NOT.
TEST(ParserAlterTableTrees, SetDefaultNotNullIsRefused) {
    SQLParse parse;
    const std::string sql = "ALTER TABLE t ALTER c SET DEFAULT NOT NULL";
    EXPECT_EQ(subcommandsOf(parse, sql),
              syntaxErrorAt(sql, sql.size(), "Invalid DEFAULT value for column.\n"));
}

// FOR before the table name is optional, and both spellings give the same tree.
TEST(ParserAlterTriggerTrees, TableOrDatabaseAndOptions) {
    SQLParse parse;
    EXPECT_EQ(statementTree(parse, "ALTER TRIGGER tr FOR t"),
              "alter trigger(Name 'TR', Identifier(Name 'T'), list)");
    EXPECT_EQ(statementTree(parse, "ALTER TRIGGER tr t"),
              "alter trigger(Name 'TR', Identifier(Name 'T'), list)");
    // Every option is kept, in order.
    Syntax* root =
        parse.parseStatement(String("ALTER TRIGGER tr FOR t INACTIVE POSITION 5 ACTIVE"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getType(), SyntaxType::AlterTrigger);
    // There are three children: the name, the table and the option list. The assertion keeps
    // getChild(2) from being reached on a shorter node.
    ASSERT_EQ(root->getCount(), 3);
    // INACTIVE and ACTIVE both stay, with POSITION 5 between them; the later option does not
    // replace the earlier one.
    EXPECT_EQ(root->getChild(2)->getCount(), 3);
    // The root starts at offset 0, the ALTER keyword.
    EXPECT_EQ(root->getRange().begin, 0u);
    // ON DATABASE takes the table's place as a bare "on database" child.
    EXPECT_EQ(statementTree(parse, "ALTER TRIGGER tr ON DATABASE INACTIVE POSITION 5"),
              "alter trigger(Name 'TR', on database, list(inactive, position(number '5')))");
}

// The three dashes are absent optional children after the name. One SQLParse serves every case
// here, unlike the fresh parse per case in expectSubcommands. In each refused statement the last
// three characters are the 'y' literal, so size() - 3 is its opening quote: 35 in the 38-character
// ALTER USER text.
TEST(ParserAlterUserTrees, AtMostOnePassword) {
    SQLParse parse;
    const std::vector<TreeCase> cases = {
        {"ALTER USER u", "Alter user(Name 'U', -, -, -)"},
        {"ALTER USER u PASSWORD 'x'", "Alter user(Name 'U', Quoted String 'x', -, -)"},
        // UPGRADE USER builds the same kind.
        {"UPGRADE USER u PASSWORD 'x'", "Alter user(Name 'U', Quoted String 'x', -, -)"},
        {"UPGRADE USER u", "Alter user(Name 'U', -, -, -)"},
    };
    for (const TreeCase& c : cases)
        EXPECT_EQ(statementTree(parse, c.sql), c.tree) << c.sql;
    // The second password is refused at its string literal.
    for (const std::string sql :
         {"ALTER USER u PASSWORD 'x' PASSWORD 'y'", "UPGRADE USER u PASSWORD 'x' PASSWORD 'y'"})
        EXPECT_EQ(statementTree(parse, sql),
                  syntaxErrorAt(sql, sql.size() - 3, "expected only one password"))
            << sql;
}

}  // namespace
