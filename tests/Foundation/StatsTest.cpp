// Process statistics counters: names, memory texts, snapshots and deltas,
// and the report line with its selection bits.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Foundation/Stats.h"

TEST(StatsTest, NamesAndTable) {
    // Codes 0 through 130 have names, and 131 and negative codes give the invalid-code text.
    // codeTable still holds an entry at statMax, labelled "---".
    EXPECT_STREQ(Stats::getName(0), "statObjects");
    EXPECT_STREQ(Stats::getName(78), "statIdleThreadsTime");
    EXPECT_STREQ(Stats::getName(80), "statThreadPoolBacklog");
    EXPECT_STREQ(Stats::getName(130), "statMutationsArchivedID");
    EXPECT_STREQ(Stats::getName(131), "Invalid stats code");
    EXPECT_STREQ(Stats::getName(-1), "Invalid stats code");
    EXPECT_STREQ(Stats::codeTable[statMax].label, "---");
    // Divisor 1000 marks counters scaled down for display, and 1 marks those shown as counted.
    EXPECT_EQ(Stats::codeTable[sqlListenerProcTime].divisor, 1000);
    EXPECT_EQ(Stats::codeTable[refactorTXQueueCount].divisor, 1);
    EXPECT_EQ(Stats::codeTable[statRecordsGCTime].divisor, 1000);
    EXPECT_EQ(Stats::codeTable[statPendingMessages].divisor, 1);
}

TEST(StatsTest, FormatMemoryShowsAboutThreeDigits) {
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    // About three significant digits: 1536 is 1.50 KB, 20480 is 20.0 KB and 3 << 30 is 3.00 GB.
    for (const Case& c : {Case{1536, "1.50 KB"},
                          {512, "0.50 KB"},
                          {1048577, "1.00 MB"},
                          {1048576, "1024.000000 KB"},
                          {0, "0.00 KB"},
                          {20480, "20.0 KB"},
                          {3u << 30, "3.00 GB"},
                          {1073741824, "1024.000000 MB"}})
        EXPECT_STREQ(Stats::formatMemory(c.bytes).getString(), c.text) << c.bytes;
}

TEST(StatsTest, EnabledGuardsIncrementButNotAdd) {
    Stats stats;
    stats.increment(statCommits);
    stats.increment(statCommits);
    stats.decrement(statCommits);
    EXPECT_EQ(stats.get(statCommits), 1);
    // With enabled off, increment and decrement are ignored but add still applies, so 1 + 5 gives
    // 6.
    stats.enabled = false;
    stats.increment(statCommits);
    stats.decrement(statCommits);
    stats.add(statCommits, 5);
    EXPECT_EQ(stats.get(statCommits), 6);
    // The constructor fills workingSet and processorCount.
    EXPECT_GT(stats.workingSet, 0u);
    EXPECT_EQ(stats.processorCount, Stats::getProcessorCount());
}

TEST(StatsTest, DeltaTakesDifferencesGaugesAndDerivedCounters) {
    Stats live;
    live.add(statObjectsCreated, 10);
    live.add(statObjectsLoaded, 5);
    live.add(statObjectsDropped, 3);
    live.add(statMsgIn, 100);
    live.add(statArchiveQueueLength, 7);
    Stats snapshot;
    // snapshot derives statObjects as created + loaded - dropped: 10 + 5 - 3 = 12.
    Stats::snapshot(snapshot, live);
    EXPECT_EQ(snapshot.get(statObjects), 12);
    EXPECT_EQ(snapshot.get(statMsgIn), 100);

    live.add(statMsgIn, 25);
    live.add(statObjectsPurged, 4);
    // delta turns counters into differences since the snapshot (125 - 100 = 25) but keeps gauges
    // at their current value. statPurgedObjects is derived from statObjectsPurged.
    Stats::delta(snapshot, live);
    EXPECT_EQ(snapshot.get(statMsgIn), 25);
    EXPECT_EQ(snapshot.get(statArchiveQueueLength), 7);  // a gauge holds the current value
    EXPECT_EQ(snapshot.get(statObjects), 12);
    EXPECT_EQ(snapshot.get(statPurgedObjects), 4);
    EXPECT_EQ(snapshot.get(statHeapAllocated), 0);
    EXPECT_EQ(snapshot.get(statMemory), static_cast<int64_t>(snapshot.workingSet));
    EXPECT_GE(snapshot.get(statPageFaults), 0);
    EXPECT_TRUE(snapshot.changed);
    EXPECT_GE(snapshot.elapsed, 0);
    EXPECT_GE(snapshot.userTime, 0);

    Stats quiet;
    Stats::snapshot(quiet, live);
    // With nothing added between snapshot and delta, the difference is zero.
    Stats::delta(quiet, live);
    EXPECT_EQ(quiet.get(statMsgIn), 0);
}

TEST(StatsTest, ReportLineFollowsTheSelectionBits) {
    Stats delta;
    delta.elapsed = 2000000;
    // Zeroing every counter first leaves only the chosen ones to report.
    for (int code = 0; code < statMax; ++code)
        delta.counters[code].store(0);
    delta.counters[statObjects].store(3);              // code 0, bit 0
    delta.counters[statHeapActive].store(2048);        // code 31, bit 31
    delta.counters[statHeapMapped].store(1536);        // code 32, bit 0
    delta.counters[statCommits].store(9);              // code 16, bit 16
    delta.counters[statBytesIn].store(3000000);        // code 26, bit 26
    delta.counters[sqlListenerProcTime].store(45678);  // code 48, bit 16
    delta.counters[refactorTXQueueCount].store(5);     // code 63, bit 31
    delta.counters[statRemoteCommitTime].store(2500);  // code 77, bit 13
    delta.counters[statMutationsArchivedB].store(1);   // code 129, bit 1
    delta.counters[statMutationsArchivedC].store(4);   // code 128, bit 0

    // Each selected bit picks every code with that value mod 32, in code order. Zero counters are
    // left out, so bit 0 lists three of its codes and bit 2 prints nothing. Memory counters go
    // through formatMemory, so 1536 prints as 1.50 KB.
    EXPECT_STREQ(Stats::reportLine(delta, 1).getString(),
                 "3 Objects, 1.50 KB heap mapped, 4 mutations archived c");
    // The 1000 divisor turns 45678 into 45.
    EXPECT_STREQ(Stats::reportLine(delta, 1u << 16).getString(),
                 "9 commits, 45 SQL Processing Time");
    // 3000000 bytes against an elapsed of 2000000 prints as 1.5 mb/s.
    EXPECT_STREQ(Stats::reportLine(delta, 1u << 26).getString(), "1.5 mb/s in");
    EXPECT_STREQ(Stats::reportLine(delta, 1u << 13).getString(),
                 "2 Time spent waiting for remote commit to finish");
    EXPECT_STREQ(Stats::reportLine(delta, 1u << 31).getString(),
                 "2.00 KB heap active, 5 refactor TX queue count");
    EXPECT_STREQ(Stats::reportLine(delta, 1u << 2).getString(), "");
}
