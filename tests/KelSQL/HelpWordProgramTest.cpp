// Names that begin with "help" on kelsql's continuation lines, which start
// with a blank: they are columns, not the HELP command.

#include <gtest/gtest.h>

#include <string>

#include "../Remote/Connection/PeerFixture.h"
#include "ProgramRunner.h"

namespace {

TEST(HelpWordProgramTest, ContinuationLineStartingWithHelperRunsTheStatement) {
    PeerProcess peer;
    ProgramRun run = runProgram(
        KELSQL_PROGRAM, {peer.connectString(), "--user", "scott", "--password", "tiger"},
        "create table hx (id integer, helper varchar(10), help_text varchar(10));\n"
        "insert into hx values (1, 'h', 'ht');\n"
        "SELECT id,\n  helper FROM hx;\n"
        "UPDATE hx SET id = 2 WHERE\n  helper = 'h';\n"
        "select id from hx where\n\thelp_text = 'ht';\n"
        "help use\n",
        {{"HOME", peer.directory.c_str()}, {"LANG", "C.UTF-8"}, {"LC_ALL", nullptr}}, 120);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n id  helper  \n --- ------- \n\n  1     h    \n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n id  \n --- \n\n  2  \n"), std::string::npos) << run.out;
    EXPECT_FALSE(peer.transcript({"\"request\"", "helper FROM hx"}).empty());
    // HELP itself, first on its line, is still the command.
    EXPECT_NE(run.out.find("\nNAME\n      USE\n"), std::string::npos) << run.out;
}

}  // namespace
