// HELP typed at kelsql with its topic words apart or separated by commas.

#include <gtest/gtest.h>

#include <string>

#include "../Remote/Connection/PeerFixture.h"
#include "ProgramRunner.h"

namespace {

TEST(HelpTopicListProgramTest, CommaSeparatedWordsNameTheSameTopic) {
    PeerProcess peer;
    // Runs the kelsql program against a peer process, with HOME set to the peer's directory and
    // LC_ALL removed from the environment.
    ProgramRun run = runProgram(
        KELSQL_PROGRAM,
        {peer.connectString(), "--user", "scott", "--password", "tiger"},
        "help set timing\nhelp set, timing\nhelp set,timing;\n",
        {{"HOME", peer.directory.c_str()}, {"LANG", "C.UTF-8"}, {"LC_ALL", nullptr}}, 120);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // The three input lines spell the same topic three ways, so this opening must be printed three
    // times.
    const std::string topic = "\nNAME\n      SET TIMING\n\nSYNOPSIS\n      SET TIMING { ON | OFF | FULL }\n";
    size_t first = run.out.find(topic);
    ASSERT_NE(first, std::string::npos) << run.out;
    size_t second = run.out.find(topic, first + 1);
    ASSERT_NE(second, std::string::npos) << run.out;
    // The third search starts after the second match, so it finds a third copy.
    EXPECT_NE(run.out.find(topic, second + 1), std::string::npos) << run.out;
}

}  // namespace
