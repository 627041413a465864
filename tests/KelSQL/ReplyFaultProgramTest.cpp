// kelsql against replies that are cut short, miscounted or never come: the
// statement fails with an error line and the script goes on; a lost link
// ends the run with "Connection lost." and exit code 2. Never an abort.

#include <gtest/gtest.h>

#include <string>

#include "../Remote/Connection/PeerFixture.h"
#include "ProgramRunner.h"

namespace {

// Three rows, two per reply. After login kelsql sends: auto-commit (no
// reply), the statement's creation, the execution, the result set, its
// column descriptions and one fetch.
constexpr const char* script =
    "SELECT 1 AS a FROM dual UNION ALL SELECT 2 FROM dual UNION ALL SELECT 3 FROM dual;\n"
    "SELECT 7 AS b FROM dual;\n";

ProgramRun kelsqlWithFault(const char* fault) {
    PeerProcess peer({"--rows-per-reply", "2", "--fault", fault});
    return runProgram(
        KELSQL_PROGRAM, {peer.connectString(), "--user", "scott", "--password", "tiger"}, script,
        {{"HOME", peer.directory.c_str()}, {"LANG", "C.UTF-8"}, {"LC_ALL", nullptr}}, 120);
}

TEST(ReplyFaultProgram, BrokenReplyFailsTheStatementAndTheScriptGoesOn) {
    struct Case {
        const char* fault;
        const char* error;  // the error line printed for the first statement
    };
    const Case cases[] = {
        {"truncated:4", "Error 58000: Buffer overrun"},
        {"truncated:5", "Error 58000: Buffer overrun"},
        {"bad-count:4:1000000", "Error 58000: Invalid data stream: 1000000 columns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ProgramRun run = kelsqlWithFault(c.fault);
        EXPECT_EQ(0, run.exitCode) << run.err;
        EXPECT_EQ("", run.err);
        EXPECT_NE(std::string::npos, run.out.find(std::string("\n") + c.error)) << run.out;
        // The second statement still runs and shows its row.
        EXPECT_NE(std::string::npos,
                  run.out.find("SELECT 7 AS b FROM dual;\n\n b  \n -- \n\n 7  \n"))
            << run.out;
    }
}

TEST(ReplyFaultProgram, LinkLostDuringAFetchEndsTheRunWithExitCode2) {
    ProgramRun run = kelsqlWithFault("close-mid-frame:5");
    EXPECT_EQ(2, run.exitCode) << run.err;
    EXPECT_EQ("", run.err);
    EXPECT_NE(std::string::npos, run.out.find("Connection lost.\n")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("SELECT 7")) << run.out;
}

}  // namespace
