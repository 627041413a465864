/*
 * Sends statement operations to a server through the owning RemConnection and reads each reply in
 * place. Every request builds a RemMessage with a protocol code, adds the connection's commit info
 * when the protocol version is 17 or higher, then the statement handle and arguments, and calls
 * sendAndReceive; reply fields are then read back in a fixed order. Replies that may become result
 * sets are HeapReply objects handed to createResultSet. The update count, and the generated-keys
 * result set kept on the connection, carry state from an execute call to later getUpdateCount or
 * getGeneratedKeys calls. The statement is reference counted, and its last release closes it
 * before deleting it.
 */
#include "RemStatement.h"

#include "Foundation/Error.h"
#include "Foundation/SQLError.h"
#include "Foundation/Sync.h"
#include "Foundation/Thread.h"
#include "Protocol.h"
#include "RemConnection.h"
#include "RemMessage.h"
#include "RemResultSet.h"

using SQLEngine::SQLError;

// The base interface's destructor gets its out-of-line definition here.
Kelvo::Statement::~Statement() = default;

namespace {

// Replies that may carry a result set live on the heap: the result set keeps
// reading its rows from them. The requester's reference goes with the scope.
struct HeapReply {
    explicit HeapReply(RemConnection* connection, int code) : message(new RemMessage(connection, code)) {}
    // Runs on every exit, including a throw from sendAndReceive, so a failed request still gives
    // its message reference back.
    ~HeapReply() { message->release(); }
    // A copy would release the same single reference twice.
    HeapReply(const HeapReply&) = delete;
    HeapReply& operator=(const HeapReply&) = delete;
    RemMessage* message;
};

}  // namespace

// The handle identifies this statement to the server and is encoded into every request; the
// constructor takes no reference on the connection.
RemStatement::RemStatement(RemConnection* owner, int32_t statementHandle)
    : connection(owner), handle(statementHandle)
{
}

// By deletion time close has cleared connection, or the connection no longer lists this statement;
// otherwise the connection would keep a pointer to freed memory.
RemStatement::~RemStatement()
{
    ASSERT(!connection || !connection->hasStatement(this));
}

// Always throws, with code -2 and the method's name, so none of the stubs below returns.
void RemStatement::notImplemented(const char* name)
{
    throw SQLError(-2, "Statement::%s is not implemented", name);
}

// Every request goes through this check; after close, connection is null and calls fail with code
// -17 instead of dereferencing it.
RemConnection* RemStatement::requireConnection() const
{
    if (!connection)
        throw SQLError(-17, "statement is closed");
    return connection;
}

void RemStatement::addRef()
{
    ++referenceCount;
}

// Answers the remaining count, never below 0. The destroying flag is set before close because
// removeStatement may release this statement again: starting at 1, this call drops it to 0, close
// runs, a nested release drops it to -1 and returns 0 at the first test, and only the outer call
// deletes.
int RemStatement::release()
{
    if (--referenceCount > 0 || destroying)
        return referenceCount > 0 ? referenceCount : 0;
    // The connection's release during this close must not destroy a second time.
    destroying = true;
    close();
    delete this;
    return 0;
}

void RemStatement::readUpdateCount(RemMessage& reply)
{
    int32_t count = reply.getInt();
    // Counts below -1 become 0 while -1 stays: -5 gives 0, -1 gives -1, 3 gives 3.
    updateCount = count < -1 ? 0 : count;
}

void RemStatement::readLastCommit(RemMessage& reply)
{
    // Reply fields are read in sequence, so these three must follow the update count in the order
    // the server writes them: transaction id, node id, commit sequence.
    int64_t txnId = reply.getLong();
    int32_t nodeId = reply.getInt();
    int64_t commitSequence = reply.getLong();
    connection->setLastCommit(txnId, nodeId, commitSequence);
}

Kelvo::ResultSet* RemStatement::executeQuery(const char* sql)
{
    RemConnection* owner = requireConnection();
    // Request order is commit info, handle, then SQL; the whole reply is left for createResultSet
    // to read.
    HeapReply reply(owner, Protocol::ExecuteQuery);
    if (owner->getProtocolVersion() >= 17)
        owner->encodeCommitInfo(*reply.message);
    reply.message->encodeInt(handle, 0);
    reply.message->putString(sql);
    owner->sendAndReceive(*reply.message);
    return owner->createResultSet(reply.message, handle, true);
}

bool RemStatement::execute(const char* sql)
{
    RemConnection* owner = requireConnection();
    // A stack message is enough here: only three fields come back, in the order result flag,
    // update count, commit info.
    RemMessage message(owner, Protocol::Execute);
    if (owner->getProtocolVersion() >= 17)
        owner->encodeCommitInfo(message);
    message.encodeInt(handle, 0);
    message.putString(sql);
    owner->sendAndReceive(message);
    int32_t hasResultSet = message.getInt();
    readUpdateCount(message);
    readLastCommit(message);
    // A nonzero flag means a result set is waiting; getResultSet fetches it with a separate
    // request.
    return hasResultSet != 0;
}

int RemStatement::executeUpdate(const char* sql)
{
    RemConnection* owner = requireConnection();
    RemMessage message(owner, Protocol::ExecuteUpdate);
    if (owner->getProtocolVersion() >= 17)
        owner->encodeCommitInfo(message);
    message.encodeInt(handle, 0);
    message.putString(sql);
    owner->sendAndReceive(message);
    readUpdateCount(message);
    readLastCommit(message);
    // Answers what readUpdateCount stored, so a server count of -1 comes back as -1.
    return updateCount;
}

// Shared by the six generated-key overloads; code picks the request, and readsHasResultSet is true
// for the execute forms, whose reply starts with a result flag, and false for the update forms.
bool RemStatement::executeWithKeys(int code, bool readsHasResultSet, const char* sql, KeyForm form, int flag,
                                   const char* const* names, const int* indexes, int count)
{
    // The flag form accepts only 1 or 2; with 1 the reply carries a keys result set, with 2 it
    // does not.
    if (form == KeyForm::Flag && flag != 1 && flag != 2)
        throw SQLError(-5, "Unsupported auto generated key value: %d", flag);
    // Name and index forms need a count of zero or more and an array when the count is positive;
    // count 0 with a null array passes and sends just the count.
    if (form != KeyForm::Flag && (count < 0 || (count > 0 && !(form == KeyForm::Names ? names != nullptr
                                                                                   : indexes != nullptr))))
        throw SQLError(-5, "invalid generated key column count %d", count);
    RemConnection* owner = requireConnection();
    HeapReply reply(owner, code);
    RemMessage& message = *reply.message;
    if (owner->getProtocolVersion() >= 17)
        owner->encodeCommitInfo(message);
    // The key specification goes before the handle and SQL: either the flag alone, or the count
    // followed by each name or index.
    if (form == KeyForm::Flag) {
        message.encodeInt(flag, 0);
    } else {
        message.encodeInt(count, 0);
        for (int i = 0; i < count; ++i) {
            if (form == KeyForm::Names)
                message.putString(names[i]);
            else
                message.encodeInt(indexes[i], 0);
        }
    }
    message.encodeInt(handle, 0);
    message.putString(sql);
    owner->sendAndReceive(message);
    // The update forms get no flag in the reply, so they return false and their callers answer
    // updateCount instead.
    int32_t hasResultSet = readsHasResultSet ? message.getInt() : 0;
    readUpdateCount(message);
    readLastCommit(message);
    RemResultSet* keys = nullptr;
    // Keys are read for any name or index form and for flag 1; with flag 2 keys stays null.
    if (form != KeyForm::Flag || flag == 1)
        keys = owner->createResultSet(reply.message, handle, true);
    // Stored on the connection even when null, so getGeneratedKeys then answers an empty result
    // set.
    owner->setCurrentResultSet(this, keys);
    return hasResultSet != 0;
}

bool RemStatement::execute(const char* sql, int autoGeneratedKeys)
{
    return executeWithKeys(Protocol::ExecuteKeysFlag, true, sql, KeyForm::Flag, autoGeneratedKeys, nullptr,
                           nullptr, 0);
}

bool RemStatement::execute(const char* sql, const char* const* columnNames, int count)
{
    return executeWithKeys(Protocol::ExecuteKeyNames, true, sql, KeyForm::Names, 0, columnNames, nullptr, count);
}

bool RemStatement::execute(const char* sql, const int* columnIndexes, int count)
{
    return executeWithKeys(Protocol::ExecuteKeyColumns, true, sql, KeyForm::Indexes, 0, nullptr, columnIndexes,
                           count);
}

// The boolean from executeWithKeys is always false here; the answer is the count it stored through
// readUpdateCount.
int RemStatement::executeUpdate(const char* sql, int autoGeneratedKeys)
{
    executeWithKeys(Protocol::ExecuteUpdateKeysFlag, false, sql, KeyForm::Flag, autoGeneratedKeys, nullptr,
                    nullptr, 0);
    return updateCount;
}

int RemStatement::executeUpdate(const char* sql, const char* const* columnNames, int count)
{
    executeWithKeys(Protocol::ExecuteUpdateKeyNames, false, sql, KeyForm::Names, 0, columnNames, nullptr, count);
    return updateCount;
}

int RemStatement::executeUpdate(const char* sql, const int* columnIndexes, int count)
{
    executeWithKeys(Protocol::ExecuteUpdateKeyColumns, false, sql, KeyForm::Indexes, 0, nullptr, columnIndexes,
                    count);
    return updateCount;
}

// Each call makes a new request and returns a new result set built from its reply.
Kelvo::ResultSet* RemStatement::getResultSet()
{
    RemConnection* owner = requireConnection();
    HeapReply reply(owner, Protocol::GetResultSet);
    reply.message->encodeInt(handle, 0);
    owner->sendAndReceive(*reply.message);
    return owner->createResultSet(reply.message, handle, true);
}

// Answers the count once and resets it: after an update of 3 rows the first call gives 3 and the
// next gives -1.
int RemStatement::getUpdateCount()
{
    int32_t count = updateCount;
    updateCount = -1;
    return count;
}

// The argument is ignored; a nonzero reply from the server means another result follows.
bool RemStatement::getMoreResults(int)
{
    RemConnection* owner = requireConnection();
    RemMessage message(owner, Protocol::GetMoreResults);
    message.encodeInt(handle, 0);
    owner->sendAndReceive(message);
    return message.getInt() != 0;
}

// Answers the keys stored by the last generated-key execute, or an empty result set when none were
// stored.
Kelvo::ResultSet* RemStatement::getGeneratedKeys()
{
    RemConnection* owner = requireConnection();
    RemResultSet* keys = owner->getCurrentResultSet(this);
    if (keys)
        return keys;
    return owner->createEmptyResultSet(handle);
}

void RemStatement::setCursorName(const char* name)
{
    RemConnection* owner = requireConnection();
    RemMessage message(owner, Protocol::SetCursorName);
    message.encodeInt(handle, 0);
    message.putString(name);
    owner->sendAndReceive(message);
}

const char* RemStatement::analyze(int mode)
{
    RemConnection* owner = requireConnection();
    RemMessage message(owner, Protocol::Analyze);
    message.encodeInt(handle, 0);
    message.encodeInt(mode, 0);
    owner->sendAndReceive(message);
    // Kept in a member so the returned pointer stays valid until the next analyze call or the
    // statement's deletion.
    analysisText = message.getString();
    return analysisText.getString();
}

int RemStatement::getQueryTimeout()
{
    // The timeout is held in microseconds and truncated to whole seconds: 2,500,000 gives 2.
    return static_cast<int>(queryTimeout / 1000000);
}

void RemStatement::setQueryTimeout(int seconds)
{
    // Widened before multiplying so that, for example, 3000 seconds becomes 3,000,000,000
    // microseconds without overflowing 32 bits.
    setQueryTimeoutMicros(static_cast<int64_t>(seconds) * 1000000);
}

void RemStatement::setQueryTimeoutMicros(int64_t microseconds)
{
    // No request when the value is unchanged or when old and new are both zero or negative: going
    // from -1 to 0 sends nothing.
    if (microseconds == queryTimeout || (microseconds <= 0 && queryTimeout <= 0))
        return;
    RemConnection* owner = requireConnection();
    // Servers below protocol 12 make this throw through notImplemented.
    if (owner->getProtocolVersion() < 12)
        notImplemented("setQueryTimeout");
    RemMessage message(owner, Protocol::SetQueryTimeout);
    message.encodeInt(handle, 0);
    message.encodeInt(microseconds, 0);
    owner->sendAndReceive(message);
    // Stored only after the server has answered, so a failed request leaves the old value.
    queryTimeout = microseconds;
}

int64_t RemStatement::getQueryTimeoutMicros()
{
    return queryTimeout;
}

int64_t RemStatement::getLastExecutionTime()
{
    RemConnection* owner = requireConnection();
    RemMessage message(owner, Protocol::GetLastExecutionTime);
    message.encodeInt(handle, 0);
    owner->sendAndReceive(message);
    return message.getLong();
}

void RemStatement::close()
{
    Thread::getThread("RemStatement::close");
    RemConnection* owner = nullptr;
    {
        // Swapping the pointer out under the exclusive lock lets exactly one of several concurrent
        // closes see the connection; the others find null and return.
        Sync sync(&lock, SyncTrace::RemStatementClose);
        sync.lock(Exclusive);
        owner = connection;
        connection = nullptr;
    }
    if (!owner)
        return;
    // The close request is sent without waiting for a reply, and only while the connection is up.
    if (owner->isConnected()) {
        try {
            RemMessage message(owner, Protocol::CloseStatement);
            message.encodeInt(handle, 0);
            owner->sendAsync(message);
        } catch (const SQLError&) {
            // Closing never fails because of the network.
        }
    }
    // May release the last reference and delete this statement.
    owner->removeStatement(this);
}

Kelvo::Connection* RemStatement::getConnection()
{
    // Null once close has run.
    return connection;
}

bool RemStatement::isRemote()
{
    return true;
}

// No batching, so the count is always 0.
int RemStatement::getBatchCount()
{
    return 0;
}

// The setting is accepted and ignored.
void RemStatement::setEscapeProcessing(bool) {}

// Each of these throws code -2 with its own name; note that the parameterless getMoreResults
// throws while getMoreResults(int) sends a request.
int RemStatement::getMaxFieldSize() { notImplemented("getMaxFieldSize"); }
void RemStatement::setMaxFieldSize(int) { notImplemented("setMaxFieldSize"); }
int RemStatement::getMaxRows() { notImplemented("getMaxRows"); }
void RemStatement::setMaxRows(int) { notImplemented("setMaxRows"); }
void RemStatement::cancel() { notImplemented("cancel"); }
void* RemStatement::getWarnings() { notImplemented("getWarnings"); }
void RemStatement::clearWarnings() { notImplemented("clearWarnings"); }
bool RemStatement::getMoreResults() { notImplemented("getMoreResults"); }
void RemStatement::setFetchDirection(int) { notImplemented("setFetchDirection"); }
int RemStatement::getFetchDirection() { notImplemented("getFetchDirection"); }
void RemStatement::setFetchSize(int) { notImplemented("setFetchSize"); }
int RemStatement::getFetchSize() { notImplemented("getFetchSize"); }
int RemStatement::getResultSetConcurrency() { notImplemented("getResultSetConcurrency"); }
int RemStatement::getResultSetType() { notImplemented("getResultSetType"); }
void RemStatement::addBatch(const char*) { notImplemented("addBatch"); }
void RemStatement::clearBatch() { notImplemented("clearBatch"); }
int* RemStatement::executeBatch() { notImplemented("executeBatch"); }
int RemStatement::getResultSetHoldability() { notImplemented("getResultSetHoldability"); }
bool RemStatement::isClosed() { notImplemented("isClosed"); }
void RemStatement::setPoolable(bool) { notImplemented("setPoolable"); }
bool RemStatement::isPoolable() { notImplemented("isPoolable"); }
void RemStatement::closeOnCompletion() { notImplemented("closeOnCompletion"); }
bool RemStatement::isCloseOnCompletion() { notImplemented("isCloseOnCompletion"); }
Kelvo::ResultSet* RemStatement::search(const char*) { notImplemented("search"); }
