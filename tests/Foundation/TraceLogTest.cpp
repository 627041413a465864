// The trace ring: oldest events overwritten, dumps filtered by key, and
// recording more items than a slot holds is a fatal check.

#include <gtest/gtest.h>

#include "Foundation/TraceLog.h"

TEST(TraceLogTest, RingKeepsTheNewestEvents) {
    // Three slots of two items each. Five events overwrite events 0 and 1, so the dump lists 2 to
    // 4, oldest first.
    TraceLog log(3, 2);
    for (int i = 0; i < 5; ++i)
        log.addEvent(TraceLog::traceSend + i, 7 - i % 2, i);
    String out;
    log.dump(out, "header", -1);
    EXPECT_STREQ(out.getString(),
                 "header"
                 "\n  2. SendEncrypted: 7, 2"
                 "\n  3. ReceiveEncrypted: 6, 3"
                 "\n  4. PutLength: 7, 4");
    String keyed;
    log.dump(keyed, "", 7);
    EXPECT_STREQ(keyed.getString(), "\n  2. SendEncrypted: 7, 2\n  4. PutLength: 7, 4");
}

TEST(TraceLogTest, FewerItemsAreZeroFilledAndFreshRingsDumpNothing) {
    TraceLog fresh(4, 3);
    String out;
    fresh.dump(out, "header", -1);
    // A ring with no events writes nothing, not even the header.
    EXPECT_TRUE(out.isEmpty());

    fresh.addEvent(TraceLog::traceReceive, 5);
    fresh.addEvent(TraceLog::traceEncryptOutgoing);
    fresh.dump(out, "H", -1);
    // Items not given are written as 0.
    EXPECT_STREQ(out.getString(), "H\n  0. Receive: 5, 0, 0\n  1. EncryptOutgoing: 0, 0, 0");

    TraceLog none(2, 0);
    none.addEvent(0);
    String bare;
    none.dump(bare, "", -1);
    EXPECT_STREQ(bare.getString(), "\n  0. Serialize: ");
    EXPECT_STREQ(TraceLog::eventNames[TraceLog::traceMax], "UNSET TRACE EVENT");

    // Because the size computation overflows, nothing is recorded and the dump stays empty.
    TraceLog huge(0xFFFFFFFFu, 0xFFFFFFFFu);  // the size overflows: recording does nothing
    huge.addEvent(1);
    String nothing;
    huge.dump(nothing, "x", -1);
    EXPECT_TRUE(nothing.isEmpty());
}

TEST(TraceLogDeathTest, MoreItemsThanTheRingHolds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TraceLog log(2, 1);
    // Three items do not fit a one-item slot, and the fatal check reports it.
    EXPECT_EXIT(log.addEvent(1, 2, 3), testing::ExitedWithCode(127), "items >= 3");
}
