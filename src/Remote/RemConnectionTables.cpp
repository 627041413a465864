// The statements and result sets a connection hands out: creation from
// replies, the tables keyed by engine handles, and their removal.
#include "Foundation/SQLError.h"
#include "Remote/Protocol.h"
#include "Remote/PublicBoundary.h"
#include "Remote/RemConnection.h"
#include "Remote/RemMessage.h"
#include "Remote/RemResultSet.h"
#include "Remote/RemStatement.h"
#include "Types/SQLContext.h"

RemObjectTables::RemObjectTables() = default;

// Only detach is called here. Entries are not erased one by one, and release, which
// removeStatement and removeResultSet call after erasing, is not called for what remains.
RemObjectTables::~RemObjectTables() {
    // What the application still holds outlives the connection: it is
    // detached, so that its calls fail cleanly or do nothing.
    for (auto& [handle, entry] : statements)
        entry.statement->detach();
    for (auto& [handle, resultSet] : resultSets)
        resultSet->detach();
}

// Sends CreateStatement and reads the engine's handle from the same message once it holds the
// reply. The new RemStatement is registered under that handle, so later lookups by handle find it.
// Any exception on the way, including one from the send, leaves through rethrowAsSqlException.
Kelvo::Statement* RemConnection::createStatement() try {
    RemMessage message(this, Protocol::CreateStatement);
    sendAndReceive(message);
    int32_t handle = message.getInt();
    auto* statement = new RemStatement(this, handle);
    addStatement(statement);
    return statement;
} catch (...) {
    rethrowAsSqlException();
}

void RemConnection::addStatement(RemStatement* statement) {
    std::lock_guard<std::mutex> guard(tables.mutex);
    // Assigning through operator[] replaces any entry that already has this handle, and every new
    // entry starts with no current result.
    tables.statements[statement->getHandle()] = RemObjectTables::StatementEntry{statement, nullptr};
}

// With a reply, the first integer read is the engine's result-set handle; a negative one means the
// engine made none, so null is returned and nothing is registered. With no reply the handle is 0,
// as getCatalogs uses. Example: a reply starting with 7 yields a result set stored under key 7,
// replacing any earlier one there.
RemResultSet* RemConnection::createResultSet(RemMessage* reply, int32_t statementHandle,
                                             bool namesExpected) {
    int32_t handle = 0;
    if (reply) {
        handle = reply->getInt();
        if (handle < 0)
            return nullptr;
    }
    auto* resultSet = new RemResultSet(this, handle, statementHandle, reply, namesExpected);
    std::lock_guard<std::mutex> guard(tables.mutex);
    tables.resultSets[handle] = resultSet;
    return resultSet;
}

RemResultSet* RemConnection::createEmptyResultSet(int32_t statementHandle) {
    std::lock_guard<std::mutex> guard(tables.mutex);
    // The counter is decremented while the lock is held, so concurrent calls get distinct handles.
    // If the counter stands at 0, calls yield -1, then -2.
    int32_t handle = --tables.lastEmptyHandle;
    auto* resultSet = new RemResultSet(this, handle, statementHandle, nullptr, false);
    tables.resultSets[handle] = resultSet;
    return resultSet;
}

void RemConnection::removeStatement(RemStatement* statement) {
    bool removed = false;
    {
        std::lock_guard<std::mutex> guard(tables.mutex);
        auto found = tables.statements.find(statement->getHandle());
        // The pointer must match as well as the handle. A statement whose handle now belongs to a
        // newer entry leaves that entry alone and is not released, and a second call for the same
        // statement finds nothing and releases nothing.
        if (found != tables.statements.end() && found->second.statement == statement) {
            tables.statements.erase(found);
            removed = true;
        }
    }
    // release runs only after the lock is dropped.
    if (removed)
        statement->release();
}

bool RemConnection::hasStatement(RemStatement* statement) {
    std::lock_guard<std::mutex> guard(tables.mutex);
    auto found = tables.statements.find(statement->getHandle());
    return found != tables.statements.end() && found->second.statement == statement;
}

void RemConnection::setCurrentResultSet(RemStatement* statement, RemResultSet* resultSet) {
    std::lock_guard<std::mutex> guard(tables.mutex);
    auto found = tables.statements.find(statement->getHandle());
    if (found != tables.statements.end() && found->second.statement == statement)
        found->second.currentResult = resultSet;
}

RemResultSet* RemConnection::getCurrentResultSet(RemStatement* statement) {
    std::lock_guard<std::mutex> guard(tables.mutex);
    auto found = tables.statements.find(statement->getHandle());
    return found != tables.statements.end() && found->second.statement == statement
               ? found->second.currentResult
               : nullptr;
}

// The handle comes from the caller and must be the key the result set was stored under. Whether or
// not it was found, the owning statement's current result is cleared if it points at this result
// set. An owner below 0, such as the -1 the catalogue requests pass, means there is no statement
// to look up.
void RemConnection::removeResultSet(RemResultSet* resultSet, int32_t handle) {
    bool removed = false;
    {
        std::lock_guard<std::mutex> guard(tables.mutex);
        auto found = tables.resultSets.find(handle);
        if (found != tables.resultSets.end() && found->second == resultSet) {
            tables.resultSets.erase(found);
            removed = true;
        }
        int32_t owner = resultSet->getStatementHandle();
        if (owner >= 0) {
            auto entry = tables.statements.find(owner);
            if (entry != tables.statements.end() && entry->second.currentResult == resultSet)
                entry->second.currentResult = nullptr;
        }
    }
    if (removed)
        resultSet->release();
}

SQLContext* RemConnection::getSQLContext() {
    std::lock_guard<std::mutex> guard(tables.mutex);
    // The context is built once, on first request, under the lock. The TimeZone property is read
    // only then, so the zone stays fixed for the life of the context, and the pointer returned
    // stays owned by the tables.
    if (!tables.context) {
        tables.context = std::make_unique<SQLContext>();
        if (const char* zone = properties.find("TimeZone"))
            tables.context->setTimeZone(zone);
    }
    return tables.context.get();
}
