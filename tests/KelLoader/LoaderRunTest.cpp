// Whole runs of kelloader through its stream pair: what the usage and version
// texts, option errors, failed operations and an export to standard output
// write, read from memory, with the run's exit code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KelLoader/Loader.h"
#include "Remote/Connection/PeerFixture.h"
#include "Support/MemoryOutput.h"

namespace {

// One run of the arguments after the program name.
struct LoaderRun {
    explicit LoaderRun(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (std::string& text : arguments)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        MemoryOutput written;
        {
            Loader loader(written.streams());
            code = loader.run(static_cast<int>(arguments.size()), argv.data());
        }
        out = written.out();
        err = written.err();
    }

    int code = 0;
    std::string out;
    std::string err;
};

TEST(LoaderRunTest, UsageAndVersionGoToTheOutputStream) {
    const LoaderRun run({"--help", "--version"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.rfind("Options are:\n  <arg>", 0), 0u) << run.out;
    EXPECT_TRUE(
        run.out.ends_with("  --connection-property   Define server connection property\n"
                          "Kelvo Loader build 4.0-1-b947d0fa06\n"))
        << run.out;
    EXPECT_EQ(run.err, "");
}

TEST(LoaderRunTest, ConfigurationErrorsGoToTheErrorStream) {
    const std::string longName(3000, 'n');
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{}, "Configuration error: No import/export operations specified\n"},
        {{"--colour"}, "Configuration error: don't recognize switch \"--colour\"\n\n"},
        // What a message quotes of the input is cut.
        {{"--import", longName + "=x"},
         "Configuration error: --import list item \"" + longName.substr(0, 256) +
             "...=x\" names a file and takes no value\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const LoaderRun run(c.arguments);
        EXPECT_EQ(run.code, -1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

// The rows exported to standard output are all the output stream holds: the
// summary would mix with them and is left out.
TEST(LoaderRunTest, ExportToStandardOutputWritesTheRowsAlone) {
    PeerProcess peer;
    const LoaderRun run({peer.connectString(), "--user", "scott", "--password", "tiger", "--import",
                         "/nonexistent/in.csv", "--to", "INSERT INTO t VALUES (?)", "--export",
                         "SELECT 1 AS one, NULL AS two, '' AS three, 'a,b' AS four FROM dual"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "1,,\"\",\"a,b\"\n");
    EXPECT_EQ(run.err, "Failed to open file \"/nonexistent/in.csv\"\n");
}

}  // namespace
