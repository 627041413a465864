// ProcessConnection: the process-wide last-commit table of each database.
#include "Remote/ProcessConnection.h"

#include "Encoding/EncodedOutputStream.h"
#include "Foundation/Error.h"
#include "Foundation/SQLError.h"
#include "Foundation/Sync.h"
#include "Foundation/Thread.h"

// The list of every table of the process, newest first; destroyed at exit.
struct ProcessConnectionList {
    SyncObject lock{SyncTrace::PlatformTableSlotsAvailable};  // guards head
    ProcessConnection* head = nullptr;                        // newest table

    // Runs at process exit through the function-local static and frees each table; pointers handed
    // out by attach are invalid after it.
    ~ProcessConnectionList() {
        while (head) {
            ProcessConnection* table = head;
            head = table->next;
            delete table;
        }
    }

    static ProcessConnectionList& instance() {
        static ProcessConnectionList list;
        return list;
    }
};

ProcessConnection::ProcessConnection(const Uuid& id, int32_t count)
    : databaseId(id),
      entryCount(count),
      entries(new std::unique_ptr<LastCommitInfo>[static_cast<size_t>(count)]) {}

ProcessConnection* ProcessConnection::attach(const Uuid& databaseId, int32_t entryCount) {
    // The slot of a node is its identifier modulo the size: a size the
    // engine reports as 0 or less would divide by zero.
    if (entryCount < 1)
        throw SQLEngine::SQLError(SqlCode::NotConnected, "invalid last-commit table size %d",
                                  entryCount);
    ProcessConnectionList& list = ProcessConnectionList::instance();
    Sync sync(&list.lock, SyncTrace::ProcessConnectionGet);
    sync.lock(Exclusive);
    // Tables are matched by database identifier only: a later attach with another entryCount gets
    // the existing table with its first size.
    for (ProcessConnection* table = list.head; table; table = table->next)
        if (table->databaseId == databaseId)
            return table;
    // Creating under the same exclusive lock as the search keeps two connections from making two
    // tables for one database.
    auto* table = new ProcessConnection(databaseId, entryCount);
    table->next = list.head;
    list.head = table;
    return table;
}

LastCommitInfo* ProcessConnection::getCommitInfo(int32_t nodeId) {
    // The unsigned modulo keeps any identifier in range. With 10 slots, node 13 maps to slot 3,
    // shared with node 3; node -1 becomes 4294967295, which maps to slot 5.
    uint32_t slot = static_cast<uint32_t>(nodeId) % static_cast<uint32_t>(entryCount);
    Sync sync(&lock, SyncTrace::ProcessConnectionGetCI);
    sync.lock(Shared);
    if (LastCommitInfo* entry = entries[slot].get())
        return entry;
    // The slot is checked again under the exclusive lock, so an entry already present is kept
    // rather than replaced and usedCount counts each slot once.
    sync.setLockType(Exclusive);
    if (!entries[slot]) {
        entries[slot] = std::make_unique<LastCommitInfo>();
        ++usedCount;
    }
    // The pointer stays valid after the lock is dropped, because entries are never removed before
    // the list is destroyed.
    return entries[slot].get();
}

void ProcessConnection::setLastCommit(int64_t txnId, int32_t nodeId, uint64_t commitSequence) {
    ASSERT(txnId > 0);
    ASSERT(nodeId != 0);
    ASSERT(commitSequence != 0);
    getCommitInfo(nodeId)->set(txnId, nodeId, commitSequence);
}

void ProcessConnection::encodeNodes(EncodedOutputStream& message) {
    Thread::getThread("ProcessConnection::encodeNodes");
    Sync sync(&lock, SyncTrace::ProcessConnectionEncode);
    sync.lock(Shared);
    // usedCount comes first so the reader knows how many triples follow; the shared lock keeps
    // entries from being created between the count and the loop.
    message.encodeInt(usedCount, 0);
    for (int32_t slot = 0; slot < entryCount; ++slot)
        if (LastCommitInfo* entry = entries[slot].get())
            entry->encode(message);
}
