#pragma once
// The last commit the process has learned of from one engine node.

#include <cstdint>

#include "Foundation/SyncObject.h"

class EncodedOutputStream;

class LastCommitInfo {
public:
    LastCommitInfo() = default;
    LastCommitInfo(const LastCommitInfo&) = delete;
    LastCommitInfo& operator=(const LastCommitInfo&) = delete;

    // Records the commit when its sequence is newer or its node differs.
    void set(int64_t txnId, int32_t nodeId, uint64_t commitSequence);
    // Records the commit only when its sequence is newer (the C library's rule).
    void setIfNewer(int64_t txnId, int32_t nodeId, uint64_t commitSequence);
    // Writes nodeId, txnId and commitSequence as one consistent triple.
    void encode(EncodedOutputStream& message);
    void read(int64_t& txnId, int32_t& nodeId, uint64_t& commitSequence);

private:
    int64_t txnId = 0;                                        // transaction of the recorded commit
    uint64_t commitSequence = 0;                              // its commit sequence
    int32_t nodeId = 0;                                       // the node that made it
    SyncObject lock{SyncTrace::PlatformTableSlotsAvailable};  // guards the three values
};
