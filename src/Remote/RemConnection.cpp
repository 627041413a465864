// RemConnection: the library's connection to one database.
#include "Remote/RemConnection.h"

#include "Foundation/Exception.h"
#include "Foundation/RefPtr.h"
#include "Foundation/SQLError.h"
#include "Foundation/Sync.h"
#include "Foundation/Thread.h"
#include "Platform/CryptoSocket.h"
#include "Platform/TLSContext.h"
#include "Remote/ProcessConnection.h"
#include "Remote/Protocol.h"
#include "Remote/PublicBoundary.h"
#include "Remote/RemDatabaseMetaData.h"
#include "Remote/RemI18n.h"
#include "Remote/RemMessage.h"

using SQLEngine::SQLError;

Kelvo::Connection::~Connection() = default;

// utf8Mode is kept beside the converter so clone can build a copy that converts alike; no socket
// exists until openDatabase.
RemConnection::RemConnection(bool utf8)
    : tlsContext(TLSContext::createClientContext()), utf8Mode(utf8) {
    converter = std::make_unique<RemI18n>(utf8);
}

RemConnection::~RemConnection() {
    // The metadata object goes first, then any socket still open is closed and destroyed.
    metaData.reset();
    dropSocket();
}

void RemConnection::dropSocket() {
    // socket is cleared after destroy, so a second call finds nothing to drop.
    if (socket) {
        socket->close();
        socket->destroy();
        socket = nullptr;
    }
}

int RemConnection::addRef() {
    // A relaxed increment suffices because the caller already holds a reference; the new count is
    // returned.
    return referenceCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int RemConnection::release() {
    // acq_rel makes every holder's earlier writes visible to the thread that deletes at zero; the
    // count comes from the atomic's result, not a second read, because this may already be
    // deleted.
    int count = referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

// The engine's answer to CloseConnection is optional: any failure is swallowed and the socket
// dropped anyway. The lock's scope ends before release, so a release that deletes the connection
// does not run while sync still refers to its lock.
void RemConnection::close() {
    Thread::getThread("RemConnection::close");
    {
        Sync sync(&lock, SyncTrace::RemConnectionSendAndReceive);
        sync.lock(Exclusive);
        if (socket) {
            try {
                RemMessage message(this, Protocol::CloseConnection);
                sendAndReceive(message);
            } catch (...) {
                // The engine may be gone already; the socket closes either way.
            }
            dropSocket();
        }
    }
    // Objects that still hold the connection keep it in memory; their
    // requests now fail with "remote connection is not connected".
    release();
}

void RemConnection::sendAndReceive(RemMessage& message, bool deleteOnError) {
    Thread::getThread("RemConnection::sendAndReceive");
    // The exclusive lock spans both the send and the receive, so each reply pairs with its own
    // request when threads share the connection.
    Sync sync(&lock, SyncTrace::RemConnectionSendAndReceive);
    sync.lock(Exclusive);
    if (!socket)
        throw SQLError(SqlCode::NotConnected, "remote connection is not connected");
    int32_t status = 0;
    String text;
    try {
        message.send(socket);
        message.receive(socket);
        status = message.getStatus();
        // Status 0 leaves the message positioned on the reply body for the caller to read.
        if (status == 0)
            return;
        // On failure the reply holds the error text and a second string, read only to consume it;
        // the status itself becomes the SQL code.
        text = message.getString();
        message.getString();
    } catch (const PlatformException& exception) {
        throw SQLError(exception);
    }
    if (deleteOnError)
        message.release();
    throw SQLError(status, text);
}

// Sends without waiting for a reply, so setAutoCommit and setReadOnly get no engine status back.
void RemConnection::sendAsync(RemMessage& message) {
    Thread::getThread("RemConnection::sendAsync");
    Sync sync(&lock, SyncTrace::RemConnectionSendAsync);
    sync.lock(Exclusive);
    if (!socket)
        throw SQLError(SqlCode::NotConnected, "remote connection is not connected");
    try {
        message.send(socket);
    } catch (const PlatformException& exception) {
        throw SQLError(exception);
    }
}

void RemConnection::setLastCommit(int64_t txnId, int32_t nodeId, int64_t commitSequence) {
    // An absent value (txnId 0 or below, node 0, sequence 0) or a connection without lastCommits
    // records nothing; for example, a commit reply of 0, 3, 9 is ignored.
    if (txnId <= 0 || nodeId == 0 || commitSequence == 0 || !lastCommits)
        return;
    Thread::getThread("RemConnection::setLastCommit");
    lastCommits->setLastCommit(txnId, nodeId, static_cast<uint64_t>(commitSequence));
}

void RemConnection::encodeCommitInfo(EncodedOutputStream& message) {
    // lastCommits is assigned at the end of a login, so its absence means the connection never
    // opened.
    if (!lastCommits)
        throw SQLError(SqlCode::NotConnected, "remote connection is not connected");
    lastCommits->encodeNodes(message);
}

bool RemConnection::isUtf8() const noexcept {
    return converter->isUtf8();
}

// Requests of the connection itself.

void RemConnection::setAutoCommit(bool autoCommit) try {
    RemMessage message(this, Protocol::SetAutoCommit);
    message.encodeInt(autoCommit ? 1 : 0, 0);
    sendAsync(message);
} catch (...) {
    rethrowAsSqlException();
}

bool RemConnection::getAutoCommit() try {
    RemMessage message(this, Protocol::GetAutoCommit);
    sendAndReceive(message);
    return message.getInt() != 0;
} catch (...) {
    rethrowAsSqlException();
}

void RemConnection::commit() try {
    RemMessage message(this, Protocol::Commit);
    sendAndReceive(message);
    // The commit reply carries the transaction id, node and commit sequence in this order.
    int64_t txnId = message.getLong();
    int32_t nodeId = message.getInt();
    int64_t commitSequence = message.getLong();
    setLastCommit(txnId, nodeId, commitSequence);
} catch (...) {
    rethrowAsSqlException();
}

void RemConnection::rollback() try {
    RemMessage message(this, Protocol::Rollback);
    sendAndReceive(message);
} catch (...) {
    rethrowAsSqlException();
}

void RemConnection::setReadOnly(bool readOnly) try {
    RemMessage message(this, Protocol::SetReadOnly);
    message.writeByte(readOnly ? 2 : 3);
    sendAsync(message);
} catch (...) {
    rethrowAsSqlException();
}

bool RemConnection::isReadOnly() try {
    RemMessage message(this, Protocol::IsReadOnly);
    sendAndReceive(message);
    return message.getInt() != 0;
} catch (...) {
    rethrowAsSqlException();
}

const char* RemConnection::getCatalog() try {
    RemMessage message(this, Protocol::GetCatalog);
    sendAndReceive(message);
    // The returned pointer refers to the catalog member, and the next getCatalog overwrites it;
    // getSchema works the same way.
    catalog = message.getString();
    return catalog.getString();
} catch (...) {
    rethrowAsSqlException();
}

const char* RemConnection::getSchema() try {
    RemMessage message(this, Protocol::GetSchema);
    sendAndReceive(message);
    schema = message.getString();
    return schema.getString();
} catch (...) {
    rethrowAsSqlException();
}

void RemConnection::setTransactionIsolation(int level) try {
    RemMessage message(this, Protocol::SetTransactionIsolation);
    message.encodeInt(level, 0);
    sendAndReceive(message);
} catch (...) {
    rethrowAsSqlException();
}

int RemConnection::getTransactionIsolation() try {
    RemMessage message(this, Protocol::GetTransactionIsolation);
    sendAndReceive(message);
    return message.getInt();
} catch (...) {
    rethrowAsSqlException();
}

int RemConnection::setServerOption(int option) try {
    RemMessage message(this, Protocol::SetServerOption);
    message.encodeInt(option, 0);
    sendAndReceive(message);
    return message.getInt();
} catch (...) {
    rethrowAsSqlException();
}

void RemConnection::ping() try {
    RemMessage message(this, Protocol::Ping);
    sendAndReceive(message);
} catch (...) {
    rethrowAsSqlException();
}

bool RemConnection::isConnected() {
    // Reads only the local socket state; unlike ping, nothing is sent.
    return socket && socket->getState() == Socket::Open;
}

Kelvo::Properties* RemConnection::allocProperties() {
    return new PropertiesImpl();
}

bool RemConnection::isRemote() {
    return true;
}

// The RefPtr holds the copy until detach, so an exception from openDatabase releases it.
// connectString holds only the broker piece last tried, so the copy reopens that one piece, not
// the original list, with the same properties; a copy of a closed connection comes back unopened.
Kelvo::Connection* RemConnection::clone() try {
    // The copy converts like its source.
    auto copy = RefPtr<RemConnection>::adopt(new RemConnection(utf8Mode));
    if (socket)
        copy->openDatabase(connectString.getString(), &properties);
    return copy.detach();
} catch (...) {
    rethrowAsSqlException();
}

void RemConnection::analyze(int) {
    // Always fails with NotImplemented.
    throw SQLError(SqlCode::NotImplemented, "Connection::analyze has been removed");
}

bool RemConnection::setConverter(const char* name) {
    return converter->setConverter(name);
}

bool RemConnection::setDefaultConverter(const char* name) {
    return converter->setDefaultConverter(name);
}

const char* RemConnection::getDefaultEncoding() {
    return converter->getDefaultName();
}

const char* RemConnection::getActiveEncoding() {
    return converter->getActiveName();
}

char* RemConnection::convertString(const char* utf8) try {
    return converter->convertUtf8ToLocal(utf8);
} catch (...) {
    rethrowAsSqlException();
}

int RemConnection::getEffectiveVersion() {
    return effectiveVersion;
}

int RemConnection::getProtocolVersion() {
    return serverProtocolVersion;
}

const char* RemConnection::getUser() {
    return user.getString();
}
