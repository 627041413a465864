// The per-thread last-error record, its callback, and the allocator pair.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "CDriver/CDriver.h"
#include "kelclient.h"

namespace {

// Each test starts from an emptied record on the main thread and ends with no callback registered,
// so a callback set by one test cannot change the status codes returned in the next.
struct ErrorRecordTest : ::testing::Test {
    void SetUp() override { Kelvo_Error_clearLastErrorInfo(); }
    void TearDown() override { Kelvo_Error_registerCallback(nullptr); }
    // Tests keep the pointer this returns and read it again after later calls; the record changes
    // in place, so the same pointer shows each new error and each clear.
    static Kelvo_Error* error() { return Kelvo_Error_getLastErrorInfo(); }
};

// Counts how often returnSeven ran; the callback test resets it right after registering.
int32_t callbackCalls = 0;
// While registered, its 7 is what Kelvo_setLastErrorInfo and the library's failing calls return,
// in place of their own code.
int32_t returnSeven(Kelvo_Error*) {
    ++callbackCalls;
    return 7;
}

TEST_F(ErrorRecordTest, FreshRecordIsEmptyAndClearEmptiesIt) {
    // A new thread gets a record no one has cleared or written, so this shows that a fresh record
    // already starts empty.
    std::thread([] {
        Kelvo_Error* e = Kelvo_Error_getLastErrorInfo();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getCode(e), 0);
        EXPECT_EQ(e->getMessage(e), nullptr);
        EXPECT_EQ(e->getDetail(e), nullptr);
        EXPECT_EQ(e->getSqlState(e), nullptr);
        EXPECT_EQ(e->getConnection(e), nullptr);
    }).join();

    // Only compared back, never dereferenced.
    auto* connection = reinterpret_cast<Kelvo_Connection*>(0x10);
    // With no callback, the call returns the code it was given, and "bad %s" with "thing" is
    // formatted into "bad thing".
    EXPECT_EQ(Kelvo_setLastErrorInfo(-5, connection, nullptr, "detail", "HY024", "bad %s", "thing"),
              -5);
    Kelvo_Error* e = error();
    EXPECT_EQ(e->getCode(e), -5);
    EXPECT_EQ(e->getConnection(e), connection);
    EXPECT_STREQ(e->getMessage(e), "bad thing");
    EXPECT_STREQ(e->getDetail(e), "detail");
    EXPECT_STREQ(e->getSqlState(e), "HY024");
    // Every field of the same record is reset to zero or null, with no new record made.
    Kelvo_Error_clearLastErrorInfo();
    EXPECT_EQ(e->getCode(e), 0);
    EXPECT_EQ(e->getConnection(e), nullptr);
    EXPECT_EQ(e->getMessage(e), nullptr);
    EXPECT_EQ(e->getDetail(e), nullptr);
    EXPECT_EQ(e->getSqlState(e), nullptr);
}

TEST_F(ErrorRecordTest, LongTextsAreCutAndTerminated) {
    // 5000 characters are over both limits: the message keeps 4094 and the detail 4095.
    std::string longText(5000, 'x');
    Kelvo_setLastErrorInfo(-1, nullptr, nullptr, longText.c_str(), nullptr, "%s", longText.c_str());
    EXPECT_EQ(std::string(error()->getMessage(error())), std::string(4094, 'x'));
    EXPECT_EQ(std::string(error()->getDetail(error())), std::string(4095, 'x'));
    // A 20-letter state is cut to its first 15.
    Kelvo_Error_setSqlState("ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(error()->getSqlState(error()), "ABCDEFGHIJKLMNO");
    // A null state leaves the stored one as it was.
    Kelvo_Error_setSqlState(nullptr);
    EXPECT_STREQ(error()->getSqlState(error()), "ABCDEFGHIJKLMNO");
}

TEST_F(ErrorRecordTest, CallbackRunsAndItsResultIsReturned) {
    auto* statement = reinterpret_cast<Kelvo_Statement*>(0x20);
    Kelvo_Error_registerCallback(returnSeven);
    callbackCalls = 0;
    // A null format leaves the message empty but still records and calls back.
    EXPECT_EQ(Kelvo_setLastErrorInfo(-5, nullptr, statement, nullptr, nullptr, nullptr), 7);
    // The callback ran exactly once for the one recorded error.
    EXPECT_EQ(callbackCalls, 1);
    EXPECT_EQ(error()->getCode(error()), -5);
    EXPECT_EQ(error()->getStatement(error()), statement);
    EXPECT_EQ(error()->getMessage(error()), nullptr);
    // The library's own not-connected path returns what the callback says.
    Kelvo_Connection* connection = Kelvo_Connection_createUtf8();
    EXPECT_EQ(connection->ping(connection), 7);
    EXPECT_EQ(callbackCalls, 2);
    EXPECT_STREQ(error()->getMessage(error()), "remote connection is not connected");
    Kelvo_Error_registerCallback(nullptr);
    // With no callback, the given code comes back unchanged.
    EXPECT_EQ(Kelvo_setLastErrorInfo(-5, nullptr, nullptr, nullptr, nullptr, nullptr), -5);
    EXPECT_EQ(connection->ping(connection), -7);
    Kelvo_Connection_free(connection);
}

TEST_F(ErrorRecordTest, ThreadsKeepTheirOwnRecords) {
    Kelvo_setLastErrorInfo(-1, nullptr, nullptr, nullptr, nullptr, "main thread");
    std::string seen;
    std::thread other([&] {
        Kelvo_Error* mine = Kelvo_Error_getLastErrorInfo();
        seen = mine->getMessage(mine) ? "not empty" : "empty";
        Kelvo_setLastErrorInfo(-13, nullptr, nullptr, nullptr, nullptr, "other thread");
        // The record read before the set now holds the other thread's message.
        seen += std::string(" ") + mine->getMessage(mine);
    });
    other.join();
    // The other thread began empty, although main had written first.
    EXPECT_EQ(seen, "empty other thread");
    EXPECT_STREQ(error()->getMessage(error()), "main thread");
    EXPECT_EQ(error()->getCode(error()), -1);
}

TEST_F(ErrorRecordTest, AllocatorPair) {
    // Freeing null is accepted.
    Kelvo_free(nullptr);
    void* block = Kelvo_alloc(16);
    ASSERT_NE(block, nullptr);
    Kelvo_free(block);
}

}  // namespace
