#pragma once
// Runs the running test again, alone, in a new process of this program with
// the environment changes given: for what a process reads once, such as the
// host's time zone from TZ (in the sanitizer trees a test program runs whole
// in one process, so a case cannot count on being the first to read it).
// The new process sees isChild() and does the work; its failures fail the
// test that started it, which may read its output too.
//
//   TEST(Suite, Case) {
//       if (FreshProcess::isChild())
//           return work();  // under TZ=JST-9, in a process of its own
//       ProgramRun run = FreshProcess::expectPasses({{"TZ", "JST-9"}});
//   }

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "KelSQL/ProgramRunner.h"

namespace FreshProcess {

// Set in the new process's environment.
constexpr const char* Marker = "KELVO_FRESH_PROCESS";

inline bool isChild() {
    return std::getenv(Marker) != nullptr;
}

inline ProgramRun run(std::vector<EnvironmentChange> environment) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    environment.emplace_back(Marker, "1");
    environment.emplace_back("GTEST_OUTPUT", nullptr);  // the report is the parent's
    return runProgram("/proc/self/exe", {filter}, "", environment, 600);
}

// run(), expecting the test to have run there, and passed.
inline ProgramRun expectPasses(std::vector<EnvironmentChange> environment) {
    ProgramRun run = FreshProcess::run(std::move(environment));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test."), std::string::npos) << run.out;
    return run;
}

}  // namespace FreshProcess
