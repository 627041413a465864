// Statement reading: where statements end, what the parser is handed, the
// prompts at the terminal and the parameter prompts.

#include "KelSQL/CommandState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/SQLError.h"
#include "InputFile.h"
#include "MemoryOutput.h"
#include "SQL/Syntax.h"
#include "Support/SqlErrorExpect.h"

namespace {

struct Read {
    bool complete;
    std::string text;
};

// Every statement the reader returns for the input, read as a file.
std::vector<Read> readAll(const std::string& input, bool semicolonRequired = true) {
    InputFile file(input);
    MemoryOutput written;
    CommandState reader(written.streams(), nullptr, semicolonRequired, false, nullptr, "SQL> ",
                        "   > ");
    std::vector<Read> out;
    while (!reader.endOfInput) {
        reader.reset();
        const bool complete = reader.nextStatement(file.get());
        if (complete || *reader.firstNonBlank())
            out.push_back({complete, reader.statement()});
        // The session applies DELIMITER; the reader only completes it.
        if (complete && std::string(reader.statement()).rfind("DELIMITER ", 0) == 0)
            reader.delimiter = "//";
    }
    return out;
}

struct Case {
    const char* name;
    const char* input;
    std::vector<Read> expected;
    bool semicolonRequired = true;
};

TEST(CommandStateTest, StatementBoundariesFromFiles) {
    const std::vector<Case> cases = {
        {"plain", "select 1;\n", {{true, "select 1;\n"}}},
        {"lines joined with a blank", "select\n1;\n", {{true, "select\n 1;\n"}}},
        {"semicolon inside quotes", "select 'a;b' from t;\n", {{true, "select 'a;b' from t;\n"}}},
        {"doubled quote", "select 'it''s; ok';\n", {{true, "select 'it''s; ok';\n"}}},
        {"quoted text keeps its line ends",
         "select 'a\nb;\nc';\n",
         {{true, "select 'a\nb;\nc';\n"}}},
        {"two statements on one line are one text",
         "select 1; select 2;\n",
         {{true, "select 1; select 2;\n"}}},
        {"two lines, two statements",
         "select 1;\nselect 2;\n",
         {{true, "select 1;\n"}, {true, "select 2;\n"}}},
        {"custom delimiter rewritten to ';'",
         "DELIMITER //\nselect 1//\n",
         {{true, "DELIMITER //\n"}, {true, "select 1; \n"}}},
        {"comments skipped between and inside statements",
         "# heading\n-- note\nselect\n  -- inner\n1;\n",
         {{true, "select\n 1;\n"}}},
        {"comment marks inside quoted text stay",
         "select 'a\n-- not a comment\n';\n",
         {{true, "select 'a\n-- not a comment\n';\n"}}},
        {"client commands need no terminator",
         "show tables\nhelp\nquit\nuse x\nset output vertical\n",
         {{true, "show tables\n"},
          {true, "help\n"},
          {true, "quit\n"},
          {true, "use x\n"},
          {true, "set output vertical\n"}}},
        {"includes and history references need none",
         "@setup.sql\n!!\n",
         {{true, "@setup.sql\n"}, {true, "!!\n"}}},
        {"last line without a line feed", "select 1;", {{true, "select 1;\n"}}},
        {"input ends inside a statement", "select 1\n", {{false, "select 1\n"}}},
        {"terminator on its own line", "select 1\n;\n", {{true, "select 1\n ;\n"}}},
        {"no terminator needed with SEMICOLON OFF",
         "select 1\nselect 2\n",
         {{true, "select 1\n"}, {true, "select 2\n"}},
         false},
        {"blank lines only", "\n\n", {}},
        {"a quotation mark in a comment after the terminator",
         "select 1; -- it's here\nselect 2;\n",
         {{true, "select 1; -- it's here\n"}, {true, "select 2;\n"}}},
        {"a terminator inside a block comment",
         "select 1 /* a;\nb */ from t;\nselect 2;\n",
         {{true, "select 1 /* a;\n b */ from t;\n"}, {true, "select 2;\n"}}},
        {"nested block comments",
         "select /* a /* b */ ; */ 1;\n",
         {{true, "select /* a /* b */ ; */ 1;\n"}}},
        {"comment marks inside quoted names",
         "select 1 as \"a--b\", 2 as `c/*d`;\nselect 3;\n",
         {{true, "select 1 as \"a--b\", 2 as `c/*d`;\n"}, {true, "select 3;\n"}}},
        {"comment marks inside quoted text",
         "select '/*', '--';\n",
         {{true, "select '/*', '--';\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Read> got = readAll(c.input, c.semicolonRequired);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].complete, c.expected[i].complete) << i;
            EXPECT_EQ(got[i].text, c.expected[i].text) << i;
        }
    }
}

TEST(CommandStateTest, NulByteRefusesItsStatementOnly) {
    using namespace std::string_literals;
    InputFile file("select 1;\n-- skipped\nselect 2\0 garbage;\nselect 3;\n"s);
    MemoryOutput written;
    CommandState reader(written.streams(), nullptr, true, false, nullptr, "", "");
    reader.reset();
    ASSERT_TRUE(reader.nextStatement(file.get()));
    EXPECT_EQ(reader.refusedLine, 0);
    reader.reset();
    ASSERT_TRUE(reader.nextStatement(file.get()));
    EXPECT_EQ(reader.refusedLine, 3);
    reader.reset();
    ASSERT_TRUE(reader.nextStatement(file.get()));
    EXPECT_EQ(reader.refusedLine, 0);
    EXPECT_STREQ(reader.statement(), "select 3;\n");
}

TEST(CommandStateTest, NoTerminatorWordsAndDelimiterCommands) {
    MemoryOutput written;
    CommandState reader(written.streams(), nullptr, true, false, nullptr, "", "");
    EXPECT_FALSE(reader.needsTerminator("  show tables"));
    EXPECT_FALSE(reader.needsTerminator("Delimiter //"));
    EXPECT_FALSE(reader.needsTerminator("!12"));
    EXPECT_TRUE(reader.needsTerminator("select 1"));
    EXPECT_TRUE(reader.needsTerminator(""));
    EXPECT_TRUE(reader.isDelimiterCommand("set delimiter //"));
    EXPECT_TRUE(reader.isDelimiterCommand("DELIMITER ;"));
    EXPECT_FALSE(reader.isDelimiterCommand("select delimiter"));
    EXPECT_TRUE(CommandState::isProcedureDefinition("create procedure p"));
    EXPECT_TRUE(CommandState::isProcedureDefinition("ALTER TRIGGER t"));
    EXPECT_FALSE(CommandState::isProcedureDefinition("create table t"));
}

// The terminal: prompts on the output stream, lines from terminalInput.
struct TerminalRun {
    std::string output;
    std::vector<Read> statements;
};

TerminalRun readTerminal(const std::string& input, int statements) {
    InputFile terminal(input);
    MemoryOutput written;
    CommandState reader(written.streams(), nullptr, true, false, nullptr, "SQL> ", "   > ");
    reader.terminalInput = terminal.get();
    TerminalRun run;
    for (int i = 0; i < statements; ++i) {
        reader.reset();
        const bool complete = reader.nextStatement(nullptr);
        run.statements.push_back({complete, reader.statement()});
    }
    run.output = written.out();
    return run;
}

TEST(CommandStateTest, TerminalPrompts) {
    TerminalRun run = readTerminal("select\n1\n2\n3\n4;\n", 1);
    EXPECT_EQ(run.output, "SQL>    >    > missing semicolon?\n   >   > ");
    EXPECT_EQ(run.statements[0].text, "select\n 1\n 2\n 3\n 4;\n");

    // Procedure bodies are long: no hint for them.
    run = readTerminal("create procedure p\nas\nx\ny\nend_procedure;\n", 1);
    EXPECT_EQ(run.output, "SQL>    >    >    >    > ");
}

TEST(CommandStateTest, EndOfTerminalInput) {
    // At the primary prompt the end of input quits.
    TerminalRun run = readTerminal("", 1);
    EXPECT_TRUE(run.statements[0].complete);
    EXPECT_EQ(run.statements[0].text, "quit\n");

    // Inside a statement the unfinished text is never handed on as complete
    // (not as "<text> quit", which parses as an alias).
    run = readTerminal("delete from t\n", 1);
    EXPECT_FALSE(run.statements[0].complete);
    EXPECT_EQ(run.statements[0].text, "delete from t\n");
}

TEST(CommandStateTest, ParsesOnceAndReadsOnInsideQuotedIdentifiers) {
    InputFile file("select \"a\nb\" from t;\n");
    MemoryOutput written;
    CommandState reader(written.streams(), nullptr, true, false, nullptr, "", "");
    reader.reset();
    ASSERT_TRUE(reader.nextStatement(file.get()));
    Syntax* tree = reader.getParseTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getType(), SyntaxType::Select);
    EXPECT_EQ(reader.parse("ignored"), tree);
    EXPECT_TRUE(reader.wantsFullLayout());
}

TEST(CommandStateTest, LayoutFollowsExplainAndShowQueries) {
    struct LayoutCase {
        const char* text;
        bool full;
    };
    for (const LayoutCase& c :
         {LayoutCase{"select 1 from dual;\n", true},
          LayoutCase{"explain select 1 from dual;\n", false}, LayoutCase{"show tables\n", false}}) {
        SCOPED_TRACE(c.text);
        InputFile file(c.text);
        MemoryOutput written;
        CommandState reader(written.streams(), nullptr, true, false, nullptr, "", "");
        reader.reset();
        ASSERT_TRUE(reader.nextStatement(file.get()));
        ASSERT_NE(reader.getParseTree(), nullptr);
        EXPECT_EQ(reader.wantsFullLayout(), c.full);
    }
}

TEST(CommandStateTest, ParameterPrompts) {
    InputFile statementFile("select ?, ? from dual;\n");
    MemoryOutput written;
    CommandState reader(written.streams(), nullptr, true, false, nullptr, "", "");
    reader.reset();
    ASSERT_TRUE(reader.nextStatement(statementFile.get()));
    InputFile answers("first\nsecond value\n");
    reader.collectParameters(answers.get());
    EXPECT_EQ(written.out(), "Enter value: \nEnter value: \n");
    ASSERT_EQ(reader.parameterCount, 2);
    EXPECT_STREQ(reader.parameterValue(0), "first");
    EXPECT_STREQ(reader.parameterValue(1), "second value");

    // 198 characters fit; 199 overflow the buffer.
    InputFile fits(std::string(198, 'x') + "\n" + std::string(1, 'y') + "\n");
    reader.reset();
    reader.parse("select ?, ? from dual");
    reader.collectParameters(fits.get());
    EXPECT_EQ(std::string(reader.parameterValue(0)).size(), 198u);

    InputFile overflow(std::string(199, 'x') + "\n");
    reader.reset();
    reader.parse("select ? from dual");
    if (auto caught = catchSqlError([&] { reader.collectParameters(overflow.get()); })) {
        EXPECT_EQ(caught->code, -1);
        EXPECT_STREQ(caught->text(), "Error: Overflowed the parameter buffer");
    } else {
        ADD_FAILURE() << "no overflow";
    }

    // The rest of an over-long line, and the lines of the further values,
    // are read as values: none of them is left for the statement reader.
    InputFile longLine(std::string(20000, 'x') + "; delete from victim;\nsecond\nselect 4;\n");
    reader.reset();
    reader.parse("select ?, ? from dual");
    EXPECT_TRUE(catchSqlError([&] { reader.collectParameters(longLine.get()); }));
    reader.reset();
    ASSERT_TRUE(reader.nextStatement(longLine.get()));
    EXPECT_STREQ(reader.statement(), "select 4;\n");
}

}  // namespace
