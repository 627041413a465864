// The session loop and the client commands over a scripted connection: what
// is echoed, printed and sent, and the results that become exit codes.

#include "KelSQL/Interact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "FakeConnection.h"
#include "InputFile.h"
#include "KelSQL/CommandState.h"
#include "KelSQL/InteractPrepared.h"
#include "Support/MemoryOutput.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder for files. All sessions in a test share one
// FakeConnection and one MemoryOutput, and the tests expect each out() call to return only what
// was written since the previous one.
class InteractTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs and different tests out of each
        // other's folders.
        folder = fs::temp_directory_path() /
                 ("kelsql-interact-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    // Removes everything the test wrote, symbolic links included.
    void TearDown() override { fs::remove_all(folder); }

    std::unique_ptr<Interact> session(const char* prompt = "", const char* continuation = "") {
        // Every session shares the fixture's connection and output; only the prompt and the
        // continuation prompt vary here.
        return std::make_unique<Interact>(written.streams(), &connection, nullptr, true, false, "",
                                          "test", false, prompt, continuation, "");
    }
    std::string file(const std::string& name, const std::string& text) {
        const fs::path path = folder / name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path) << text;
        return path.string();
    }
    // Runs a command file; returns its result and what was printed.
    std::pair<SessionResult, std::string> runFile(Interact& s, const std::string& path) {
        const SessionResult result = s.runCommandFile(path.c_str());
        return {result, written.out()};
    }
    // Runs piped input (a file that is not a command file's path).
    std::pair<SessionResult, std::string> runInput(Interact& s, const std::string& text) {
        InputFile input(text);
        // Cleared so that a session which reached the end of earlier input reads this one.
        s.reader().endOfInput = false;
        const SessionResult result = s.processInput(input.get(), false);
        return {result, written.out()};
    }

    fs::path folder;
    FakeConnection connection;
    MemoryOutput written;
};

// The "# note" line is neither echoed nor sent. Each statement is sent as typed, with its
// semicolon and newline, and the query's one row is printed under its header.
TEST_F(InteractTest, CommandFileEchoesAndRunsEachStatement) {
    connection.answer = [](const std::string& sql) {
        // rfind from position 0 tests whether the text starts with "select".
        if (sql.rfind("select", 0) == 0)
            return FakeAnswer::table({{"N", 4}}, {{"7"}});
        return FakeAnswer::update(1);
    };
    auto s = session();
    auto [result, out] =
        runFile(*s, file("cmds.sql", "insert into t values (1);\n# note\nselect n from t;\n"));
    EXPECT_EQ(result, SessionResult::Ok);
    EXPECT_EQ(out,
              "insert into t values (1);\n"
              "select n from t;\n"
              "\n N  \n -- \n\n 7  \n\n"
              "\n");
    EXPECT_EQ(connection.sent,
              (std::vector<std::string>{"insert into t values (1);\n", "select n from t;\n"}));
    // Every result set the session took has been released.
    EXPECT_EQ(FakeResultSet::live, 0);
}

TEST_F(InteractTest, InputEndingInsideACommand) {
    auto s = session();
    auto [result, out] = runFile(*s, file("open.sql", "select 1 from dual;\ndelete from t\n"));
    // The unfinished delete is reported with its text but never sent.
    EXPECT_EQ(result, SessionResult::Incomplete);
    EXPECT_NE(out.find("Warning: incomplete command at end of input: \"delete from t\n\"\n"),
              std::string::npos);
    EXPECT_EQ(connection.sent, (std::vector<std::string>{"select 1 from dual;\n"}));

    // An init file that ends the same way is not a failure.
    EXPECT_EQ(s->runInitFile(file("init.sql", "delete from t\n").c_str(), false),
              SessionResult::Ok);
    // Still only the first select: the init file's unfinished delete was not sent.
    EXPECT_EQ(connection.sent.size(), 1u);
}

TEST_F(InteractTest, TerminalEndInsideAStatementRunsNothing) {
    // "delete from t" + Ctrl-D must not run "delete from t quit", which
    // deletes every row under the alias QUIT.
    auto s = session("SQL> ", "   > ");
    // With a null input file, processInput reads from the reader's terminalInput.
    InputFile terminal("delete from t\n");
    s->reader().terminalInput = terminal.get();
    const SessionResult result = s->processInput(nullptr, false);
    const std::string out = written.out();
    EXPECT_EQ(result, SessionResult::Incomplete);
    EXPECT_TRUE(connection.sent.empty());
    // The primary prompt and then the continuation prompt are printed before the warning.
    EXPECT_EQ(out, "SQL>    > Warning: incomplete command at end of input: \"delete from t\n\"\n");

    // At the primary prompt the end of input quits quietly.
    auto t = session("SQL> ", "   > ");
    InputFile empty("");
    t->reader().terminalInput = empty.get();
    EXPECT_EQ(t->processInput(nullptr, false), SessionResult::Ok);
    // Only the primary prompt is printed before the quiet end.
    EXPECT_EQ(written.out(), "SQL> ");
    EXPECT_TRUE(t->quitEntered);
}

// A missing command file and a missing init file both give FileMissing; passing true for the init
// file makes its absence Ok, and the file's name reaches the error output.
TEST_F(InteractTest, MissingFilesGiveFive) {
    auto s = session();
    EXPECT_EQ(s->runCommandFile((folder / "absent.sql").c_str()), SessionResult::FileMissing);
    EXPECT_EQ(s->runInitFile((folder / "absent.sql").c_str(), false), SessionResult::FileMissing);
    EXPECT_EQ(s->runInitFile((folder / "absent.sql").c_str(), true), SessionResult::Ok);
    EXPECT_NE(written.err().find("absent.sql: No such file or directory"), std::string::npos);
}

TEST_F(InteractTest, IncludesRunInPlace) {
    const std::string inner = file("inner.sql", "insert into t values (2);\n");
    auto s = session();
    auto [result, out] = runInput(
        *s, "insert into t values (1);\n@" + inner + " ; extra\ninsert into t values (3);\n");
    EXPECT_EQ(result, SessionResult::Ok);
    EXPECT_EQ(connection.sent, (std::vector<std::string>{"insert into t values (1);\n",
                                                         "insert into t values (2);\n",
                                                         "insert into t values (3);\n"}));
}

// A file that is being run, under any name, is not run again: each such
// include is refused with one message and the file goes on. A chain of
// distinct files stops at the nesting limit.
TEST_F(InteractTest, IncludesOfFilesBeingRunAreRefused) {
    const std::string self = (folder / "self.sql").string();
    file("self.sql",
         "insert into s values (1);\n@" + self + "\n@" + self + "\ninsert into s values (2);\n");
    const std::string a = (folder / "a.sql").string();
    const std::string b = (folder / "b.sql").string();
    file("a.sql", "insert into a values (1);\n@" + b + "\n");
    file("b.sql",
         "insert into b values (1);\n@" + a + "\n@" + (folder / "linked.sql").string() + "\n");
    // linked.sql is a symbolic link to a.sql, so when b.sql includes it, it is the same file under
    // another name and is refused too.
    fs::create_symlink(folder / "a.sql", folder / "linked.sql");
    auto s = session();
    auto [result, out] = runInput(*s, "@" + self + "\n@" + a + "\nselect 1 from dual;\n");
    EXPECT_EQ(result, SessionResult::Ok);
    EXPECT_EQ(connection.sent, (std::vector<std::string>{
                                   "insert into s values (1);\n", "insert into s values (2);\n",
                                   "insert into a values (1);\n", "insert into b values (1);\n",
                                   "select 1 from dual;\n"}));
    // Counts the refusal messages that name one file.
    const auto refusals = [&](const std::string& name) {
        const std::string message =
            "Error: include file \"" + name + "\" is already being run: not run again\n";
        size_t count = 0;
        for (size_t at = out.find(message); at != std::string::npos; at = out.find(message, at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(refusals(self), 2u) << out;
    EXPECT_EQ(refusals(a), 1u) << out;
    EXPECT_EQ(refusals((folder / "linked.sql").string()), 1u) << out;

    // A command file is being run too.
    connection.sent.clear();
    s->reader().endOfInput = false;
    // Run as a command file, self.sql refuses its own two includes and runs each insert once.
    EXPECT_EQ(s->runCommandFile(self.c_str()), SessionResult::Ok);
    EXPECT_EQ(connection.sent, (std::vector<std::string>{"insert into s values (1);\n",
                                                         "insert into s values (2);\n"}));

    connection.sent.clear();
    // Four more files than the limit, each including the next: only the first MaxIncludeDepth run,
    // then the select, hence MaxIncludeDepth + 1 texts sent.
    const int chain = Interact::MaxIncludeDepth + 4;
    for (int i = 0; i < chain; ++i)
        file("c" + std::to_string(i) + ".sql",
             "insert into c values (" + std::to_string(i) + ");\n@" +
                 (folder / ("c" + std::to_string(i + 1) + ".sql")).string() + "\n");
    auto [chainResult, chainOut] =
        runInput(*s, "@" + (folder / "c0.sql").string() + "\nselect 2 from dual;\n");
    EXPECT_EQ(chainResult, SessionResult::Ok);
    EXPECT_EQ(connection.sent.size(), static_cast<size_t>(Interact::MaxIncludeDepth) + 1);
    EXPECT_EQ(connection.sent.back(), "select 2 from dual;\n");
    // The message names 16 as the limit and c16.sql as the first file not run.
    EXPECT_NE(chainOut.find("Error: include files nested deeper than 16: \"" +
                            (folder / "c16.sql").string() + "\" not run\n"),
              std::string::npos)
        << chainOut;
}

// Files that each include the next several times multiply their runs level
// by level: past the run's bound every included file stops, with one
// message, and the session's own input goes on.
TEST_F(InteractTest, IncludedFilesAreBoundedPerRun) {
    // Each of f0 to f3 inserts once and then includes the next level ten times; f4 holds only a
    // comment.
    const int levels = 4;
    for (int level = 0; level < levels; ++level) {
        std::string text = "insert into f values (" + std::to_string(level) + ");\n";
        for (int i = 0; i < 10; ++i)
            text += "@" + (folder / ("f" + std::to_string(level + 1) + ".sql")).string() + "\n";
        file("f" + std::to_string(level) + ".sql", text);
    }
    file("f" + std::to_string(levels) + ".sql", "-- the last level\n");
    auto s = session();
    // The input includes f0, runs a select, then includes f1 directly once the bound has been
    // passed.
    auto [result, out] =
        runInput(*s, "@" + (folder / "f0.sql").string() + "\nselect 1 from dual;\n@" +
                         (folder / "f1.sql").string() + "\n");
    EXPECT_EQ(result, SessionResult::Ok);
    // 10 + 100 + 1000 + 10000 files would be run.
    const std::string message = "Error: more than 10000 files included in one run: \"";
    size_t messages = 0;
    for (size_t at = out.find(message); at != std::string::npos; at = out.find(message, at + 1))
        ++messages;
    // Two messages in all, one of them refusing f1, while the select between them is still sent.
    EXPECT_EQ(messages, 2u) << out.substr(0, 2000);
    EXPECT_NE(out.find(message + (folder / "f1.sql").string() + "\" not run\n"), std::string::npos);
    // Runs of f0 to f3: 1 + 10 + 100 + at most 1000.
    EXPECT_LE(connection.sent.size(), 1112u);
    EXPECT_EQ(std::count(connection.sent.begin(), connection.sent.end(), "select 1 from dual;\n"),
              1);
}

TEST_F(InteractTest, SyntaxErrorsArePrintedAndNeverSent) {
    auto s = session();
    // The misspelled statement is reported with a syntax error, and only the second statement is
    // sent.
    auto [result, out] = runInput(*s, "selec 1 from dual;\nselect 2 from dual;\n");
    EXPECT_EQ(result, SessionResult::Ok);
    EXPECT_NE(out.find("Error 42000: syntax error on line 1"), std::string::npos) << out;
    EXPECT_EQ(connection.sent, (std::vector<std::string>{"select 2 from dual;\n"}));
}

TEST_F(InteractTest, ServerErrorsPrintTheirState) {
    // Server codes pick the printed state: -25 gives 42000, -3 gives 58000 and -100 gives HY000.
    connection.answer = [](const std::string& sql) {
        if (sql.find("t3") != std::string::npos)
            return FakeAnswer::error(-3, "odd failure");
        if (sql.find("t100") != std::string::npos)
            return FakeAnswer::error(-100, "outside the table");
        return FakeAnswer::error(-25, "no such table");
    };
    auto s = session();
    auto [result, out] = runInput(*s, "select * from t;\nselect * from t3;\nselect * from t100;\n");
    EXPECT_EQ(result, SessionResult::Ok);
    EXPECT_NE(out.find("Error 42000: no such table\n"), std::string::npos);
    EXPECT_NE(out.find("Error 58000: odd failure\n"), std::string::npos);
    EXPECT_NE(out.find("Error HY000: outside the table\n"), std::string::npos);
}

TEST_F(InteractTest, ClientCommandsRunLocally) {
    auto s = session();
    // Every line is a client command; quit stops reading, so the final select is never sent.
    auto [result, out] = runInput(*s,
                                  "set output vertical\n"
                                  "set semicolon off\n"
                                  "show autocommit\n"
                                  "set autocommit off\n"
                                  "show autocommit\n"
                                  "set pager more\n"
                                  "delimiter //\n"
                                  "set timing on\n"
                                  "quit\n"
                                  "select 1 from dual;\n");
    EXPECT_EQ(result, SessionResult::Ok);
    EXPECT_TRUE(connection.sent.empty());
    EXPECT_TRUE(s->reader().verticalOutput);
    EXPECT_FALSE(s->reader().semicolonRequired);
    EXPECT_STREQ(s->reader().delimiter.getString(), "//");
    EXPECT_FALSE(connection.autoCommit);
    // "set timing on" gives timer 1; "set timing full" gives 2, as a later test shows.
    EXPECT_EQ(s->timer, 1);
    EXPECT_TRUE(s->quitEntered);
    EXPECT_NE(out.find("\tAutocommit is on\n"), std::string::npos);
    EXPECT_NE(out.find("\tAutocommit is off\n"), std::string::npos);
    EXPECT_NE(out.find("No pager support on this platform.\n"), std::string::npos);
    EXPECT_NE(out.find("\tDelimiter is now [//]\n"), std::string::npos);
}

// What a command gives is its own result; only the input it came from turns
// a lost connection into the session's end.
TEST_F(InteractTest, CommandResults) {
    connection.answer = [](const std::string& sql) {
        if (sql.find("nosuch") != std::string::npos)
            return FakeAnswer::error(-25, "no such table");
        FakeAnswer a = FakeAnswer::update(1);
        if (sql.find("last") != std::string::npos) {
            a = FakeAnswer::error(-7, "Connection is closed");
            a.dropConnection = true;
        }
        return a;
    };
    // One command, whether the session has a connection, and the result execute must give.
    struct Case {
        const char* command;
        bool connected;
        CommandResult expected;
    };
    const Case cases[] = {
        {"insert into t values (1);\n", true, CommandResult::Ok},
        {"set autocommit off", true, CommandResult::Ok},
        {"select * from nosuch;\n", true, CommandResult::Failed},
        {"selec 1 from dual;\n", true, CommandResult::Failed},
        {"create javaclass c from 'missing.jar';\n", true, CommandResult::Failed},
        {"reconnect;\n", true, CommandResult::Reconnect},
        {"insert into t values (1);\n", false, CommandResult::NotConnected},
        // The connection goes with this one: the command failed.
        {"insert into last values (1);\n", true, CommandResult::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A new session for each case; a case with connected false passes no connection at all.
        auto s = std::make_unique<Interact>(written.streams(), c.connected ? &connection : nullptr,
                                            nullptr, true, false, "", "test", false, "", "", "");
        // Reader state is reset before execute is called directly, without processInput.
        s->reader().reset();
        EXPECT_EQ(s->execute(c.command, nullptr), c.expected);
    }
}

TEST_F(InteractTest, ReconnectAndLostConnections) {
    auto s = session();
    // reconnect ends the input with Reconnect, so the select after it is not sent.
    auto [result, out] = runInput(*s, "reconnect;\nselect 1 from dual;\n");
    EXPECT_EQ(result, SessionResult::Reconnect);
    EXPECT_TRUE(connection.sent.empty());

    // From here on every statement fails with -7 and drops the connection.
    connection.answer = [](const std::string&) {
        FakeAnswer a = FakeAnswer::error(-7, "Connection is closed");
        a.dropConnection = true;
        return a;
    };
    auto [lost, lostOut] = runInput(*s, "select 1 from dual;\nselect 2 from dual;\n");
    EXPECT_EQ(lost, SessionResult::ConnectionLost);
    // Code -7 is reported once, as the lost connection.
    EXPECT_EQ(lostOut, "select 1 from dual;\nConnection lost.\n");
}

TEST_F(InteractTest, ServerTimingNeedsProtocol19) {
    // Below protocol 19, full timing is refused and the timer stays off.
    connection.protocolVersion = 18;
    auto s = session();
    auto [result, out] = runInput(*s, "set timing full\n");
    EXPECT_EQ(out, "set timing full\nError 0A000: Server timing is not implemented\n\n");
    EXPECT_EQ(s->timer, 0);

    connection.protocolVersion = 19;
    auto [r2, out2] = runInput(*s, "set timing full\nselect 1 from dual;\n");
    EXPECT_EQ(s->timer, 2);
    EXPECT_NE(out2.find("Elapsed time "), std::string::npos);
    // The 2ms comes from FakeStatement's fixed execution time.
    EXPECT_NE(out2.find("Server execution time 2ms\n"), std::string::npos);
}

TEST_F(InteractTest, JavaClassUpload) {
    auto s = session();
    auto [result, out] = runInput(*s, "create javaclass c from 'missing.jar';\n");
    // A missing file is reported, and nothing is prepared or sent.
    EXPECT_NE(out.find("Error opening \"missing.jar\": No such file or directory\n"),
              std::string::npos);
    EXPECT_TRUE(connection.sent.empty());

    // A file larger than a blob length can carry is refused before anything
    // is read or sent (a sparse file takes no room).
    const fs::path big = folder / "big.jar";
    { std::ofstream(big).put('x'); }
    // One more than 2^31 gives 2147483649 bytes, past the limit of 2147483647 named in the
    // message.
    fs::resize_file(big, (uint64_t(1) << 31) + 1);
    auto [r2, out2] = runInput(*s, "create javaclass c from '" + big.string() + "';\n");
    EXPECT_NE(out2.find("is 2147483649 bytes, more than a class upload can carry (2147483647)\n"),
              std::string::npos)
        << out2;
    EXPECT_TRUE(connection.prepared.empty());
    EXPECT_TRUE(connection.sent.empty());

    // A small file goes as a blob behind a quoted class name.
    const fs::path small = folder / "small.jar";
    std::ofstream(small) << "classbytes";
    auto [r3, out3] =
        runInput(*s, "create javaclass if not exists Kl from '" + small.string() + "';\n");
    ASSERT_EQ(connection.prepared.size(), 1u) << out3;
    // The class name is upper-cased and quoted, IF NOT EXISTS follows it, and the 10 bytes of
    // "classbytes" go as the one parameter.
    EXPECT_EQ(connection.prepared[0], "CREATE JAVACLASS \"KL\" IF NOT EXISTS FROM ? [blob:10]");

    // The class name is an identifier in the SQL sent along with the file.
    EXPECT_STREQ(quoteIdentifier("c").getString(), "\"c\"");
    // An embedded double quote is doubled, so the whole text stays one identifier.
    EXPECT_STREQ(quoteIdentifier("x\" from ?; drop table t; --").getString(),
                 "\"x\"\" from ?; drop table t; --\"");
}

TEST_F(InteractTest, ShowQueriesReleaseTheReplacedStatement) {
    // With the version set to 0, the session sends the version query, and its scripted answer sets
    // platformMajor and platformMinor, checked below.
    connection.effectiveVersion = 0;
    connection.answer = [](const std::string& sql) {
        if (sql.find("getEffectivePlatformVersion") != std::string::npos)
            return FakeAnswer::table({{"V", 4}}, {{"131075"}});
        return FakeAnswer::table({{"LINE", 12}}, {{"tables here"}});
    };
    auto s = session();
    auto [result, out] = runInput(*s, "show tables\n");
    // One statement is still open after SHOW; disconnect releases it, bringing the count to 0.
    EXPECT_EQ(connection.statementsOpen, 1);
    EXPECT_EQ(s->platformMajor, 2);
    EXPECT_EQ(s->platformMinor, 3);
    // SHOW answers are lines of text: no header.
    EXPECT_EQ(out, "show tables\n tables here \n\n\n");
    // First the version query is sent, then the SHOW text itself.
    ASSERT_EQ(connection.sent.size(), 2u);
    EXPECT_EQ(connection.sent[1], "show tables\n");
    s->disconnect();
    EXPECT_EQ(connection.statementsOpen, 0);
}

TEST_F(InteractTest, ShowPromptAfterFileCommands) {
    // Unlike session(), this one passes true before the prompts, and the expected output has the
    // prompt printed after the echoed command.
    auto s = std::make_unique<Interact>(written.streams(), &connection, nullptr, true, false, "",
                                        "test", true, "SQL> ", "", "");
    auto [result, out] = runInput(*s, "insert into t values (1);\n");
    EXPECT_EQ(out, "insert into t values (1);\nSQL> \n\n");
}

}  // namespace
