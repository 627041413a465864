// LastCommitInfo: the last commit learned from one engine node.
#include "Remote/LastCommitInfo.h"

#include "Encoding/EncodedOutputStream.h"
#include "Foundation/Sync.h"

void LastCommitInfo::set(int64_t newTxnId, int32_t newNodeId, uint64_t newCommitSequence) {
    Sync sync(&lock, SyncTrace::LastCommitInfoSet);
    sync.lock(Exclusive);
    // A different node replaces the entry even with a lower sequence, because ProcessConnection
    // gives one entry to every node whose identifier falls in the same slot.
    if (newCommitSequence > commitSequence || newNodeId != nodeId) {
        txnId = newTxnId;
        nodeId = newNodeId;
        commitSequence = newCommitSequence;
    }
}

void LastCommitInfo::setIfNewer(int64_t newTxnId, int32_t newNodeId, uint64_t newCommitSequence) {
    Sync sync(&lock, SyncTrace::LastCommitInfoSet);
    sync.lock(Exclusive);
    if (newCommitSequence > commitSequence) {
        txnId = newTxnId;
        nodeId = newNodeId;
        commitSequence = newCommitSequence;
    }
}

void LastCommitInfo::encode(EncodedOutputStream& message) {
    Sync sync(&lock, SyncTrace::LastCommitInfoEncode);
    // A shared lock is enough for reading, and holding it across all three writes keeps a
    // concurrent set from mixing two commits in one message.
    sync.lock(Shared);
    message.encodeInt(nodeId, 0);
    message.encodeInt(txnId, 0);
    message.encodeInt(static_cast<int64_t>(commitSequence), 0);
}

// Gives the same consistent triple as encode, returned through the references.
void LastCommitInfo::read(int64_t& outTxnId, int32_t& outNodeId, uint64_t& outCommitSequence) {
    Sync sync(&lock, SyncTrace::LastCommitInfoEncode);
    sync.lock(Shared);
    outTxnId = txnId;
    outNodeId = nodeId;
    outCommitSequence = commitSequence;
}
