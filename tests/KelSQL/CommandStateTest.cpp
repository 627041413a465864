// Statement reading: where statements end, what the parser is handed, the
// prompts at the terminal and the parameter prompts.

#include "KelSQL/CommandState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../SQL/ScanTokens.h"
#include "Foundation/SQLError.h"
#include "InputFile.h"
#include "SQL/Scanner.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/SQLGrammar.h"
#include "ScriptedConsole.h"
#include "Support/MemoryOutput.h"
#include "Support/SqlErrorExpect.h"

namespace {

struct Read {
    bool complete;
    std::string text;
};

// The session applies DELIMITER, the reader only completes it: a delimiter
// no statement could end with is refused.
void applyDelimiter(CommandState& reader) {
    Syntax* tree = nullptr;
    try {
        tree = reader.parse(reader.statement());
    } catch (const SQLEngine::SQLError&) {
        return;
    }
    if (tree && tree->getType() == SyntaxType::Delimiter &&
        CommandState::canEndStatements(tree->getString()))
        reader.delimiter = tree->getString();
}

// Where the reader's lines come from.
enum class Source {
    File,      // a script file or piped input
    Terminal,  // standard input at the terminal, no line editor
    Editor,    // the line editor: lines without their line ends
};

// Every statement the reader returns for the input, up to its end (at the
// terminal: up to the quit its end stands for). An editor gets the input's
// lines without their line feeds.
std::vector<Read> readAllFrom(Source source, const std::string& input,
                              bool semicolonRequired = true) {
    InputFile file(input);
    std::vector<std::string> lines;
    for (size_t at = 0; at < input.size();) {
        const size_t end = std::min(input.find('\n', at), input.size());
        lines.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    ScriptedReadline editor(lines);
    MemoryOutput written;
    CommandState reader(written.streams(), source == Source::Editor ? &editor : nullptr,
                        semicolonRequired, false, nullptr, "SQL> ", "   > ");
    if (source == Source::Terminal)
        reader.terminalInput = file.get();
    FILE* from = source == Source::File ? file.get() : nullptr;
    std::vector<Read> out;
    while (!reader.endOfInput) {
        reader.reset();
        const bool complete = reader.nextStatement(from);
        if (from == nullptr && reader.endOfInput && complete &&
            std::string(reader.statement()) == "quit\n")
            break;
        if (complete || *reader.firstNonBlank())
            out.push_back({complete, reader.statement()});
        if (complete)
            applyDelimiter(reader);
    }
    return out;
}

// Every statement the reader returns for the input, read as a file.
std::vector<Read> readAll(const std::string& input, bool semicolonRequired = true) {
    return readAllFrom(Source::File, input, semicolonRequired);
}

// The tokens the parser's scanner reads in a text, without their places; a
// scan error ends the list.
std::vector<std::pair<int, std::string>> tokensOf(const std::string& text) {
    std::vector<std::pair<int, std::string>> tokens;
    try {
        kelsql::parser::Scanner scanner(text.c_str(), true, false);
        for (const ScannedToken& token : scanTokens(scanner))
            tokens.emplace_back(token.code, token.text);
    } catch (const SQLEngine::SQLError& error) {
        tokens.emplace_back(-1, error.getText());
    }
    return tokens;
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
        {"a delimiter of its own in quoted text and comments stays as typed",
         "DELIMITER $$\nselect '$$' -- $$\n, 1 /* $$ */ $$\n",
         {{true, "DELIMITER $$\n"}, {true, "select '$$' -- $$\n , 1 /* $$ */ ; \n"}}},
        {"only the line's last delimiter of its own becomes ';'",
         "DELIMITER $$\nselect 1$$ select 2$$\n",
         {{true, "DELIMITER $$\n"}, {true, "select 1$$ select 2; \n"}}},
        {"a delimiter of its own inside a word or after an operator stays",
         "DELIMITER GO\nSELECT CATEGORY FROM g GO\nDELIMITER /\nSELECT 8/2 AS q FROM dual/\n",
         {{true, "DELIMITER GO\n"},
          {true, "SELECT CATEGORY FROM g ; \n"},
          {true, "DELIMITER /\n"},
          {true, "SELECT 8/2 AS q FROM dual;\n"}}},
        {"a // comment after a delimiter of its own",
         "DELIMITER $$\nselect 1$$ // it's $$\nselect 2$$\n",
         {{true, "DELIMITER $$\n"}, {true, "select 1;  // it's $$\n"}, {true, "select 2; \n"}}},
        {"a column named delimiter before the ';'",
         "SELECT id FROM d ORDER BY delimiter ;\nSELECT id\ndelimiter   ;   -- a column named so\n"
         "SELECT 2;\n",
         {{true, "SELECT id FROM d ORDER BY delimiter ;\n"},
          {true, "SELECT id\n delimiter   ;   -- a column named so\n"},
          {true, "SELECT 2;\n"}}},
        {"DELIMITER inside a statement is a word",
         "select 1 as\ndelimiter x\n;\n",
         {{true, "select 1 as\n delimiter x\n ;\n"}}},
        {"a delimiter of its own that is part of a comment's marks stays as typed",
         "DELIMITER /\nSELECT 1 AS a /* one */ FROM dual\n/\n"
         "SELECT 2 AS b\n/* note */\nFROM dual\n/\n"
         "SELECT 3 AS c FROM dual // it's / a note /\n/\nSELECT 6 /* a */ AS e FROM dual /\n"
         "SELECT /*+ ORDERED */ 7 AS f FROM dual/\n"
         "DELIMITER -\nSELECT 4 AS d FROM dual -- a - note\n-\n",
         {{true, "DELIMITER /\n"},
          {true, "SELECT 1 AS a /* one */ FROM dual\n ;\n"},
          {true, "SELECT 2 AS b\n /* note */\n FROM dual\n ;\n"},
          {true, "SELECT 3 AS c FROM dual // it's / a note /\n ;\n"},
          {true, "SELECT 6 /* a */ AS e FROM dual ;\n"},
          {true, "SELECT /*+ ORDERED */ 7 AS f FROM dual;\n"},
          {true, "DELIMITER -\n"},
          {true, "SELECT 4 AS d FROM dual -- a - note\n ;\n"}}},
        {"a delimiter of its own that opens a comment ends where one would open",
         "DELIMITER //\nselect 1 /* // */ as x// -- it's //\nselect 2 as g /* a\nb */ //\n"
         "select 3 -- it's //\n//\n",
         {{true, "DELIMITER //\n"},
          {true, "select 1 /* // */ as x;  -- it's //\n"},
          {true, "select 2 as g /* a\n b */ ; \n"},
          {true, "select 3 -- it's //\n ; \n"}}},
        {"an include line is its file's name as typed",
         "DELIMITER /\n@/tmp/x/setup.sql\nselect 1 /\n  @it's.sql\nselect 2 /\n",
         {{true, "DELIMITER /\n"},
          {true, "@/tmp/x/setup.sql\n"},
          {true, "select 1 ;\n"},
          {true, "  @it's.sql\n"},
          {true, "select 2 ;\n"}}},
        {"a carriage return before a line feed ends a line",
         "select 1;\r\n\r\n@inc.sql\r\nquit\r\n\r\n",
         {{true, "select 1;\r\n"}, {true, "\r\n@inc.sql\r\n"}, {true, "quit\r\n"}}},
        {"a carriage return alone ends a line, and a comment line",
         "-- header\rselect 1;\rselect\r2;\r-- note\rselect 3;\n",
         {{true, "select 1;\r"}, {true, "select\r 2;\r"}, {true, "select 3;\n"}}},
        {"the empty lines of a file converted twice are blank",
         "select 1;\r\r\n\r\r\n@inc.sql\r\r\nquit\r\r\n\r\r\n",
         {{true, "select 1;\r"}, {true, "\r\n\r\r\n@inc.sql\r"}, {true, "\r\nquit\r"}}},
        {"a delimiter spelt like a comment line's start ends the statement on a line of its own",
         "DELIMITER --\nselect 1\n--\nDELIMITER #\nselect 2\n#\n"
         "DELIMITER --end\nselect 3\n  --end\nDELIMITER #GO\nselect 4\n#GO\n"
         "-- dropped\n# dropped\n",
         {{true, "DELIMITER --\n"},
          {true, "select 1\n ; \n"},
          {true, "DELIMITER #\n"},
          {true, "select 2\n ;\n"},
          {true, "DELIMITER --end\n"},
          {true, "select 3\n   ;    \n"},
          {true, "DELIMITER #GO\n"},
          {true, "select 4\n ;  \n"}}},
        {"a comment line is a comment whatever delimiter it holds",
         "DELIMITER //\nSELECT 1 AS a\n# see http://example.com/p\nFROM dual //\n"
         "  # docs: http://example.com/a//b\n-- note //\nDELIMITER $$\n# each block ends with $$\n"
         "select 2$$\nDELIMITER GO\n# CATEGORY lookups\nselect 3 GO\nDELIMITER |\n"
         "# modes: fast|safe\nselect 4|\nDELIMITER -\n-- a - note\nselect 5-\n"
         "DELIMITER --end\n-- end of it --end\nselect 6\n--end\nDELIMITER #GO\n# GO on #GO\n"
         "select 7 #GO\n",
         {{true, "DELIMITER //\n"},
          {true, "SELECT 1 AS a\n FROM dual ; \n"},
          {true, "DELIMITER $$\n"},
          {true, "select 2; \n"},
          {true, "DELIMITER GO\n"},
          {true, "select 3 ; \n"},
          {true, "DELIMITER |\n"},
          {true, "select 4;\n"},
          {true, "DELIMITER -\n"},
          {true, "select 5;\n"},
          {true, "DELIMITER --end\n"},
          {true, "select 6\n ;    \n"},
          {true, "DELIMITER #GO\n"},
          {true, "select 7 ;  \n"}}},
        {"a delimiter that would open quoted text is refused",
         "DELIMITER '\nselect 1;\nDELIMITER [[\nselect 2;\n",
         {{true, "DELIMITER '\n"},
          {true, "select 1;\n"},
          {true, "DELIMITER [[\n"},
          {true, "select 2;\n"}}},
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

// Lines typed into the line editor come without their line feed: the reader
// puts it back, so that quoted text spanning lines reaches the parser byte
// for byte, as from a file.
TEST(CommandStateTest, EditorLinesKeepTheirLineFeedsInsideQuotes) {
    const char* const statements[] = {
        "select 'a\nb' from t;\n",        "select N'a\n\nb' from t;\n",
        "select 1 as \"a\nb\" from t;\n", "select 1 as `a\nb` from t;\n",
        "select 1 as [a\nb] from t;\n",   "select {d '2020-01-01\n'} from t;\n",
    };
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        std::vector<std::string> lines;
        std::string text = statement;
        for (size_t at; (at = text.find('\n')) != std::string::npos; text.erase(0, at + 1))
            lines.push_back(text.substr(0, at));
        ScriptedReadline editor(lines);
        MemoryOutput written;
        CommandState reader(written.streams(), &editor, true, false, nullptr, "SQL> ", "   > ");
        reader.reset();
        ASSERT_TRUE(reader.nextStatement(nullptr));
        EXPECT_STREQ(reader.statement(), statement);
        EXPECT_EQ(std::string(reader.typed().getString()), statement);
        const std::vector<Read> piped = readAll(statement);
        ASSERT_EQ(piped.size(), 1u);
        EXPECT_EQ(piped[0].text, statement);
    }
}

// The statement's ';' tokens as the parser's scanner reads them.
std::vector<int> semicolonTokens(const std::string& text) {
    kelsql::parser::Scanner scanner(text.c_str(), true, false);
    std::vector<int> offsets;
    TokenValue value{};
    for (int token; (token = scanner.lex(&value)) != 0;)
        if (token == kelsql::parser::Parser::token::TOK_SEMI)
            offsets.push_back(value.offset);
    return offsets;
}

// Every comment and quoting form the scanner knows, each holding a ';' and
// an apostrophe, read by both: the reader goes on past the form to the ';'
// of the next line, and the scanner reads that ';' as the statement's only
// one.
TEST(CommandStateTest, CommentAndQuotingFormsAsTheScannerReadsThem) {
    const char* const forms[] = {
        "-- it's; a note",        "// it's; a note",     "/* it's; a note */",
        "/*/* it's; */ it's; */", "/* a /* it's */",     "'it''s; a text'",
        "N'it''s; a text'",       "'it''s' ';'",         "\"it's; a name\"",
        "`it's; a name`",         "[it's; a name]",      "{d '2020-01-01; it''s'}",
        "{escape 'it''s;'}",      "/*+ it's; a hint */", "/*+ ORDERED 'it''s;' */",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        const std::string statement = std::string("SELECT 1 AS A FROM dual ") + form + "\n";
        const std::vector<Read> got = readAll(statement + ";\nSELECT 2 FROM dual;\n");
        ASSERT_EQ(got.size(), 2u);
        EXPECT_TRUE(got[0].complete);
        EXPECT_EQ(got[0].text, statement + " ;\n");
        EXPECT_EQ(got[1].text, "SELECT 2 FROM dual;\n");
        EXPECT_EQ(semicolonTokens(got[0].text),
                  std::vector<int>{static_cast<int>(got[0].text.size()) - 2});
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

// A UTF-8 byte order mark at a file's start is no text, before a statement
// or a comment line; further on it is.
TEST(CommandStateTest, ByteOrderMarkAtAFilesStartIsNoText) {
    struct MarkCase {
        std::string input;
        std::vector<std::string> statements;
    };
    const MarkCase cases[] = {
        {"\xEF\xBB\xBFselect 1;\n", {"select 1;\n"}},
        {"\xEF\xBB\xBF-- dump\r\nselect 1;\r\n", {"select 1;\r\n"}},
        {"\xEF\xBB\xBF", {}},
        {"select 1;\n\xEF\xBB\xBFselect 2;\n", {"select 1;\n", "\xEF\xBB\xBFselect 2;\n"}},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        InputFile file(c.input);
        MemoryOutput written;
        CommandState reader(written.streams(), nullptr, true, false, nullptr, "", "");
        reader.atFileStart = true;
        std::vector<std::string> got;
        while (!reader.endOfInput) {
            reader.reset();
            if (reader.nextStatement(file.get()))
                got.push_back(reader.statement());
        }
        EXPECT_EQ(got, c.statements);
    }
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

// The reader's blanks are the scanner's white space: a blank line before an
// include or a one-word command holds nothing else for either of them.
TEST(CommandStateTest, BlanksAreTheScannersWhiteSpace) {
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const std::string text = std::string(1, static_cast<char>(byte)) + "word";
        const std::vector<std::pair<int, std::string>> tokens = tokensOf(text);
        const bool scannerSkips = !tokens.empty() && tokens[0].second == "word";
        const char* cursor = text.c_str();
        EXPECT_EQ(CommandState::nextWord(cursor).equals("WORD"), scannerSkips);
    }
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

    // A value line ends at its line feed, or at a carriage return and a
    // line feed. A NUL byte would cut the value: it is refused, naming the
    // line, once every value is read.
    using namespace std::string_literals;
    InputFile lineEnds("crlf\r\nlf\n"s + "ab\0cd\r\nlast\r\n"s + "select 5;\n");
    reader.reset();
    reader.parse("select ?, ? from dual");
    reader.collectParameters(lineEnds.get());
    EXPECT_STREQ(reader.parameterValue(0), "crlf");
    EXPECT_STREQ(reader.parameterValue(1), "lf");
    reader.reset();
    reader.inputLineNumber = 2;
    reader.parse("select ?, ? from dual");
    if (auto caught = catchSqlError([&] { reader.collectParameters(lineEnds.get()); })) {
        EXPECT_STREQ(caught->text(), "Error: line 3 holds a NUL byte; the statement is not run");
    } else {
        ADD_FAILURE() << "NUL byte taken";
    }
    reader.reset();
    ASSERT_TRUE(reader.nextStatement(lineEnds.get()));
    EXPECT_STREQ(reader.statement(), "select 5;\n");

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

// A value line ends at its first line feed, and where the file's lines end,
// told by the statement's own line end: a lone carriage return is the
// value's in LF and CR LF files, the two carriage returns of a CR CR LF file
// are not, and after a statement line ended by a carriage return alone one
// ends the value, alone or before a line feed. The statement after the
// values is read whole.
TEST(CommandStateTest, ValueLinesEndWhereTheFilesLinesEnd) {
    struct ValueCase {
        const char* name;
        std::string input;
        std::vector<std::string> values;
        const char* next;  // the statement read after the values
    };
    const ValueCase cases[] = {
        {"LF",
         "select ?, ? from dual;\nhel\rlo\nhello\r\nselect 5;\n",
         {"hel\rlo", "hello"},
         "select 5;\n"},
        {"CR LF",
         "select ?, ? from dual;\r\nhel\rlo\r\n\r\nselect 5;\r\n",
         {"hel\rlo", ""},
         "select 5;\r\n"},
        {"CR CR LF",
         "select ?, ? from dual;\r\r\nhel\rlo\r\r\nhello\r\r\nselect 5;\r\r\n",
         {"hel\rlo", "hello"},
         "select 5;\r"},
        {"CR CR LF, an empty value",
         "select ?, ? from dual;\r\r\n\r\r\nhello\r\r\nselect 5;\r\r\n",
         {"", "hello"},
         "select 5;\r"},
        {"CR", "select ?, ? from dual;\rhel\rlo\rselect 5;\r", {"hel", "lo"}, "select 5;\r"},
        {"CR, an empty value",
         "select ?, ? from dual;\r\rhello\rselect 5;\r",
         {"", "hello"},
         "select 5;\r"},
        {"CR, an empty value last",
         "select ?, ? from dual;\rhello\r\rselect 5;\r",
         {"hello", ""},
         "select 5;\r"},
        {"CR, a line feed ends a value too",
         "select ?, ? from dual;\rfirst\nsecond\rselect 5;\r",
         {"first", "second"},
         "select 5;\r"},
        {"LF, the statement line ended by a stray CR",
         "select ?, ? from dual;\r5\n6\nselect 5;\n",
         {"5", "6"},
         "select 5;\n"},
        {"CR LF values after a stray CR",
         "select ?, ? from dual;\r1\r\n2\r\nselect 5;\r\n",
         {"1", "2"},
         "select 5;\r\n"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        InputFile file(c.input);
        MemoryOutput written;
        CommandState reader(written.streams(), nullptr, true, false, nullptr, "", "");
        reader.reset();
        ASSERT_TRUE(reader.nextStatement(file.get()));
        reader.collectParameters(file.get());
        ASSERT_EQ(reader.parameterCount, 2);
        EXPECT_EQ(reader.parameterValue(0), c.values[0]);
        EXPECT_EQ(reader.parameterValue(1), c.values[1]);
        reader.reset();
        ASSERT_TRUE(reader.nextStatement(file.get()));
        EXPECT_STREQ(reader.firstNonBlank(), c.next);
    }
}

// With a line editor (the terminal), the end of input at a value prompt
// cancels the statement: it used to run with an empty value.
TEST(CommandStateTest, EndOfInputAtAValuePromptCancels) {
    ScriptedReadline editor({"kept"});
    MemoryOutput written;
    CommandState reader(written.streams(), &editor, true, false, nullptr, "", "");
    reader.reset();
    reader.parse("select ?, ? from dual");
    if (auto caught = catchSqlError([&] { reader.collectParameters(nullptr); })) {
        EXPECT_STREQ(caught->text(), "Error: input ended before a value for value");
    } else {
        ADD_FAILURE() << "ran with an empty value";
    }
    EXPECT_EQ(editor.prompts, (std::vector<std::string>{"Enter value: ", "Enter value: "}));
}

// Delimiters of every kind: spelt like comment marks, words, operators,
// brackets; those holding a quote or a hint's opening, or comment marks
// after their first byte, can never stand outside quoted text and comments.
struct DelimiterKind {
    const char* text;
    bool refused;
};
const DelimiterKind delimiterKinds[] = {
    {";", false},   {"//", false},    {"/", false},    {"$$", false},  {"GO", false},
    {"--", false},  {"--end", false}, {"#", false},    {"#GO", false}, {"/*", false},
    {"{", false},   {"}", false},     {"]", false},    {"-", false},   {"*/", false},
    {"--'", false}, {"-->", false},   {"/**/", false}, {"##", false},  {"{{", false},
    {"]]", false},  {"'", true},      {"''", true},    {"\"", true},   {"\"\"", true},
    {"`", true},    {"``", true},     {"[", true},     {"[[", true},   {"/*+", true},
    {"N'", true},   {"a'b", true},    {"x--", true},   {"go//", true}, {"x/*", true},
    {"#--", true},  {"*/*", true},
};

// Every way a line can end; a script mixes them.
const char* const lineEnds[] = {"\n", "\r\n", "\r", "\r\r\n"};

// A generated script: its lines, and what the reader must make of them.
class GeneratedScript {
public:
    struct Line {
        std::string text;  // without its line end
        bool comment;      // a comment line: dropped from a file, not typed at a terminal
        const char* end;   // its line end in a file
    };
    // What one statement must read as: the lines it spans (comment lines
    // among them are dropped) and the delimiter that ends it, which the
    // reader makes ';'; or an include's file name.
    struct Statement {
        size_t first, last;          // lines
        size_t delimiterAt = 0;      // offset in the last line
        size_t delimiterLength = 0;  // 0: nothing replaced
        std::string include;         // an include's file name
    };

    // lastLineOpen: the last line has no line end.
    GeneratedScript(std::mt19937& random, bool lastLineOpen)
        : lastLineOpen(lastLineOpen), random(random) {
        const int count = pick(3, 9);
        for (int i = 0; i < count; ++i) {
            between();
            if (chance(4)) {
                const DelimiterKind& kind = delimiterKinds[pick(0, std::size(delimiterKinds) - 1)];
                add(std::string(chance(2) ? "DELIMITER " : "delimiter ") + kind.text);
                statements.push_back({lines.size() - 1, lines.size() - 1, 0, 0, ""});
                if (!kind.refused)
                    delimiter = kind.text;
            } else if (chance(6)) {
                const std::string name = "inc" + std::to_string(i) + ".sql";
                add(std::string(chance(2) ? "" : "  ") + "@" + name);
                statements.push_back({lines.size() - 1, lines.size() - 1, 0, 0, name});
            } else {
                statement(i);
            }
        }
        between();
    }

    // The script as a file holds it (comment lines too), or as typed at a
    // terminal; with the editor every line ends in a line feed.
    std::string text(Source source) const {
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].comment && source != Source::File)
                continue;
            out += lines[i].text;
            if (i + 1 < lines.size() || !lastLineOpen)
                out += source == Source::Editor ? "\n" : lines[i].end;
        }
        return out;
    }

    // A statement's text as the reader must hand it on, up to blanks and
    // comments.
    std::string expected(const Statement& s, Source source) const {
        std::string out;
        for (size_t i = s.first; i <= s.last; ++i) {
            if (lines[i].comment)
                continue;
            std::string line = lines[i].text;
            if (i == s.last && s.delimiterLength > 0)
                line.replace(s.delimiterAt, s.delimiterLength, ";");
            out += line;
            out += source == Source::Editor ? "\n" : lines[i].end;
        }
        return out;
    }

    const bool lastLineOpen;
    std::vector<Line> lines;
    std::vector<Statement> statements;

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    int pick(int low, size_t high) { return pick(low, static_cast<int>(high)); }
    bool chance(int in) { return pick(1, in) == 1; }
    bool custom() const { return delimiter != ";"; }
    bool startsWith(const char* prefix) const { return delimiter.rfind(prefix, 0) == 0; }
    // A line that starts, after spaces and tabs, with a delimiter spelt like
    // a comment line's start: no comment line, it ends a statement.
    bool startsWithDelimiter(const std::string& text) const {
        return (startsWith("#") || startsWith("--")) &&
               text.compare(text.find_first_not_of(" \t"), delimiter.size(), delimiter) == 0;
    }

    void add(const std::string& text, bool comment = false) {
        lines.push_back({text, comment, lineEnds[pick(0, std::size(lineEnds) - 1)]});
        quoteOpen = false;
    }

    // The delimiter inside a quoted form, its closing quote doubled.
    std::string quoted(char close) const {
        std::string out;
        for (char c : delimiter) {
            out += c;
            if (c == close)
                out += c;
        }
        return out;
    }

    // A comment line, whatever the delimiter it holds; one that starts with
    // the delimiter ends a statement instead and is left out.
    void commentLine() {
        const std::string forms[] = {"-- note; it's", "# note; it's", "  -- " + delimiter + " it's",
                                     "\t# " + delimiter, "# see http://example.com/" + delimiter};
        const std::string& form = forms[pick(0, 4)];
        if (!startsWithDelimiter(form))
            add(form, true);
    }

    // Blank lines, comment lines and nothing between statements.
    void between() {
        for (int n = pick(0, 3); n > 0; --n) {
            if (chance(2))
                commentLine();
            else
                add(chance(2) ? "" : "  ");
        }
    }

    void statement(int number) {
        const size_t first = lines.size();
        const std::string n = std::to_string(number);
        std::string line =
            std::string("SELECT ") + (chance(4) ? "/*+ ORDERED */ " : "") + n + " AS c" + n;
        // A block comment around such a delimiter would end or open there.
        const bool commentsHoldIt =
            delimiter.find("/*") != std::string::npos || delimiter.find("*/") != std::string::npos;
        for (int extras = pick(0, 4); extras > 0; --extras) {
            switch (pick(0, 7)) {
            case 0:
                line += ", 'it''s " + quoted('\'') + " ;' AS s";
                break;
            case 1: {
                // A quoted name of each kind.
                const char* const quotes[] = {"\"\"", "[]", "``"};
                const char* q = quotes[pick(0, 2)];
                line += std::string(", 1 AS ") + q[0] + "n " + quoted(q[1]) + q[1];
                break;
            }
            case 2:
                if (!commentsHoldIt)
                    line += " /* " + delimiter + " ; it's */";
                break;
            case 3:
                line += ", {d '2020-01-01'} AS e";
                break;
            case 4:
                // A comment to the line's end.
                if (!startsWith("--") && !startsWith("//")) {
                    line += chance(2) ? " -- it's ; " : " // it's ; ";
                    line += delimiter;
                    add(line);
                    line.clear();
                }
                break;
            case 5: {
                // Quoted text or a quoted name over two lines.
                const char* const forms[][2] = {{", 'a", "b' AS m"},
                                                {", 1 AS \"a", "b\""},
                                                {", 1 AS [a", "b]"},
                                                {", 1 AS `a", "b`"}};
                const auto& form = forms[pick(0, 3)];
                add(line + form[0]);
                line = form[1];
                quoteOpen = true;
                break;
            }
            case 6:
                if (!commentsHoldIt) {
                    add(line + " /* a");
                    line = "b */";
                }
                break;
            default:
                // Inside quoted text a comment line is text.
                if (chance(2) && !quoteOpen)
                    commentLine();
                add(line);
                line.clear();
                break;
            }
        }
        line += " FROM dual";
        // The delimiter glued to the text, after a blank, with a comment
        // after it, alone on a line of its own, or after a comment line.
        switch (pick(0, custom() ? 4 : 3)) {
        case 0:
            break;
        case 1:
        case 2:
            line += " ";
            break;
        case 3:
            add(line);
            line = chance(2) ? "" : "  ";
            break;
        default:
            add(line);
            commentLine();
            line.clear();
            break;
        }
        const size_t at = line.size();
        line += delimiter;
        if (pick(0, 2) == 2)
            line += " -- it's " + delimiter;
        add(line);
        statements.push_back({first, lines.size() - 1, at, delimiter.size(), ""});
    }

    std::mt19937& random;
    std::string delimiter = ";";
    bool quoteOpen = false;  // the last line added ends inside quoted text
};

// Generated scripts of every delimiter, quoting and comment form and every
// line end, read from a file, at the terminal and with the line editor:
// each statement reaches the parser as the scanner reads the script's
// statement, and none is lost.
TEST(CommandStateTest, GeneratedScriptsReadAsTheScannerReadsThem) {
    std::mt19937 random(20240611);
    for (int run = 0; run < 1000; ++run) {
        GeneratedScript script(random, run % 5 == 0);
        for (Source source : {Source::File, Source::Terminal, Source::Editor}) {
            const std::string input = script.text(source);
            SCOPED_TRACE(testing::Message()
                         << "run " << run << ", source " << static_cast<int>(source) << ": "
                         << testing::PrintToString(input));
            const std::vector<Read> got = readAllFrom(source, input);
            ASSERT_EQ(got.size(), script.statements.size());
            for (size_t i = 0; i < got.size(); ++i) {
                SCOPED_TRACE(testing::Message()
                             << "statement " << i << ": " << testing::PrintToString(got[i].text));
                const GeneratedScript::Statement& s = script.statements[i];
                EXPECT_TRUE(got[i].complete);
                if (!s.include.empty()) {
                    const char* first = got[i].text.c_str();
                    first += std::strspn(first, " \t\r\n");
                    EXPECT_EQ(std::string(first, std::strcspn(first, " \r\n")), "@" + s.include);
                } else {
                    EXPECT_EQ(tokensOf(got[i].text), tokensOf(script.expected(s, source)));
                }
            }
        }
    }
}

}  // namespace
