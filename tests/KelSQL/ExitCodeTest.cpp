// kelsql run as a user runs it, without a server: exit codes and messages of
// start-up, options and configuration files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../Foundation/TempDirectory.h"
#include "FileText.h"
#include "ProgramRunner.h"

namespace {

const std::string Version = "Kelvo Client build 4.0-1-b947d0fa06\n";

struct ExitCase {
    std::vector<std::string> arguments;
    std::string defaultConfig;  // ~/.kelsql.config; none when empty
    int exitCode;
    std::string out;
    std::string err;
};

TEST(ExitCodeTest, StartUpEndsWithTheDocumentedCode) {
    const std::string usage = goldenText("usage.txt");
    const ExitCase cases[] = {
        {{}, "", 1, "", "Connection failed: No database name specified\n"},
        {{"db"}, "", 1, "", "Connection failed: No database user specified\n"},
        {{"db", "--user", "u"}, "", 1, "", "Connection failed: No database password specified\n"},
        {{"db", "--user", "u", "--password", "p", "--connection-property", "=x"},
         "",
         1,
         "",
         "Connection failed: Invalid value passed to putValue - name is empty\n"},
        {{"--bogus"}, "", 4, "", "don't recognize switch \"--bogus\"\n"},
        {{"db", "--user=bob"}, "", 4, "", "don't recognize switch \"--user=bob\"\n"},
        {{"db", "--user"}, "", 4, "", "missing value for switch \"--user\"\n"},
        {{"--help", "db"}, "", 0, usage, ""},
        {{"-h"}, "", 0, usage, ""},
        {{"--version"}, "", 0, Version, ""},
        {{"--help", "--version"}, "", 0, usage + Version, ""},
        {{"--version", "--bogus"}, "", 4, Version, "don't recognize switch \"--bogus\"\n"},
        {{"--verbose", "nonsense", "--help"},
         "",
         4,
         usage,
         "Error parsing log option: Unknown option: \"nonsense\" in \"nonsense\"\n"
         "Unknown log option \"nonsense\" in \"nonsense\"\n"},
        {{"--config", "/nonexistent/kelsql.config"},
         "",
         4,
         "",
         "can't open configuration file \"/nonexistent/kelsql.config\"\n"},
        // The default file is applied before the command line.
        {{}, "version\n", 0, Version, ""},
        {{"--help"},
         "user u\r\n# comment\r\ncolour x\r\nversion\r\n",
         4,
         usage,
         "don't recognize switch \"colour\"\nUndefined option \"colour\" in configuration file "
         "\"HOME/.kelsql.config\"\n"},
        {{"db"}, "--user u\n", 1, "", "Connection failed: No database password specified\n"},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments) + " with " +
                     testing::PrintToString(c.defaultConfig));
        TempDirectory home;
        if (!c.defaultConfig.empty())
            std::ofstream(home / ".kelsql.config") << c.defaultConfig;
        const ProgramRun run =
            runProgram(KELSQL_PROGRAM, c.arguments, "", {{"HOME", home.path.c_str()}});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        std::string err = c.err;
        if (const size_t at = err.find("HOME/"); at != std::string::npos)
            err.replace(at, 4, home.path);
        EXPECT_EQ(run.err, err);
    }
}

TEST(ExitCodeTest, WithoutHomeNoDefaultFileIsRead) {
    const ProgramRun run = runProgram(KELSQL_PROGRAM, {}, "", {{"HOME", nullptr}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Connection failed: No database name specified\n");
}

// What a message quotes of the input is cut to its first 256 bytes and "...".
TEST(ExitCodeTest, LongQuotesAreCut) {
    const std::string name = "--" + std::string(3000, 'x');
    TempDirectory home;
    const ProgramRun run = runProgram(KELSQL_PROGRAM, {name}, "", {{"HOME", home.path.c_str()}});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err, "don't recognize switch \"" + name.substr(0, 256) + "...\"\n");

    const std::string path = home.path + "/" + std::string(2000, 'p');
    const ProgramRun file =
        runProgram(KELSQL_PROGRAM, {"--config", path}, "", {{"HOME", home.path.c_str()}});
    EXPECT_EQ(file.exitCode, 4);
    EXPECT_EQ(file.err, "can't open configuration file \"" + path.substr(0, 256) + "...\"\n");
}

// A file named again while it is read is refused, whoever names it; a chain
// of files stops at its depth limit; files that name one file many times each
// are read a bounded number of times. Each gives one message, and nothing
// runs.
TEST(ExitCodeTest, ConfigFilesNamingEachOtherAreRefused) {
    TempDirectory home;
    const auto path = [&](const std::string& name) { return home.path + "/" + name; };
    std::ofstream(path("first")) << "user u\nconfig " << path("second") << "\n";
    std::ofstream(path("second")) << "--config=" << path("first") << "\n";
    for (int line = 0; line < 7; ++line)
        std::ofstream(path("self"), std::ios::app) << "config=" << path("self") << "\n";
    // chain0 names chain1, which names chain2, ... up to chain9.
    for (int n = 0; n < 10; ++n)
        std::ofstream(path("chain" + std::to_string(n)))
            << "config " << path("chain" + std::to_string(n + 1)) << "\n";
    // Eight levels, each file naming the next one seven times: 7^7 reads of
    // the last one, without a limit.
    for (int n = 0; n < 8; ++n) {
        std::ofstream wide(path("wide" + std::to_string(n)));
        for (int line = 0; line < 7 && n < 7; ++line)
            wide << "config=" << path("wide" + std::to_string(n + 1)) << "\n";
        wide << "user u\n";
    }
    const struct {
        const char* file;
        std::string err;
    } cases[] = {
        {"first", "configuration file \"" + path("second") + "\" names \"" + path("first") +
                      "\", which is already being read\n"},
        {"self", "configuration file \"" + path("self") + "\" names \"" + path("self") +
                     "\", which is already being read\n"},
        {"chain0",
         "configuration file \"" + path("chain8") + "\" is nested more than 8 files deep\n"},
        {"wide0", "configuration file \"" + path("wide7") +
                      "\" not read: more than 64 configuration files read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ProgramRun run = runProgram(KELSQL_PROGRAM, {"db", "--config", path(c.file)}, "",
                                          {{"HOME", home.path.c_str()}});
        EXPECT_EQ(run.exitCode, 4);
        EXPECT_EQ(run.err.substr(0, 4096), c.err);
    }
}

}  // namespace
