#pragma once
// The process-wide table of last commits of one database, shared by every
// connection to it. Tables live until the process ends.

#include <cstdint>
#include <memory>

#include "Foundation/SyncObject.h"
#include "Foundation/Uuid.h"
#include "Remote/LastCommitInfo.h"

class EncodedOutputStream;

class ProcessConnection {
public:
    // The database's table, created with entryCount slots when the process
    // has none; an existing table keeps its size. A size below 1 is refused
    // with SqlCode::NotConnected.
    static ProcessConnection* attach(const Uuid& databaseId, int32_t entryCount);

    // The entry of the node's slot, created when the slot is empty.
    LastCommitInfo* getCommitInfo(int32_t nodeId);
    void setLastCommit(int64_t txnId, int32_t nodeId, uint64_t commitSequence);
    // usedCount, then nodeId, txnId, commitSequence of each entry in slot order.
    void encodeNodes(EncodedOutputStream& message);

    int32_t getEntryCount() const noexcept { return entryCount; }
    const Uuid& getDatabaseId() const noexcept { return databaseId; }

    ProcessConnection(const Uuid& databaseId, int32_t entryCount);
    ProcessConnection(const ProcessConnection&) = delete;
    ProcessConnection& operator=(const ProcessConnection&) = delete;

private:
    friend struct ProcessConnectionList;

    Uuid databaseId;                    // the database served
    int32_t entryCount;                 // slots, fixed at creation
    int32_t usedCount = 0;              // entries created so far
    ProcessConnection* next = nullptr;  // next table of the process list
    std::unique_ptr<std::unique_ptr<LastCommitInfo>[]>
        entries;                                             // entryCount slots, null until used
    SyncObject lock{static_cast<SyncTrace::TraceType>(21)};  // guards entries and usedCount
};
