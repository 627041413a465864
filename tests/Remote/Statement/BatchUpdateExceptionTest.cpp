// The batch exception on its own: what it reports per row and overall, and
// that it keeps its own copy of the counts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Remote/BatchUpdateExceptionImpl.h"

namespace {

using Errors = std::vector<BatchUpdateExceptionImpl::BatchError>;

}  // namespace

TEST(BatchUpdateException, ReportsTheFirstFailedRow) {
    int32_t counts[] = {1, -3, 1};
    Errors errors(3);
    errors[1].code = -25;
    errors[1].message = "no such table: q";
    BatchUpdateExceptionImpl thrown(3, 1, counts, errors);
    EXPECT_TRUE(errors.empty());
    // Thrown by value: the caller sees a copy.
    try {
        throw thrown;
    } catch (const Kelvo::BatchUpdateException& error) {
        EXPECT_EQ(3, error.getBatchSize());
        EXPECT_EQ(-25, error.getSqlcode());
        EXPECT_STREQ("no such table: q", error.getText());
        EXPECT_STREQ("no such table: q", error.what());
        EXPECT_EQ(-25, error.getSqlcode(1));
        EXPECT_EQ(0, error.getSqlcode(0));
        EXPECT_STREQ("", error.getText(0));
        EXPECT_EQ(-3, error.getUpdateCount(1));
        EXPECT_STREQ("", error.getSQLState());
        EXPECT_STREQ("", error.getSQLState(1));
        EXPECT_EQ(nullptr, error.getContext());
        char trace[4096];
        EXPECT_NE(nullptr, error.getTrace(trace, sizeof trace));
    }
}

TEST(BatchUpdateException, OwnsItsCountsAndBoundsTheRow) {
    int32_t counts[] = {-3, 1, -3};
    Errors errors(3);
    errors[0].code = -27;
    errors[2].code = -8;  // its message stays empty, as a null reply text leaves it
    BatchUpdateExceptionImpl error(3, 0, counts, errors);
    EXPECT_EQ(-27, error.getSqlcode());
    EXPECT_STREQ("", error.getText(2));
    // The statement's array may change or go; the exception keeps what it reported.
    std::memset(counts, 0x55, sizeof counts);
    EXPECT_EQ(-3, error.getUpdateCounts()[0]);
    EXPECT_EQ(1, error.getUpdateCount(1));
    for (int row : {-1, 3, 1 << 30}) {
        EXPECT_EQ(-1, error.getUpdateCount(row));
        EXPECT_EQ(0, error.getSqlcode(row));
        EXPECT_STREQ("", error.getText(row));
        EXPECT_STREQ("", error.getSQLState(row));
    }
}
