// Kelvo_Connection: request exchanges, transaction requests, last commits,
// database metadata, and creating and freeing connections.
#include "CDriver/KelvoConnection.h"

#include <algorithm>
#include <memory>

#include "CDriver/CDriver.h"
#include "CDriver/KelvoRemI18n.h"
#include "CDriver/KelvoRemMessage.h"
#include "CDriver/KelvoResultSet.h"
#include "CDriver/KelvoStatement.h"
#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Foundation/ScopeGuard.h"
#include "Foundation/Sync.h"
#include "Foundation/Thread.h"
#include "Platform/CryptoSocket.h"
#include "Platform/TLSContext.h"
#include "Remote/ProcessConnection.h"
#include "Remote/Protocol.h"
#include "Remote/RemMessage.h"
#include "Types/SQLContext.h"

using CDriver::Blame;
using CDriverErrors::Id;

namespace {

// Per-handle state of a database-metadata handle. The connection is borrowed: it is never freed
// from here. The strings stay null until a reply has carried them.
struct MetaDataState {
    bool loaded = false;
    Kelvo_Connection* connection;
    char* productName = nullptr;     // owned, after loading
    char* productVersion = nullptr;  // owned, after loading
    int32_t values[3] = {0, 0, 0};   // keys 3, 4 and 5 of the reply; kept, not returned

    explicit MetaDataState(Kelvo_Connection* c) : connection(c) {}
    ~MetaDataState() {
        Kelvo_free(productName);
        Kelvo_free(productVersion);
    }
};

// Used with a null argument as an empty holder that `_Kelvo_Connection_request` fills with the
// reply. With a fresh request it keeps that message for the whole scope.
constexpr auto hold = _Kelvo_RemMessage_hold;
// Fill callback for requests that carry no arguments after their code.
auto nothing = [](Kelvo_RemMessage*) {};

// A status operation on an open handle: a null handle or one freed already
// is recorded, not dereferenced.
template <typename Body>
int32_t onConnection(Kelvo_Connection* self, const char* operation, Body&& body) {
    // A null handle and a handle whose state pointer was cleared by Kelvo_Connection_free both
    // give a null state here. Neither is dereferenced. Any other call runs `body` under
    // `guardStatus`, with the connection blamed.
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(self);
    if (!state) {
        CDriver::record(Id::NullHandle, Blame{self, nullptr}, operation);
        return CDriver::codeOf(Id::NullHandle);
    }
    return CDriver::guardStatus(Blame{self, nullptr}, [&] { return body(*state); });
}

// Records the failure and returns its code. The callers that must return a pointer or a boolean
// drop the code and give null or 0 instead.
int32_t notImplemented(Kelvo_Connection* self, const char* operation) {
    CDriver::record(Id::NotImplemented, Blame{self, nullptr}, operation);
    return CDriver::codeOf(Id::NotImplemented);
}

// A request without arguments whose reply carries nothing the caller needs.
int32_t simpleRequest(Kelvo_Connection* self, const char* operation, int32_t code) {
    // The request is sent with `releaseOnFailure` false, so the local holder owns the message on
    // every path. The reply is received into the same message and is dropped when the holder goes.
    return onConnection(self, operation, [&](Kelvo_ConnectionState&) {
        auto message = hold(_Kelvo_RemMessage_create(self, code));
        return _Kelvo_Connection_sendAndReceive(self, nullptr, message.get(), false);
    });
}

int32_t commit(Kelvo_Connection* self) {
    return onConnection(self, "commit", [&](Kelvo_ConnectionState&) {
        Kelvo_RemMessageHolder reply = hold(nullptr);
        // On status 0 the reply is read from the same message object that carried the request, now
        // held by `reply`. On a failure `sendAndReceive` has already released the request, and
        // `reply` stays empty.
        int32_t status = _Kelvo_Connection_request(
            self, nullptr, _Kelvo_RemMessage_create(self, Protocol::Commit), reply, nothing);
        if (status != 0)
            return status;
        Kelvo_RemMessage* message = reply.get();
        // The three values are read in the order the reply carries them: transaction id, node id,
        // then commit sequence.
        int64_t txnId = message->getLong(message);
        int32_t nodeId = message->getInt(message);
        int64_t commitSequence = message->getLong(message);
        // A reply with a zero id or sequence, for example txnId 0, is accepted but records
        // nothing, since `setLastCommit` returns 0 early.
        return _Kelvo_Connection_setLastCommit(self, txnId, nodeId, commitSequence);
    });
}

int32_t rollback(Kelvo_Connection* self) {
    return simpleRequest(self, "rollback", Protocol::Rollback);
}

int32_t ping(Kelvo_Connection* self) {
    return simpleRequest(self, "ping", Protocol::Ping);
}

// Gives null when the connection has no converter, which includes a null handle. The two trailing
// arguments of the converter call are always passed as null here.
char* fromDatabase(Kelvo_Connection* self, const char* text, int32_t length) {
    Kelvo_RemI18n* converter = _Kelvo_Connection_getConverter(self);
    if (!converter)
        return nullptr;
    return converter->fromDatabase(converter, text, length, nullptr, nullptr);
}

const char* getActiveEncoding(Kelvo_Connection* self) {
    Kelvo_RemI18n* converter = _Kelvo_Connection_getConverter(self);
    return converter ? converter->getConverterName(converter) : nullptr;
}

// Reads one integer reply of a request without arguments.
template <typename Store>
int32_t integerRequest(Kelvo_Connection* self, const char* operation, int32_t code, Store&& store) {
    return onConnection(self, operation, [&](Kelvo_ConnectionState&) {
        // Shares its request path with `commit`: fill nothing, then read from the reply only when
        // the status is 0.
        Kelvo_RemMessageHolder reply = hold(nullptr);
        int32_t status = _Kelvo_Connection_request(
            self, nullptr, _Kelvo_RemMessage_create(self, code), reply, nothing);
        if (status != 0)
            return status;
        // `store` runs only after a successful exchange, so a failed request leaves the caller's
        // output untouched.
        store(reply->getInt(reply.get()));
        return 0;
    });
}

int32_t getAutoCommit(Kelvo_Connection* self, kelvo_bool_t* autoCommit) {
    // The output pointer is checked only when there is a handle. With a null `self`,
    // `onConnection` returns NullHandle before the store can write through the null pointer.
    if (!autoCommit && self) {
        CDriver::record(Id::NullOutputPointer, Blame{self, nullptr}, "getAutoCommit");
        return CDriver::codeOf(Id::NullOutputPointer);
    }
    return integerRequest(self, "getAutoCommit", Protocol::GetAutoCommit,
                          [&](int32_t value) { *autoCommit = value != 0; });
}

int32_t getTransactionIsolation(Kelvo_Connection* self, int32_t* level) {
    if (!level && self) {
        CDriver::record(Id::NullIsolationPointer, Blame{self, nullptr});
        return CDriver::codeOf(Id::NullIsolationPointer);
    }
    // Zeroed first, so a failed request leaves the caller with 0 rather than an old value.
    if (level)
        *level = 0;
    return integerRequest(self, "getTransactionIsolation", Protocol::GetTransactionIsolation,
                          [&](int32_t value) { *level = value; });
}

int32_t setAutoCommit(Kelvo_Connection* self, kelvo_bool_t autoCommit) {
    return onConnection(self, "setAutoCommit", [&](Kelvo_ConnectionState&) {
        // Sent without reading a reply, so the status covers only the send and an engine-side
        // error is not reported here. The holder keeps ownership of the message.
        auto message = hold(_Kelvo_RemMessage_create(self, Protocol::SetAutoCommit));
        message->putInt(message.get(), autoCommit ? 1 : 0);
        return _Kelvo_Connection_sendAsync(self, message.get());
    });
}

int32_t setTransactionIsolation(Kelvo_Connection* self, int32_t level) {
    return onConnection(self, "setTransactionIsolation", [&](Kelvo_ConnectionState&) {
        auto message = hold(_Kelvo_RemMessage_create(self, Protocol::SetTransactionIsolation));
        message->putInt(message.get(), level);
        // Unlike setAutoCommit, this waits for the reply, so an error from the engine comes back
        // as the status.
        return _Kelvo_Connection_sendAndReceive(self, nullptr, message.get(), false);
    });
}

int32_t sendStringCommand(Kelvo_Connection* self, const char* command, const char* argument,
                          int64_t* result) {
    // Same null-pointer rule as getAutoCommit. `*result` is written only when the exchange returns
    // 0.
    if (!result && self) {
        CDriver::record(Id::NullOutputPointer, Blame{self, nullptr}, "sendStringCommand");
        return CDriver::codeOf(Id::NullOutputPointer);
    }
    return onConnection(self, "sendStringCommand", [&](Kelvo_ConnectionState&) {
        Kelvo_RemMessageHolder reply = hold(nullptr);
        int32_t status = _Kelvo_Connection_request(
            self, nullptr, _Kelvo_RemMessage_create(self, Protocol::StringCommand), reply,
            [&](Kelvo_RemMessage* request) {
                // The command comes first, then its argument, each as one string of the request.
                request->putString(request, command);
                request->putString(request, argument);
            });
        if (status != 0)
            return status;
        *result = reply->getLong(reply.get());
        return 0;
    });
}

int32_t getConnectionVersion(Kelvo_Connection* self) {
    return notImplemented(self, "_Kelvo_Connection_getConnectionVersion");
}

const char* getDefaultEncoding(Kelvo_Connection* self) {
    // The status from `notImplemented` is dropped. A caller sees only the null result, with the
    // failure left in the recorded error.
    notImplemented(self, "_Kelvo_Connection_getDefaultEncoding");
    return nullptr;
}

kelvo_bool_t isReadOnly(Kelvo_Connection* self) {
    notImplemented(self, "_Kelvo_Connection_isReadOnly");
    return 0;
}

int32_t setReadOnly(Kelvo_Connection* self, kelvo_bool_t) {
    return notImplemented(self, "_Kelvo_Connection_setReadOnly");
}

int32_t setConverter(Kelvo_Connection* self, Kelvo_RemI18n*) {
    return notImplemented(self, "_Kelvo_Connection_setConverter");
}

int32_t setDefaultConverter(Kelvo_Connection* self, Kelvo_RemI18n*) {
    return notImplemented(self, "_Kelvo_Connection_setDefaultConverter");
}

int32_t openDatabaseEngine(Kelvo_Connection* self) {
    // Always fails with NotInEnvironment and never touches the connection's state.
    CDriver::record(Id::NotInEnvironment, Blame{self, nullptr},
                    "_Kelvo_Connection_openDatabaseEngine");
    return CDriver::codeOf(Id::NotInEnvironment);
}

void* getEngineHandle(Kelvo_Connection* self) {
    CDriver::record(Id::NotInEnvironmentLower, Blame{self, nullptr},
                    "_Kelvo_Connection_getEngineHandle");
    return nullptr;
}

kelvo_bool_t isConnected(Kelvo_Connection* self) {
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(self);
    // Connected means a socket exists and reports Open. A socket that is closed but not yet
    // destroyed counts as not connected.
    return state && state->socket && state->socket->getState() == Socket::Open;
}

kelvo_bool_t isUtf8(Kelvo_Connection* self) {
    Kelvo_RemI18n* converter = _Kelvo_Connection_getConverter(self);
    return converter && converter->isUtf8(converter);
}

int32_t getProtocolVersion(Kelvo_Connection* self) {
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(self);
    // 0 for a null handle and for a connection that has not yet been opened.
    return state ? state->protocolVersion : 0;
}

const char* getConnectString(Kelvo_Connection* self) {
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(self);
    // Null when there is no handle and also before any open attempt has set the string.
    return state && !state->connectString.isNull() ? state->connectString.getString() : nullptr;
}

// ------------------------------------------------------------ metadata

MetaDataState* metaStateOf(Kelvo_DatabaseMetaData* self) {
    // A null handle maps to a null state, so every metadata entry gives null for it.
    return self ? static_cast<MetaDataState*>(self->state) : nullptr;
}

// Loads once; a failed load is tried again on the next call.
bool loadMetaData(MetaDataState* state) {
    // Once loaded, the cached strings are returned without another request.
    if (state->loaded)
        return true;
    Kelvo_Connection* connection = state->connection;
    // An exception in the exchange or while decoding gives false through `guardValue`. `loaded`
    // then stays false, so the next call sends the request again.
    return CDriver::guardValue(false, Blame{connection, nullptr}, [&] {
        Kelvo_RemMessageHolder reply = hold(nullptr);
        if (_Kelvo_Connection_request(
                connection, nullptr,
                _Kelvo_RemMessage_create(connection, Protocol::GetDatabaseMetaData), reply,
                nothing) != 0)
            return false;
        Kelvo_RemMessage* message = reply.get();
        // The reply is a run of key-tagged values ended by key 0. Each key decides how its value
        // is read, and an unknown key's value is skipped so that the keys after it still line up.
        for (int32_t key; (key = message->getInt(message)) != 0;) {
            if (key == 1 || key == 2) {
                // A repeated key, or a retry after a partial load, frees the earlier copy before
                // storing the new one, so each field owns at most one string.
                char*& field = key == 1 ? state->productName : state->productVersion;
                char* text = _Kelvo_RemMessage_getStringCopy(message);
                Kelvo_free(field);
                field = text;
            } else if (key >= 3 && key <= 5) {
                // Key 4, for example, lands in values[1].
                state->values[key - 3] = message->getInt(message);
            } else {
                _Kelvo_RemMessage_skip(message);
            }
        }
        // Set only after key 0 has been read, so a reply cut off by an exception never counts as
        // loaded.
        state->loaded = true;
        return true;
    });
}

const char* metaConnectString(Kelvo_DatabaseMetaData* self) {
    MetaDataState* state = metaStateOf(self);
    // Answered from the connection itself, without the metadata request.
    return state && state->connection ? getConnectString(state->connection) : nullptr;
}

const char* productName(Kelvo_DatabaseMetaData* self) {
    MetaDataState* state = metaStateOf(self);
    return state && loadMetaData(state) ? state->productName : nullptr;
}

const char* productVersion(Kelvo_DatabaseMetaData* self) {
    MetaDataState* state = metaStateOf(self);
    return state && loadMetaData(state) ? state->productVersion : nullptr;
}

// Constant, whatever the handle, even a null one.
int32_t majorVersion(Kelvo_DatabaseMetaData*) {
    return 2;
}

int32_t minorVersion(Kelvo_DatabaseMetaData*) {
    return 6;
}

// One handle per connection: handing out a new one on every call would leave
// the earlier ones for nobody to free.
Kelvo_DatabaseMetaData* getMetaData(Kelvo_Connection* self) {
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(self);
    if (!state)
        return nullptr;
    // The cached handle is returned on every later call and is freed only with the connection
    // state, through the `metaData` deleter.
    if (state->metaData)
        return state->metaData.get();
    return CDriver::guardValue<Kelvo_DatabaseMetaData*>(nullptr, Blame{self, nullptr}, [&] {
        // Until `release`, the block belongs to `OwnedBlock`. If creating the state throws,
        // `state->metaData` stays empty and the next call tries again.
        CDriver::OwnedBlock<Kelvo_DatabaseMetaData> handle(
            CDriver::allocateHandle<Kelvo_DatabaseMetaData>());
        *handle = Kelvo_DatabaseMetaData{CDriver::createState<MetaDataState>(self),
                                         metaConnectString,
                                         productName,
                                         productVersion,
                                         majorVersion,
                                         minorVersion};
        // Ownership moves into the connection state only once the function table is complete.
        state->metaData.reset(handle.release());
        return state->metaData.get();
    });
}

// ------------------------------------------------------------ closing

// The result sets, then the statements, then request 5 and the socket; the
// result is the request's status.
int32_t closeConnection(Kelvo_Connection* self, Kelvo_ConnectionState& state) {
    Thread::getThread("_Kelvo_Connection_close");
    std::vector<Kelvo_ResultSet*> resultSets;
    std::vector<Kelvo_Statement*> statements;
    {
        // Both lists are swapped out under the lock and walked after it is dropped. Edits made to
        // the connection's lists while each object is destroyed then cannot disturb the loop.
        Sync sync(&state.lock, SyncTrace::ConnectionClearResultSets);
        sync.lock(Exclusive);
        resultSets.swap(state.resultSets);
        statements.swap(state.statements);
    }
    for (Kelvo_ResultSet* resultSet : resultSets)
        _Kelvo_ResultSet_closeAndDestroy(resultSet);
    for (Kelvo_Statement* statement : statements)
        _Kelvo_Statement_closeAndDestroy(statement);
    // A connection that never opened has nothing to send, so closing it succeeds.
    if (!state.socket)
        return 0;
    // The close request's status becomes the result unless the socket steps below fail.
    int32_t result = CDriver::guardStatus(Blame{self, nullptr}, [&] {
        auto message = hold(_Kelvo_RemMessage_create(self, Protocol::CloseConnection));
        return _Kelvo_Connection_sendAndReceive(self, nullptr, message.get(), false);
    });
    // A failed close is tried once more, and its second failure is ignored. Either way the result
    // becomes the CloseSocket code, replacing the request's status: a request that returned 0
    // followed by a throwing close gives CloseSocket.
    try {
        state.socket->close();
    } catch (...) {
        try {
            state.socket->close();
        } catch (...) {
        }
        CDriver::record(Id::CloseSocket, Blame{self, nullptr});
        result = CDriver::codeOf(Id::CloseSocket);
    }
    try {
        // Released before destroy, so the socket pointer is null afterwards. The `unique_ptr`'s
        // closer never runs on an object that `destroy` has already handled, and the destructor's
        // `dropSocket` finds nothing left to do.
        state.socket.release()->destroy();
    } catch (...) {
        CDriver::record(Id::CloseSocket, Blame{self, nullptr});
        result = CDriver::codeOf(Id::CloseSocket);
    }
    return result;
}

}  // namespace

// ---------------------------------------------------------------- state

Kelvo_ConnectionState::Kelvo_ConnectionState()
    : tlsContext(TLSContext::createClientContext()), sqlContext(std::make_unique<SQLContext>()) {}

// Covers a state destroyed without `closeConnection`. After a close the socket is already null and
// `dropSocket` returns at once.
Kelvo_ConnectionState::~Kelvo_ConnectionState() {
    dropSocket();
}

void Kelvo_ConnectionState::dropSocket() noexcept {
    // Released first, so `socket` is null even if close or destroy throws. Both exceptions are
    // swallowed to keep the noexcept promise.
    CryptoSocket* closing = socket.release();
    if (!closing)
        return;
    try {
        closing->close();
    } catch (...) {
    }
    try {
        closing->destroy();
    } catch (...) {
    }
}

void _Kelvo_DatabaseMetaData_free(Kelvo_DatabaseMetaData* metaData) noexcept {
    if (!metaData)
        return;
    // The state is destroyed before the block that points to it. This function is the deleter of
    // `Kelvo_ConnectionState::metaData`.
    CDriver::destroyState(static_cast<MetaDataState*>(metaData->state));
    Kelvo_free(metaData);
}

Kelvo_ConnectionState* _Kelvo_Connection_state(Kelvo_Connection* connection) noexcept {
    return connection ? static_cast<Kelvo_ConnectionState*>(connection->state) : nullptr;
}

Kelvo_RemI18n* _Kelvo_Connection_getConverter(Kelvo_Connection* connection) noexcept {
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(connection);
    return state ? state->converter.get() : nullptr;
}

SQLContext* _Kelvo_Connection_getSQLContext(Kelvo_Connection* connection) noexcept {
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(connection);
    return state ? state->sqlContext.get() : nullptr;
}

// ---------------------------------------------------------------- exchanges

int32_t _Kelvo_Connection_sendAndReceive(Kelvo_Connection* connection, Kelvo_Statement* statement,
                                         Kelvo_RemMessage* message,
                                         bool releaseOnFailure) noexcept {
    Blame blame{connection, statement};
    // Releases the message only when the caller handed over ownership. On success it is never
    // released, because the caller reads the reply from it.
    auto failed = [&] {
        if (releaseOnFailure)
            _Kelvo_RemMessage_release(message);
    };
    try {
        Kelvo_ConnectionState* state = _Kelvo_Connection_state(connection);
        ASSERT(state != nullptr);
        Thread::getThread("_Kelvo_Connection_sendAndReceive");
        // The lock is held from send to receive, so another thread's exchange cannot interleave
        // its bytes or take this reply.
        Sync sync(&state->lock, SyncTrace::RemConnectionSendAndReceive);
        sync.lock(Exclusive);
        if (!state->socket) {
            failed();
            // `record` returns the status it stores, and that status is the result.
            return CDriver::record(Id::NotConnected, blame);
        }
        message->send(message, state->socket.get(), nullptr);
        message->receive(message, state->socket.get());
        // On status 0 the reply's contents are left unread for the caller.
        int32_t status = _Kelvo_RemMessage_remMessage(message).getStatus();
        if (status == 0)
            return 0;
        // A failed reply carries the message text and then the SQLSTATE. Both are copied before
        // the message can be released by `failed`.
        std::unique_ptr<char, decltype(&Kelvo_free)> text(_Kelvo_RemMessage_getStringCopy(message),
                                                          &Kelvo_free);
        std::unique_ptr<char, decltype(&Kelvo_free)> sqlState(
            _Kelvo_RemMessage_getStringCopy(message), &Kelvo_free);
        failed();
        CDriver::recordText(status, blame, sqlState.get(), text.get());
        return status;
    } catch (const PlatformException& exception) {
        // As the C++ exchange: a broken link or a reply that does not decode
        // is its SQL error, never a positive kind a caller could take for
        // success.
        failed();
        return CDriver::recordAsSqlError(exception, blame);
    } catch (...) {
        failed();
        return CDriver::recordCurrentException(blame);
    }
}

int32_t _Kelvo_Connection_sendAsync(Kelvo_Connection* connection,
                                    Kelvo_RemMessage* message) noexcept {
    Blame blame{connection, nullptr};
    try {
        Kelvo_ConnectionState* state = _Kelvo_Connection_state(connection);
        ASSERT(state != nullptr);
        Thread::getThread("_Kelvo_Connection_sendAsync");
        // Takes the same lock as `sendAndReceive`, so an asynchronous send never lands inside
        // another thread's exchange.
        Sync sync(&state->lock, SyncTrace::RemConnectionSendAsync);
        sync.lock(Exclusive);
        if (!state->socket)
            return CDriver::record(Id::NotConnectedAsync, blame);
        message->send(message, state->socket.get(), nullptr);
        return 0;
    } catch (const PlatformException& exception) {
        return CDriver::recordAsSqlError(exception, blame);
    } catch (...) {
        return CDriver::recordCurrentException(blame);
    }
}

int32_t _Kelvo_Connection_setLastCommit(Kelvo_Connection* connection, int64_t txnId, int32_t nodeId,
                                        int64_t commitSequence) {
    // A reply without a real commit has a zero or negative id, a zero node or a zero sequence. It
    // is ignored with status 0, so a commit never fails here.
    if (txnId <= 0 || nodeId == 0 || commitSequence == 0)
        return 0;
    Thread::getThread("_Kelvo_Connection_setLastCommit");
    ASSERT(txnId > 0);
    ASSERT(nodeId > 0);
    ASSERT(commitSequence > 0);
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(connection);
    // Before login there is no commit table, and the values are dropped. Otherwise the node's
    // entry keeps the newer of its current commit and this one.
    if (state && state->lastCommits)
        state->lastCommits->getCommitInfo(nodeId)->setIfNewer(
            txnId, nodeId, static_cast<uint64_t>(commitSequence));
    return 0;
}

int32_t _Kelvo_Connection_encodeCommitInfo(Kelvo_Connection* connection,
                                           Kelvo_RemMessage* message) {
    Thread::getThread("_Kelvo_Connection_encodeCommitInfo");
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(connection);
    // Without a table the request carries a lone 0 instead of the encoded nodes, so the field is
    // always present.
    if (state && state->lastCommits)
        state->lastCommits->encodeNodes(*message->getOutputStream(message));
    else
        message->putInt(message, 0);
    return 0;
}

// ---------------------------------------------------------------- tracking

namespace {

// The lists are shared by every thread with a statement on the connection:
// each edit holds the connection's lock (recursive, so also inside an open).
template <typename Edit>
void editLists(Kelvo_ConnectionState* state, SyncTrace::TraceType site, Edit&& edit) {
    Thread::getThread("_Kelvo_Connection_trackObjects");
    Sync sync(&state->lock, site);
    sync.lock(Exclusive);
    edit();
}

// A new result set joins the list; one that cannot is destroyed again.
Kelvo_ResultSet* track(Kelvo_ConnectionState* state, Kelvo_ResultSet* resultSet) {
    // Runs only if the push throws, so a result set that cannot be tracked is destroyed instead of
    // being left without an owner.
    OnUnwind destroy([resultSet] { _Kelvo_ResultSet_closeAndDestroy(resultSet); });
    editLists(state, SyncTrace::ConnectionAddResultSet,
              [&] { state->resultSets.push_back(resultSet); });
    return resultSet;
}

}  // namespace

Kelvo_ResultSet* _Kelvo_Connection_makeResultSet(Kelvo_Connection* connection,
                                                 Kelvo_RemMessage* reply) {
    // The handle number is read first. A negative one returns null and leaves the rest of the
    // reply unread.
    int32_t handle = reply->getInt(reply);
    if (handle < 0)
        return nullptr;
    return track(_Kelvo_Connection_state(connection),
                 _Kelvo_ResultSet_create(connection, handle, reply));
}

Kelvo_ResultSet* _Kelvo_Connection_emptyResultSet(Kelvo_Connection* connection) {
    // Handle number 0 and no reply.
    return track(_Kelvo_Connection_state(connection),
                 _Kelvo_ResultSet_create(connection, 0, nullptr));
}

void _Kelvo_Connection_forgetResultSet(Kelvo_Connection* connection,
                                       Kelvo_ResultSet* resultSet) noexcept {
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(connection);
    if (!state)
        return;
    CDriver::guardVoid(Blame{connection, nullptr}, [&] {
        // `std::erase` removes every copy of the pointer, and an untracked pointer is a no-op. The
        // guard keeps any exception inside this noexcept function.
        editLists(state, SyncTrace::ConnectionDeleteResultSet,
                  [&] { std::erase(state->resultSets, resultSet); });
    });
}

void _Kelvo_Connection_addStatement(Kelvo_Connection* connection, Kelvo_Statement* statement) {
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(connection);
    // A statement added twice keeps a single entry at its first position, which is the order
    // `closeConnection` destroys statements in.
    editLists(state, SyncTrace::ConnectionAddStatement, [&] {
        if (std::find(state->statements.begin(), state->statements.end(), statement) ==
            state->statements.end())
            state->statements.push_back(statement);
    });
}

void _Kelvo_Connection_forgetStatement(Kelvo_Connection* connection,
                                       Kelvo_Statement* statement) noexcept {
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(connection);
    if (!state)
        return;
    CDriver::guardVoid(Blame{connection, nullptr}, [&] {
        editLists(state, SyncTrace::ConnectionDeleteStatement,
                  [&] { std::erase(state->statements, statement); });
    });
}

// ---------------------------------------------------------------- exports

namespace {

Kelvo_Connection* createConnection(bool utf8Mode) {
    return CDriver::guardValue<Kelvo_Connection*>(nullptr, Blame{}, [&]() -> Kelvo_Connection* {
        CDriver::OwnedBlock<Kelvo_Connection> handle(CDriver::allocateHandle<Kelvo_Connection>());
        Kelvo_ConnectionState* state = CDriver::createState<Kelvo_ConnectionState>();
        state->converter.reset(_Kelvo_RemI18n_create(utf8Mode));
        // The block is still owned by `OwnedBlock`, so returning null here frees it along with the
        // destroyed state.
        if (!state->converter) {
            // The converter's failure is recorded; a connection without one
            // could not send a single text.
            CDriver::destroyState(state);
            return nullptr;
        }
        *handle = Kelvo_Connection{state,
                                   commit,
                                   fromDatabase,
                                   getActiveEncoding,
                                   getAutoCommit,
                                   getConnectionVersion,
                                   getDefaultEncoding,
                                   getMetaData,
                                   getTransactionIsolation,
                                   isConnected,
                                   isReadOnly,
                                   isUtf8,
                                   _Kelvo_Connection_openDatabase,
                                   ping,
                                   rollback,
                                   setAutoCommit,
                                   setReadOnly,
                                   setTransactionIsolation,
                                   setConverter,
                                   setDefaultConverter,
                                   getProtocolVersion,
                                   getConnectString,
                                   openDatabaseEngine,
                                   sendStringCommand,
                                   getEngineHandle};
        // The table is filled by position, so its order must follow the member order of
        // `Kelvo_Connection`. Only after it is complete does the caller receive the block.
        return handle.release();
    });
}

}  // namespace

extern "C" {

// Locale-mode converter; `Kelvo_Connection_createUtf8` differs only in asking for UTF-8 mode.
Kelvo_Connection* Kelvo_Connection_create(void) {
    return createConnection(false);
}

Kelvo_Connection* Kelvo_Connection_createUtf8(void) {
    return createConnection(true);
}

void Kelvo_Connection_free(Kelvo_Connection* connection) {
    if (!connection)
        return;
    // The status of `closeConnection` is dropped; any failure stays recorded. A handle whose state
    // is already null is just freed.
    if (Kelvo_ConnectionState* state = _Kelvo_Connection_state(connection)) {
        closeConnection(connection, *state);
        CDriver::destroyState(state);
        // Cleared before the block is freed, so `_Kelvo_Connection_state` gives null for this
        // handle from then on.
        connection->state = nullptr;
    }
    Kelvo_free(connection);
}

}  // extern "C"
