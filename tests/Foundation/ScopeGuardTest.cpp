// ScopeExit runs on every way out of a scope; OnUnwind only when an exception
// leaves it, counted from the guard's own creation, so a guard made while
// another exception unwinds (in a destructor) still tells the two apart.
#include "Foundation/ScopeGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

struct Runs {
    int exit = 0;
    int unwind = 0;
};

void guarded(Runs& runs, bool fail) {
    ScopeExit always([&] { ++runs.exit; });
    OnUnwind onFailure([&] { ++runs.unwind; });
    if (fail)
        throw std::runtime_error("step failed");
}

// A destructor that runs while an exception unwinds and uses a guard of its own.
struct InnerScope {
    Runs& runs;
    bool fail;
    ~InnerScope() {
        try {
            guarded(runs, fail);
        } catch (const std::runtime_error&) {
        }
    }
};

TEST(ScopeGuard, ExitAlwaysRunsUnwindOnlyOnAnException) {
    const struct {
        bool fail;
        int exit, unwind;
    } cases[] = {{false, 1, 0}, {true, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fail ? "failing" : "finishing");
        Runs runs;
        try {
            guarded(runs, c.fail);
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(runs.exit, c.exit);
        EXPECT_EQ(runs.unwind, c.unwind);
    }
}

TEST(ScopeGuard, AGuardMadeDuringUnwindingCountsOnlyItsOwnException) {
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "inner step fails" : "inner step finishes");
        Runs runs;
        try {
            InnerScope inner{runs, fail};
            throw std::logic_error("outer");
        } catch (const std::logic_error&) {
        }
        EXPECT_EQ(runs.exit, 1);
        EXPECT_EQ(runs.unwind, fail ? 1 : 0);
    }
}

TEST(ScopeGuard, MallocFreeGivesTheBlockBack) {
    // The sanitizers report the block if the deleter does not free it.
    std::unique_ptr<char, MallocFree> block(static_cast<char*>(std::malloc(16)));
    ASSERT_NE(block, nullptr);
}

}  // namespace
