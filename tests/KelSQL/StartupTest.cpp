// Start-up in process, against the test peer, with a scripted terminal:
// what it decides before the session begins.
#include "KelSQL/KelSQL.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../Foundation/TempDirectory.h"
#include "../Remote/Connection/PeerFixture.h"
#include "KelSQL/ExitCodes.h"
#include "Kelvo/Connection.h"
#include "Support/MemoryOutput.h"
#include "ScriptedConsole.h"

namespace {

// Fixture for start-up tests. Each test gets its own peer process, temporary home directory and
// in-memory output. The apps a test builds in its body are destroyed before these members, so the
// peer and the home directory outlast every run.
class StartupTest : public testing::Test {
protected:
    // Runs start-up with the login added to the arguments.
    int run(KelSQL& app, std::vector<std::string> arguments) {
        // The connect string and the login always come first, and the test's own arguments follow
        // them. For example, {"--file", path} becomes seven words: connect string, --user, scott,
        // --password, tiger, --file, path.
        arguments.insert(arguments.begin(),
                         {peer.connectString(), "--user", "scott", "--password", "tiger"});
        // argv holds pointers into the string objects of `arguments`. Moving the vector into
        // `words` transfers its buffer without moving those strings, so the pointers stay valid.
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        // By C convention argv ends with a null pointer. argc leaves it out, so with no test
        // arguments argc is 5.
        argv.push_back(nullptr);
        // Keeping the strings in the fixture keeps every pointer handed to app.run valid after
        // this method returns.
        words = std::move(arguments);
        return app.run(static_cast<int>(argv.size() - 1), argv.data());
    }
    // Creates home/empty.sql or empties it: the stream is opened and closed at once, so the file
    // has zero bytes. Every call returns the same path.
    std::string emptyFile() {
        const std::string path = home / "empty.sql";
        std::ofstream{path};
        return path;
    }

    PeerProcess peer;
    TempDirectory home;
    std::vector<std::string> words;
    MemoryOutput written;
};

// The console reports a terminal and no --file is given, so the session must be interactive. The
// app adopts the console's editor as its line editor and keeps the default prompt.
TEST_F(StartupTest, TerminalInputMakesTheSessionInteractive) {
    ScriptedConsole console(true);
    KelSQL app(console, home.path.c_str(), written.streams());
    EXPECT_EQ(run(app, {}), ExitSuccess);
    EXPECT_TRUE(app.interactive);
    ASSERT_NE(app.lineEditor, nullptr);
    EXPECT_EQ(app.lineEditor.get(), console.editor);
    EXPECT_STREQ(app.primaryPrompt.getString(), "SQL> ");
}

// With --file the session is non-interactive whether or not the console reports a terminal. The
// console is never asked for an editor, and --prompt "hr" becomes "hr> ".
TEST_F(StartupTest, CommandFileOrRedirectedInputIsNotInteractive) {
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal);
        ScriptedConsole console(terminal);
        KelSQL app(console, home.path.c_str(), written.streams());
        // The empty command file ends input at once, so run returns success without any statement
        // being read.
        EXPECT_EQ(run(app, {"--file", emptyFile(), "--prompt", "hr"}), ExitSuccess);
        EXPECT_FALSE(app.interactive);
        EXPECT_EQ(app.lineEditor, nullptr);
        EXPECT_EQ(console.editor, nullptr);
        EXPECT_STREQ(app.primaryPrompt.getString(), "hr> ");
    }
}

// The home config uses bare words, while named.config uses option spelling. Read from home,
// nosemicolon is only recorded in noSemicolonGiven: semicolons stay required and vertical output
// stays off. Given through --config, the same settings take effect.
TEST_F(StartupTest, OnlyTheCommandLineSetsTerminatorAndLayout) {
    std::ofstream(home / ".kelsql.config") << "nosemicolon\nvertical-output\n";
    std::ofstream(home / "named.config") << "--nosemicolon\n--vertical-output\n";
    {
        ScriptedConsole console(false);
        KelSQL app(console, home.path.c_str(), written.streams());
        EXPECT_EQ(run(app, {"--file", emptyFile()}), ExitSuccess);
        EXPECT_TRUE(app.configuration.noSemicolonGiven);
        EXPECT_TRUE(app.configuration.semicolonRequired);
        EXPECT_FALSE(app.configuration.verticalOutput);
    }
    {
        ScriptedConsole console(false);
        KelSQL app(console, home.path.c_str(), written.streams());
        EXPECT_EQ(run(app, {"--file", emptyFile(), "--config", home / "named.config"}),
                  ExitSuccess);
        EXPECT_FALSE(app.configuration.semicolonRequired);
        EXPECT_TRUE(app.configuration.verticalOutput);
    }
}

// With no property given, start-up adds client info as "kelsql". hasProperty("clientinfo") finds
// the key stored as "clientInfo". When the user gives ClientINFO=x, that spelling and value are
// kept and nothing else is added, so the map holds exactly one entry.
TEST_F(StartupTest, ClientInfoIsAddedOnlyWhenMissing) {
    ScriptedConsole console(false);
    KelSQL plain(console, "", written.streams());
    EXPECT_EQ(run(plain, {"--file", emptyFile()}), ExitSuccess);
    ASSERT_TRUE(plain.configuration.hasProperty("clientinfo"));
    EXPECT_STREQ(plain.configuration.connectionProperties.at(String("clientInfo")).getString(),
                 "kelsql");

    KelSQL given(console, "", written.streams());
    EXPECT_EQ(run(given, {"--file", emptyFile(), "--connection-property", "ClientINFO=x"}),
              ExitSuccess);
    ASSERT_EQ(given.configuration.connectionProperties.size(), 1u);
    EXPECT_STREQ(given.configuration.connectionProperties.begin()->first.getString(), "ClientINFO");
    EXPECT_STREQ(given.configuration.connectionProperties.begin()->second.getString(), "x");
}

// The empty file ends the session, which leaves no connection, so the test reconnects by hand.
// closeConnection is called with no connection first, and the test expects that to pass.
TEST_F(StartupTest, ReconnectingReplacesTheConnection) {
    ScriptedConsole console(false);
    KelSQL app(console, "", written.streams());
    EXPECT_EQ(run(app, {"--file", emptyFile()}), ExitSuccess);
    // The session closes the connection when its input ends.
    EXPECT_EQ(app.connection, nullptr);
    app.closeConnection();
    app.createConnection(false);
    EXPECT_TRUE(app.connect("other"));
    EXPECT_TRUE(app.connection->isConnected());
    // Only broker requests are kept: one from start-up and one from connect("other"). The
    // transcript holds the schema's quotes backslash-escaped, so the search includes the
    // backslashes.
    const auto requests = peer.transcript({"\"broker-request\""});
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find("Schema=\\\"other\\\""), std::string::npos) << requests[1];
}

}  // namespace
