// kelsql at a real terminal (tmux) against the test peer: prompts, the end
// of input at both prompts, line editing and history.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "../Remote/Connection/Latin1Locale.h"
#include "../Remote/Connection/PeerFixture.h"
#include "TmuxSession.h"

namespace {

// Keys ending in ';' are written "\\;": tmux takes a bare one as a command
// separator.

// kelsql in a tmux pane; its exit code is shown as "EXIT=<code>" after it
// ends. `locale` holds the locale variables it gets (none: no locale at all).
std::string kelsqlCommand(const PeerProcess& peer, const std::string& extra = "",
                          const std::string& locale = "LANG=C.UTF-8") {
    return "env -u LC_ALL -u LC_CTYPE -u LANG HOME=" + peer.directory + " " + locale + " " +
           KELSQL_PROGRAM + " " + peer.connectString() + " --user scott --password tiger" + extra +
           "; echo EXIT=$?; sleep 60";
}

// How often the text appears on the screen.
int occurrences(const std::string& screen, const std::string& text) {
    int count = 0;
    for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1))
        ++count;
    return count;
}

// The editor drops what is typed before it reads: type only at a prompt.
bool waitForCount(TmuxSession& tmux, const std::string& text, int count) {
    for (int waited = 0; waited < 10000; waited += 50) {
        if (occurrences(tmux.screen(), text) >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(SessionTerminalTest, PromptsAndEndOfInputAtThePrimaryPrompt) {
    PeerProcess peer;
    TmuxSession tmux(kelsqlCommand(peer));
    ASSERT_TRUE(tmux.waitFor("SQL>")) << tmux.screen();
    tmux.sendKeys({"select 6 * 7 as answer", "Enter"});
    ASSERT_TRUE(tmux.waitFor("\n   >")) << tmux.screen();
    tmux.sendKeys({"from dual\\;", "Enter"});
    ASSERT_TRUE(waitForCount(tmux, "SQL>", 2)) << tmux.screen();
    // Three more lines without a terminator bring the hint.
    tmux.sendKeys({"select", "Enter"});
    ASSERT_TRUE(waitForCount(tmux, "\n   >", 2)) << tmux.screen();
    tmux.sendKeys({"1", "Enter"});
    ASSERT_TRUE(waitForCount(tmux, "\n   >", 3)) << tmux.screen();
    tmux.sendKeys({"+ 1", "Enter"});
    ASSERT_TRUE(tmux.waitFor("missing semicolon?\n   >")) << tmux.screen();
    tmux.sendKeys({"as two from dual\\;", "Enter"});
    ASSERT_TRUE(waitForCount(tmux, "SQL>", 3)) << tmux.screen();
    EXPECT_NE(tmux.screen().find("\n  2\n"), std::string::npos) << tmux.screen();
    tmux.sendKeys({"C-d"});
    EXPECT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
}

TEST(SessionTerminalTest, EndOfInputInsideAStatementRunsNothing) {
    PeerProcess peer;
    TmuxSession tmux(kelsqlCommand(peer));
    ASSERT_TRUE(tmux.waitFor("SQL>")) << tmux.screen();
    tmux.sendKeys({"create table t (v integer)\\;", "Enter"});
    tmux.sendKeys({"delete from t", "Enter"});
    ASSERT_TRUE(tmux.waitFor("\n   >")) << tmux.screen();
    // The warning tells the person at the terminal; the session's end is a
    // normal one.
    tmux.sendKeys({"C-d"});
    ASSERT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
    EXPECT_NE(tmux.screen().find("Warning: incomplete command at end of input"), std::string::npos);
    EXPECT_FALSE(peer.transcript({"\"request\"", "create table t"}).empty());
    EXPECT_TRUE(peer.transcript({"\"request\"", "delete from t"}).empty());
}

// Ctrl-D at a value prompt cancels the statement (it used to run with an
// empty value); the session goes on.
TEST(SessionTerminalTest, EndOfInputAtAValuePromptRunsNothing) {
    PeerProcess peer;
    TmuxSession tmux(kelsqlCommand(peer));
    ASSERT_TRUE(tmux.waitFor("SQL>")) << tmux.screen();
    tmux.sendKeys({"select ? as v from dual\\;", "Enter"});
    ASSERT_TRUE(tmux.waitFor("Enter value:")) << tmux.screen();
    tmux.sendKeys({"C-d"});
    ASSERT_TRUE(tmux.waitFor("Error 42000: Error: input ended before a value for value"))
        << tmux.screen();
    ASSERT_TRUE(waitForCount(tmux, "SQL>", 2)) << tmux.screen();
    EXPECT_TRUE(peer.transcript({"\"request\"", "select ? as v"}).empty());
    tmux.sendKeys({"select 5 as n from dual\\;", "Enter"});
    ASSERT_TRUE(waitForCount(tmux, "SQL>", 3)) << tmux.screen();
    EXPECT_NE(tmux.screen().find("\n 5\n"), std::string::npos) << tmux.screen();
    tmux.sendKeys({"quit", "Enter"});
    EXPECT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
}

// Line feeds typed inside quoted text and quoted names reach the server as
// typed: the line editor gives each line without its line feed.
TEST(SessionTerminalTest, LineFeedsInsideQuotesReachTheServer) {
    PeerProcess peer;
    TmuxSession tmux(kelsqlCommand(peer));
    ASSERT_TRUE(tmux.waitFor("SQL>")) << tmux.screen();
    const char* const lines[] = {"SELECT 'a", "b' AS \"c", "d\", 1 AS [e", "f], 2 AS `g"};
    int shown = 0;
    for (const char* line : lines) {
        tmux.sendKeys({line, "Enter"});
        ASSERT_TRUE(waitForCount(tmux, "\n   >", ++shown)) << tmux.screen();
    }
    tmux.sendKeys({"h` FROM dual\\;", "Enter"});
    ASSERT_TRUE(waitForCount(tmux, "SQL>", 2)) << tmux.screen();
    EXPECT_FALSE(
        peer.transcript({"\"request\"",
                         R"(SELECT 'a\nb' AS \"c\nd\", 1 AS [e\nf], 2 AS `g\nh` FROM dual;)"})
            .empty())
        << peer.transcriptText();
    tmux.sendKeys({"quit", "Enter"});
    EXPECT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
}

// Typed at the prompt: with DELIMITER / the slashes of a comment are the
// comment's, and the statement ends at the '/' typed on a line of its own;
// an include of a file that includes itself runs it once.
TEST(SessionTerminalTest, TypedDelimiterBesideCommentsAndSelfInclude) {
    PeerProcess peer;
    const std::string self = peer.directory + "/self.sql";
    std::ofstream(self) << "select 91 as s from dual;\n@" << self << "\n";
    TmuxSession tmux(kelsqlCommand(peer));
    ASSERT_TRUE(tmux.waitFor("SQL>")) << tmux.screen();
    // Each line is typed once the screen shows what it waits for (the
    // screen scrolls: earlier prompts leave it).
    const std::pair<const char*, const char*> steps[] = {
        {"DELIMITER /", "Delimiter is now [/]\nSQL>"},
        {"SELECT 1 AS a /* one */ FROM dual", "FROM dual\n   >"},
        {"/", "\n 1\n\nSQL>"},
        {"SELECT 2 AS b", "SELECT 2 AS b\n   >"},
        {"/* note */", "/* note */\n   >"},
        {"FROM dual -- it's / a note /", "a note /\nmissing semicolon?\n   >"},
        {"/", "\n 2\n\nSQL>"},
        {"DELIMITER \\;", "Delimiter is now [;]\nSQL>"},
    };
    for (const auto& [keys, shown] : steps) {
        tmux.sendKeys({keys, "Enter"});
        ASSERT_TRUE(tmux.waitFor(shown)) << keys << "\n" << tmux.screen();
    }
    tmux.sendKeys({"@" + self, "Enter"});
    ASSERT_TRUE(tmux.waitFor("is already being run: not run again\n\nSQL>")) << tmux.screen();
    tmux.sendKeys({"quit", "Enter"});
    ASSERT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
    EXPECT_EQ(tmux.screen().find("Error 42000"), std::string::npos) << tmux.screen();
    EXPECT_EQ(peer.transcript({"\"request\"", "\"SELECT 1 AS a /* one */ FROM dual\\n;"}).size(),
              1u)
        << peer.transcriptText();
    EXPECT_EQ(peer.transcript({"\"request\"",
                               "\"SELECT 2 AS b\\n/* note */\\nFROM dual -- it's / a note /\\n;"})
                  .size(),
              1u);
    EXPECT_EQ(peer.transcript({"\"request\"", "select 91 as s"}).size(), 1u);
}

TEST(SessionTerminalTest, LineEditingAndHistory) {
    PeerProcess peer;
    TmuxSession tmux(kelsqlCommand(peer));
    ASSERT_TRUE(tmux.waitFor("SQL>")) << tmux.screen();
    // Edited in the middle of the line before it is sent.
    tmux.sendKeys({"select 40 as x from dual\\;", "Home"});
    for (int i = 0; i < 9; ++i)
        tmux.sendKeys({"Right"});
    tmux.sendKeys({" + 1", "Enter"});
    ASSERT_TRUE(waitForCount(tmux, "SQL>", 2)) << tmux.screen();
    tmux.sendKeys({"history", "Enter"});
    ASSERT_TRUE(tmux.waitFor("    1  select 40 + 1 as x from dual;\n    2  history"))
        << tmux.screen();
    ASSERT_TRUE(waitForCount(tmux, "SQL>", 3)) << tmux.screen();
    // !1 runs event 1 again; the arrow key recalls it once more.
    tmux.sendKeys({"!1", "Enter"});
    ASSERT_TRUE(tmux.waitFor("SQL> !1\nselect 40 + 1 as x from dual;\n\n x\n --\n\n 41\n\nSQL>"))
        << tmux.screen();
    tmux.sendKeys({"Up", "Enter"});
    EXPECT_TRUE(tmux.waitFor("SQL> select 40 + 1 as x from dual;\n\n x\n --\n\n 41\n\nSQL>"))
        << tmux.screen();
    // An event number past the int range names no event: it does not wrap.
    tmux.sendKeys({"!99999999999", "Enter"});
    EXPECT_TRUE(tmux.waitFor("Event !99999999999 not found")) << tmux.screen();
    tmux.sendKeys({"quit", "Enter"});
    EXPECT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
}

TEST(SessionTerminalTest, ReconnectAtTheTerminal) {
    PeerProcess peer;
    TmuxSession tmux(kelsqlCommand(peer));
    ASSERT_TRUE(tmux.waitFor("SQL>")) << tmux.screen();
    // RECONNECT replaces the connection and the session goes on.
    tmux.sendKeys({"reconnect\\;", "Enter"});
    ASSERT_TRUE(waitForCount(tmux, "SQL>", 2)) << tmux.screen();
    EXPECT_EQ(peer.transcript({"\"broker-request\""}).size(), 2u);
    tmux.sendKeys({"select 5 as n from dual\\;", "Enter"});
    ASSERT_TRUE(waitForCount(tmux, "SQL>", 3)) << tmux.screen();
    EXPECT_NE(tmux.screen().find("\n 5\n"), std::string::npos) << tmux.screen();
    // A reconnect that cannot reach the database says so and ends the
    // session, normally.
    peer.stop();
    tmux.sendKeys({"reconnect\\;", "Enter"});
    ASSERT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
    EXPECT_NE(tmux.screen().find("Connection failed: "), std::string::npos) << tmux.screen();
}

// Stored text and names reach a terminal with their control characters
// shown, not obeyed; a pipe gets them byte for byte.
TEST(SessionTerminalTest, ControlsAreShownAtTheTerminalOnly) {
    PeerProcess peer;
    const std::string script = peer.directory + "/controls.sql";
    std::ofstream(script) << "select 'A' || char(27) || '[2JB' || char(13) || 'C' || char(155) || "
                             "'D' || char(127) as \"L\x1b]0;T\x07\" from dual;\n"
                             "select * from \"no\x1b[6ntable\";\n";
    TmuxSession tmux(kelsqlCommand(peer, " --file " + script));
    ASSERT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
    const std::string screen = tmux.screen();
    EXPECT_NE(screen.find(" L\\x1b]0;T\\x07"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" A\\x1b[2JB\\x0dC\\x9bD\\x7f"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Error 42000: no such table: no\\x1b[6ntable"), std::string::npos)
        << screen;

    ProgramRun piped = runProgram(
        KELSQL_PROGRAM,
        {peer.connectString(), "--user", "scott", "--password", "tiger", "--file", script}, "",
        {{"HOME", peer.directory.c_str()}, {"LANG", "C.UTF-8"}});
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_NE(piped.out.find(" A\x1b[2JB\rC\xc2\x9b"
                             "D\x7f"),
              std::string::npos)
        << piped.out;
    EXPECT_NE(piped.out.find("no such table: no\x1b[6ntable\n"), std::string::npos) << piped.out;
}

// Text is read and shown in the local code page, typed at the line editor
// or from a file; only controls become codes. The C locale, and no locale at
// all, read as UTF-8, as the connection reads them (the C locale used to be
// taken for a single-byte one there: the bytes 80-9F of '€' and '日本' were
// shown as codes, and the line editor dropped what it typed).
TEST(SessionTerminalTest, TextIsShownInTheLocalCodePage) {
    PeerProcess peer;
    const std::string typed = "SELECT '€ 日本' AS t, char(150) AS c FROM dual";
    const std::string script = peer.directory + "/utf8.sql";
    std::ofstream(script) << "select 'caf\xc3\xa9 \xe2\x82\xac' as f from dual;\n";
    const char* const utf8Locales[] = {"LC_ALL=C", "LC_ALL=POSIX", "LANG=C.UTF-8", ""};
    size_t sent = 0;
    for (const std::string locale : utf8Locales) {
        SCOPED_TRACE("locale: " + locale);
        TmuxSession tmux(kelsqlCommand(peer, "", locale));
        ASSERT_TRUE(tmux.waitFor("SQL>")) << tmux.screen();
        tmux.sendKeys({typed + "\\;", "Enter"});
        ASSERT_TRUE(waitForCount(tmux, "SQL>", 2)) << tmux.screen();
        tmux.sendKeys({"@" + script, "Enter"});
        ASSERT_TRUE(waitForCount(tmux, "SQL>", 3)) << tmux.screen();
        tmux.sendKeys({"quit", "Enter"});
        ASSERT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
        const std::string screen = tmux.screen();
        EXPECT_NE(screen.find("SQL> " + typed + ";"), std::string::npos) << screen;
        // U+0096 (C2 96) is a control; the bytes 80-9F inside characters are not.
        EXPECT_NE(screen.find("\n € 日本"), std::string::npos) << screen;
        EXPECT_NE(screen.find("\\x96"), std::string::npos) << screen;
        EXPECT_NE(screen.find("\nselect 'café €' as f from dual;\n"), std::string::npos) << screen;
        EXPECT_NE(screen.find("\n café €\n"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("\\x82"), std::string::npos) << screen;
        EXPECT_EQ(peer.transcript({"\"request\"", typed}).size(), ++sent);
    }

    // A single-byte code page: the text converts to it, and there the bytes
    // 80-9F are the controls.
    Latin1Locale latin1(peer.directory);
    if (!latin1.made)
        GTEST_SKIP() << Latin1Locale::missing;
    // glibc keeps its copy of LOCPATH for good (see Latin1Locale.h).
    const std::string suppressions = peer.directory + "/leaks.supp";
    std::ofstream(suppressions) << Latin1Locale::leakSuppressions;
    const std::string latin1Script = peer.directory + "/latin1.sql";
    std::ofstream(latin1Script) << "select 'caf\xe9' as t, char(150) as c from dual;\n";
    TmuxSession tmux(kelsqlCommand(peer, " --file " + latin1Script,
                                   "LSAN_OPTIONS=suppressions=" + suppressions + " LOCPATH=" +
                                       latin1.folder + " LC_ALL=" + Latin1Locale::name));
    ASSERT_TRUE(tmux.waitFor("EXIT=0")) << tmux.screen();
    EXPECT_NE(tmux.screen().find("\\x96\n"), std::string::npos) << tmux.screen();
    EXPECT_EQ(peer.transcript({"\"request\"", "select 'caf\xc3\xa9' as t"}).size(), 1u);
}

}  // namespace
