#pragma once
// Stats: a fixed table of named 64-bit process counters, indexed by a
// statistics code, bumped without locks; snapshots turn into differences
// over an interval (with wall and CPU time, working set and page faults)
// that can be logged as one line. Time counters hold microseconds.

#include <atomic>
#include <cstdint>

#include "Foundation/StringClass.h"

enum StatsCode : int32_t {
    statObjects = 0,
    statPurgedObjects = 1,
    statObjectsCreated = 2,
    statObjectsSaved = 3,
    statObjectsImported = 4,
    statObjectsExported = 5,
    statObjectsLoaded = 6,
    statObjectsPurged = 7,
    statObjectsReloaded = 8,
    statObjectsDropped = 9,
    statObjectsDroppedPurged = 10,
    statObjectsDeleted = 11,
    statObjectsUnpopulated = 12,
    statObjectsUnopen = 13,
    statObjectsRequested = 14,
    statObjectsBounced = 15,
    statCommits = 16,
    statRollbacks = 17,
    statInserts = 18,
    statUpdates = 19,
    statDeletes = 20,
    statMsgIn = 21,
    statReplicMsgIn = 22,
    statMsgOut = 23,
    statNetIn = 24,
    statNetOut = 25,
    statBytesIn = 26,
    statBytesOut = 27,
    statBytesBuf = 28,
    statDiskOut = 29,
    statHeapAllocated = 30,
    statHeapActive = 31,
    statHeapMapped = 32,
    statHeapResident = 33,
    statMemory = 34,
    statPageFaults = 35,
    statArchiveQueueLength = 36,
    statJournalQueueLength = 37,
    statClientIn = 38,
    statClientOut = 39,
    statAdminIn = 40,
    statAdminOut = 41,
    statServerIn = 42,
    statJnrl = 43,
    statJnrlBytes = 44,
    statServerOut = 45,
    statLogMsgs = 46,
    statSqlMsgs = 47,
    sqlListenerProcTime = 48,
    sqlListenerThrottleTime = 49,
    sqlListenerIdleTime = 50,
    sqlListenerStallTime = 51,
    nodePingTime = 52,
    nodeApplyPingTime = 53,
    nodePostMethodTime = 54,
    platformObjectCheckOpenTime = 55,
    platformObjectCheckPopulatedTime = 56,
    platformObjectCheckCompleteTime = 57,
    platformObjectCheckAcknowledgedTime = 58,
    platformObjectCheckChairmanAcknowledgedTime = 59,
    coordinatedBroadcastWaitTime = 60,
    tableIndexBuildManagerWaitTime = 61,
    transactionBlockedTime = 62,
    refactorTXQueueCount = 63,
    refactorTXQueueTime = 64,
    socketBufferWriteTime = 65,
    messageSequencerSortTime = 66,
    messageSequencerMergeTime = 67,
    broadcastTime = 68,
    objectOpenMisses = 69,
    nonChairSplitTime = 70,
    numSplits = 71,
    statArchiveBufferedBytes = 72,
    statSnapshotAlbumsClosed = 73,
    statSnapshotAlbumTime = 74,
    statSnapshotAlbumSize = 75,
    statSnapshotAlbumGCClosed = 76,
    statRemoteCommitTime = 77,
    statIdleThreadsTime = 78,
    statActiveThreadTime = 79,
    statThreadPoolBacklog = 80,
    statAtomProcessingThreadBacklog = 81,
    statHttpStorageThreadBacklog = 82,
    statArchiveReadTime = 83,
    statArchiveWriteTime = 84,
    statArchiveFsyncTime = 85,
    statArchiveDirectoryTime = 86,
    statJournalReadTime = 87,
    statJournalWriteTime = 88,
    statJournalFsyncTime = 89,
    statJournalDirectoryTime = 90,
    statBackupReadTime = 91,
    statBackupWriteTime = 92,
    statBackupFsyncTime = 93,
    statBackupDirectoryTime = 94,
    statSpillFileReadTime = 95,
    statSpillFileWriteTime = 96,
    statSpillFileDirectoryTime = 97,
    statMiscellaneousReadTime = 98,
    statMiscellaneousWriteTime = 99,
    statMiscellaneousDirectoryTime = 100,
    statLoadObjectTime = 101,
    statArchiveSyncThrottle = 102,
    statMemoryThrottle = 103,
    statPruneAtomsThrottle = 104,
    statArchiveBandwidthThrottle = 105,
    statJournalBandwidthThrottle = 106,
    statCreatePlatformRecords = 107,
    statPendingEventsCommit = 108,
    statWriteThrottle = 109,
    statLocalCommitOrderTime = 110,
    checkCompleteOptimized = 111,
    checkCompleteFull = 112,
    chairmanMigrations = 113,
    statCycleTime = 114,
    statRecordsGCTime = 115,
    statPendingMessages = 116,
    statArchiveReadQueueLow = 117,
    statArchiveReadQueueMedium = 118,
    statArchiveReadQueueHigh = 119,
    statMutationsArchivedMC = 120,
    statMutationsArchivedTM = 121,
    statMutationsArchivedT = 122,
    statMutationsArchivedR = 123,
    statMutationsArchivedD = 124,
    statMutationsArchivedI = 125,
    statMutationsArchivedDB = 126,
    statMutationsArchivedS = 127,
    statMutationsArchivedC = 128,
    statMutationsArchivedB = 129,
    statMutationsArchivedID = 130,
    statMax = 131,
};

struct Stats {
    struct CodeInfo {
        const char* name;   // the code's name
        const char* label;  // printed after its value in a report
        int64_t divisor;    // the value is divided by it before printing
    };
    static const CodeInfo codeTable[statMax + 1];

    explicit Stats(int64_t owner = 0);
    Stats(const Stats&) = delete;
    Stats& operator=(const Stats&) = delete;

    void increment(int32_t code) noexcept {
        if (enabled)
            counters[code].fetch_add(1, std::memory_order_relaxed);
    }
    void decrement(int32_t code) noexcept {
        if (enabled)
            counters[code].fetch_sub(1, std::memory_order_relaxed);
    }
    // Adds whether enabled or not.
    void add(int32_t code, int64_t amount) noexcept {
        counters[code].fetch_add(amount, std::memory_order_relaxed);
    }
    int64_t get(int32_t code) const noexcept {
        return counters[code].load(std::memory_order_relaxed);
    }

    static const char* getName(int32_t code) noexcept;
    // Makes snapshot the starting point of a later delta.
    static void snapshot(Stats& snapshot, const Stats& live);
    // Turns snapshot into the differences since it was taken.
    static void delta(Stats& snapshot, const Stats& live);
    // Logs the non-zero differences of the selected codes as one line.
    static void report(const Stats& delta, uint32_t selection);
    // The report line without logging it; empty when nothing is selected.
    static String reportLine(const Stats& delta, uint32_t selection);

    uint64_t updateProcessMemory();
    static int64_t getProcessTimes(int64_t* kernel);
    static int32_t getProcessorCount() noexcept;
    static int64_t getMicroseconds() noexcept;
    int64_t liveObjects() const noexcept;
    int64_t livePurgedObjects() const noexcept;
    static String formatMemory(uint64_t bytes);
    static void logTiming(int64_t start, int64_t end, const char* format, ...);
    static double printTiming(int64_t start, int64_t end, const char* format, ...);

    std::atomic<int64_t> counters[statMax];  // indexed by code
    int64_t elapsed = 0;                     // microseconds between snapshot and delta
    int64_t userTime = 0;                    // process user CPU over that span, microseconds
    int64_t kernelTime = 0;                  // process kernel CPU over that span, microseconds
    int64_t owner;                           // opaque value of the creator
    int64_t startTime = 0;                   // wall clock at the snapshot, microseconds
    int64_t startUserTime = 0;               // process CPU at the snapshot, microseconds
    int64_t startKernelTime = 0;
    uint64_t workingSet = 0;  // resident bytes, last read
    int32_t processorCount;   // processor cores
    uint32_t pageFaults = 0;  // page faults, last read
    bool enabled = true;      // increment and decrement act only when set
    bool changed = false;     // the last delta found a difference
};
