// RemDatabaseMetaData: the connection's description of the database and its catalogue requests.
#include "Remote/RemDatabaseMetaData.h"

#include <cstring>
#include <memory>

#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Remote/HeapReply.h"
#include "Remote/Protocol.h"
#include "Remote/PublicBoundary.h"
#include "Remote/RemConnection.h"
#include "Remote/RemMessage.h"
#include "Remote/RemResultSet.h"

using SQLEngine::SQLError;

// The interface's destructor gets its defaulted definition here, alongside the implementation.
Kelvo::DatabaseMetaData::~DatabaseMetaData() = default;

namespace {

// Catalogue arguments go out as the caller's bytes, without conversion; a
// null pointer is the null item.
void putText(RemMessage& message, const char* text) {
    // The length counts bytes up to the first zero byte, so "abc" is sent with length 3; a null
    // pointer is passed with length 0.
    message.encodeString(text ? std::strlen(text) : 0, text);
}

// Sends a catalogue request and answers with its result set (null when the
// engine made none).
Kelvo::ResultSet* exchange(RemConnection* connection, RemMessage& message) {
    // The reply is read back through the same message. The statement handle -1 marks a result set
    // that belongs to no statement, so removeResultSet later skips the statement lookup; true is
    // passed as namesExpected.
    connection->sendAndReceive(message);
    return connection->createResultSet(&message, -1, true);
}

Kelvo::ResultSet* textRequest(RemConnection* connection, int code,
                              std::initializer_list<const char*> texts) {
    // The message lives on the heap under a reference count, and its address is what
    // createResultSet builds the result set from. The texts go out in the order listed, and an
    // empty list sends the request code alone.
    RefPtr<RemMessage> message = heapReply(connection, code);
    for (const char* text : texts)
        putText(*message, text);
    return exchange(connection, *message);
}

}  // namespace

// Only stores the pointer; the product description is requested later, by load.
RemDatabaseMetaData::RemDatabaseMetaData(RemConnection* owner) : connection(owner) {}

RemDatabaseMetaData::~RemDatabaseMetaData() = default;

// The reply is a run of tag and value pairs closed by tag 0. Example: 1, "X", 4, 5, 0 leaves name
// "X" and major 5, with version empty and minor and isolation at 0. A tag that appears twice keeps
// its last value.
void RemDatabaseMetaData::load() {
    // Once a load has succeeded, every later call returns here without sending anything.
    if (loaded)
        return;
    RemMessage message(connection, Protocol::GetDatabaseMetaData);
    connection->sendAndReceive(message);
    // Read whole before anything is kept: a bad item leaves the object
    // unloaded, and the next question asks again.
    String name;
    String version;
    int32_t minor = 0;
    int32_t major = 0;
    int32_t isolation = 0;
    try {
        for (int32_t tag = message.getInt(); tag != 0; tag = message.getInt()) {
            switch (tag) {
            case 1:
                name = message.getString();
                break;
            case 2:
                version = message.getString();
                break;
            case 3:
                minor = message.getInt();
                break;
            case 4:
                major = message.getInt();
                break;
            case 5:
                isolation = message.getInt();
                break;
            default:
                // decode consumes the unknown item's value, so the next getInt reads a tag again.
                message.decode();
                break;  // an item this client has no use for
            }
        }
    } catch (const PlatformException& exception) {
        // Only PlatformException is converted here. A failure of sendAndReceive happens before the
        // try and leaves unchanged, and the public getters turn everything into SQL exceptions.
        throw SQLError(exception);
    }
    // Fields are copied only after the whole reply has been read, and loaded is set last, so a
    // failure anywhere above leaves all five fields and the flag as they were.
    productName = name;
    productVersion = version;
    minorVersion = minor;
    majorVersion = major;
    defaultTransactionIsolation = isolation;
    loaded = true;
}

// Example: with a server at protocol 12 and a request that needs 13, this throws "Server protocol
// 12 doesn't support getFunctions" before any message is built.
void RemDatabaseMetaData::requireVersion(int version, const char* operation) const {
    int server = connection->getProtocolVersion();
    if (server < version)
        throw SQLError(SqlCode::NotImplemented, "Server protocol %d doesn't support %s", server,
                       operation);
}

// Fixed answers of this library.

bool RemDatabaseMetaData::allProceduresAreCallable() {
    return false;
}
bool RemDatabaseMetaData::allTablesAreSelectable() {
    return true;
}
bool RemDatabaseMetaData::nullsAreSortedHigh() {
    return false;
}
// Of the four null-ordering answers, only this one is true.
bool RemDatabaseMetaData::nullsAreSortedLow() {
    return true;
}
bool RemDatabaseMetaData::nullsAreSortedAtStart() {
    return false;
}
bool RemDatabaseMetaData::nullsAreSortedAtEnd() {
    return false;
}
const char* RemDatabaseMetaData::getDriverName() {
    return "Kelvo";
}
int RemDatabaseMetaData::getDriverMajorVersion() {
    return 1;
}
int RemDatabaseMetaData::getDriverMinorVersion() {
    return 0x140000;
}
bool RemDatabaseMetaData::usesLocalFiles() {
    return false;
}
bool RemDatabaseMetaData::usesLocalFilePerTable() {
    return false;
}
bool RemDatabaseMetaData::supportsMixedCaseIdentifiers() {
    return false;
}
bool RemDatabaseMetaData::storesUpperCaseIdentifiers() {
    return true;
}
bool RemDatabaseMetaData::storesLowerCaseIdentifiers() {
    return false;
}
bool RemDatabaseMetaData::storesMixedCaseIdentifiers() {
    return false;
}
bool RemDatabaseMetaData::supportsMixedCaseQuotedIdentifiers() {
    return true;
}
bool RemDatabaseMetaData::storesUpperCaseQuotedIdentifiers() {
    return true;
}
bool RemDatabaseMetaData::storesLowerCaseQuotedIdentifiers() {
    return true;
}
bool RemDatabaseMetaData::storesMixedCaseQuotedIdentifiers() {
    return true;
}
// A single blank, the answer callers of this interface have always had:
// tools that build SQL from it leave identifiers unquoted.
const char* RemDatabaseMetaData::getIdentifierQuoteString() {
    return " ";
}
const char* RemDatabaseMetaData::getSearchStringEscape() {
    return "`";
}
bool RemDatabaseMetaData::supportsAlterTableWithAddColumn() {
    return true;
}
bool RemDatabaseMetaData::supportsAlterTableWithDropColumn() {
    return true;
}
bool RemDatabaseMetaData::supportsColumnAliasing() {
    return true;
}
bool RemDatabaseMetaData::nullPlusNonNullIsNull() {
    return true;
}
// The argument-free form answers false without asking the engine.
bool RemDatabaseMetaData::supportsConvert() {
    return false;
}
bool RemDatabaseMetaData::supportsTableCorrelationNames() {
    return false;
}
bool RemDatabaseMetaData::supportsDifferentTableCorrelationNames() {
    return false;
}
bool RemDatabaseMetaData::supportsExpressionsInOrderBy() {
    return false;
}
bool RemDatabaseMetaData::supportsOrderByUnrelated() {
    return false;
}
bool RemDatabaseMetaData::supportsLikeEscapeClause() {
    return false;
}
bool RemDatabaseMetaData::supportsMultipleResultSets() {
    return true;
}
bool RemDatabaseMetaData::supportsNonNullableColumns() {
    return true;
}
const char* RemDatabaseMetaData::getSchemaTerm() {
    return "schema";
}
const char* RemDatabaseMetaData::getProcedureTerm() {
    return "procedure";
}
const char* RemDatabaseMetaData::getCatalogTerm() {
    return "database";
}
bool RemDatabaseMetaData::supportsOpenCursorsAcrossCommit() {
    return true;
}
bool RemDatabaseMetaData::supportsOpenCursorsAcrossRollback() {
    return true;
}
bool RemDatabaseMetaData::supportsOpenStatementsAcrossCommit() {
    return true;
}
bool RemDatabaseMetaData::supportsOpenStatementsAcrossRollback() {
    return true;
}
bool RemDatabaseMetaData::supportsTransactions() {
    return true;
}
bool RemDatabaseMetaData::supportsGetGeneratedKeys() {
    return true;
}

// The text is made on the first call, while the kept string is still empty; later calls return the
// same buffer, which lasts as long as this object.
const char* RemDatabaseMetaData::getDriverVersion() {
    // Made once, so that every text handed out stays valid.
    if (!*driverVersion.getString())
        driverVersion = Util::versionString();
    return driverVersion.getString();
}

// Answers of the connection.

const char* RemDatabaseMetaData::getURL() {
    // The pointer is into the connection's connect string, so it is valid only as long as the
    // connection keeps that string.
    return connection->getConnectString().getString();
}
const char* RemDatabaseMetaData::getUserName() {
    return connection->getUser();
}

// Below DdlCommitAnswer, this class's notImplemented throws. From that protocol on, the answer is
// a fixed false, and no message is sent either way.
bool RemDatabaseMetaData::dataDefinitionCausesTransactionCommit() try {
    if (connection->getProtocolVersion() < Protocol::Since::DdlCommitAnswer)
        notImplemented("dataDefinitionCausesTransactionCommit");
    return false;
} catch (...) {
    rethrowAsSqlException();
}

// The engine's product description.

const char* RemDatabaseMetaData::getDatabaseProductName() try {
    // Any of the five product getters may be the one that triggers the single request; the others
    // then read the cached fields.
    load();
    return productName.getString();
} catch (...) {
    rethrowAsSqlException();
}

const char* RemDatabaseMetaData::getDatabaseProductVersion() try {
    load();
    return productVersion.getString();
} catch (...) {
    rethrowAsSqlException();
}

int RemDatabaseMetaData::getDefaultTransactionIsolation() try {
    load();
    return defaultTransactionIsolation;
} catch (...) {
    rethrowAsSqlException();
}

int RemDatabaseMetaData::getDatabaseMajorVersion() try {
    load();
    return majorVersion;
} catch (...) {
    rethrowAsSqlException();
}

int RemDatabaseMetaData::getDatabaseMinorVersion() try {
    load();
    return minorVersion;
} catch (...) {
    rethrowAsSqlException();
}

// One-integer requests, asked on every call.

bool RemDatabaseMetaData::isReadOnly() try {
    // Asked anew on each call because the answer is not cached; any nonzero integer in the reply
    // means read-only.
    RemMessage message(connection, Protocol::IsReadOnly);
    connection->sendAndReceive(message);
    return message.getInt() != 0;
} catch (...) {
    rethrowAsSqlException();
}

bool RemDatabaseMetaData::supportsTransactionIsolationLevel(int level) try {
    RemMessage message(connection, Protocol::SupportsTransactionIsolationLevel);
    // The level is sent as given, without a range check; a nonzero answer from the engine means
    // supported.
    message.encodeInt(level, 0);
    connection->sendAndReceive(message);
    return message.getInt() != 0;
} catch (...) {
    rethrowAsSqlException();
}

// Catalogue requests.

Kelvo::ResultSet* RemDatabaseMetaData::getProcedures(const char* catalog, const char* schemaPattern,
                                                     const char* procedureNamePattern) try {
    // The version check throws before the message is built, so an older server receives nothing.
    requireVersion(Protocol::Since::ProcedureCalls, "getProcedures");
    return textRequest(connection, Protocol::GetProcedures,
                       {catalog, schemaPattern, procedureNamePattern});
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSet* RemDatabaseMetaData::getProcedureColumns(const char* catalog,
                                                           const char* schemaPattern,
                                                           const char* procedureNamePattern,
                                                           const char* columnNamePattern) try {
    requireVersion(Protocol::Since::ProcedureCalls, "getProcedureColumns");
    return textRequest(connection, Protocol::GetProcedureColumns,
                       {catalog, schemaPattern, procedureNamePattern, columnNamePattern});
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSet* RemDatabaseMetaData::getTables(const char* catalog, const char* schemaPattern,
                                                 const char* tableNamePattern, int typeCount,
                                                 const char* const* types) try {
    // Without an array there are no type names to send, whatever the count says.
    int32_t count = types ? typeCount : 0;
    RefPtr<RemMessage> message = heapReply(connection, Protocol::GetTables);
    putText(*message, catalog);
    putText(*message, schemaPattern);
    putText(*message, tableNamePattern);
    // The count goes before the type names, so the engine knows how many texts follow. Example:
    // types {"TABLE", "VIEW"} with typeCount 2 sends 2, then the two names; a null array sends 0
    // and no names, even if typeCount is 5.
    message->encodeInt(count, 0);
    for (int32_t i = 0; i < count; ++i)
        putText(*message, types[i]);
    return exchange(connection, *message);
} catch (...) {
    rethrowAsSqlException();
}

// No arguments: only the request code is sent.
Kelvo::ResultSet* RemDatabaseMetaData::getSchemas() try {
    return textRequest(connection, Protocol::GetSchemas, {});
} catch (...) {
    rethrowAsSqlException();
}

// createResultSet with no reply registers the result set under handle 0, replacing whatever was
// there, and sends nothing to the engine.
Kelvo::ResultSet* RemDatabaseMetaData::getCatalogs() try {
    // The database is the only catalogue: nothing to ask.
    return connection->createResultSet(nullptr, -1, true);
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSet* RemDatabaseMetaData::getTableTypes() try {
    return textRequest(connection, Protocol::GetTableTypes, {});
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSet* RemDatabaseMetaData::getColumns(const char* catalog, const char* schemaPattern,
                                                  const char* tableNamePattern,
                                                  const char* columnNamePattern) try {
    return textRequest(connection, Protocol::GetColumns,
                       {catalog, schemaPattern, tableNamePattern, columnNamePattern});
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSet* RemDatabaseMetaData::getPrimaryKeys(const char* catalog, const char* schema,
                                                      const char* table) try {
    return textRequest(connection, Protocol::GetPrimaryKeys, {catalog, schema, table});
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSet* RemDatabaseMetaData::getImportedKeys(const char* catalog, const char* schema,
                                                       const char* table) try {
    return textRequest(connection, Protocol::GetImportedKeys, {catalog, schema, table});
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSet* RemDatabaseMetaData::getTypeInfo() try {
    return textRequest(connection, Protocol::GetTypeInfo, {});
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSet* RemDatabaseMetaData::getIndexInfo(const char* catalog, const char* schema,
                                                    const char* table, bool unique,
                                                    bool approximate) try {
    RefPtr<RemMessage> message = heapReply(connection, Protocol::GetIndexInfo);
    putText(*message, catalog);
    putText(*message, schema);
    putText(*message, table);
    // Each flag goes out as the integer 1 or 0, after the three texts.
    message->encodeInt(unique ? 1 : 0, 0);
    message->encodeInt(approximate ? 1 : 0, 0);
    return exchange(connection, *message);
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSet* RemDatabaseMetaData::getFunctions(const char* catalog, const char* schemaPattern,
                                                    const char* functionNamePattern) try {
    requireVersion(Protocol::Since::FunctionCatalog, "getFunctions");
    // The engine reads a fourth text, which this call always leaves empty.
    return textRequest(connection, Protocol::GetFunctions,
                       {catalog, schemaPattern, functionNamePattern, ""});
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSet* RemDatabaseMetaData::getFunctionColumns(const char* catalog,
                                                          const char* schemaPattern,
                                                          const char* functionNamePattern,
                                                          const char* columnNamePattern) try {
    requireVersion(Protocol::Since::FunctionCatalog, "getFunctionColumns");
    return textRequest(connection, Protocol::GetFunctionColumns,
                       {catalog, schemaPattern, functionNamePattern, columnNamePattern});
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSet* RemDatabaseMetaData::getTriggers(const char* catalog, const char* schemaPattern,
                                                   const char* tableNamePattern,
                                                   const char* triggerNamePattern) try {
    // Unlike the other catalogue requests, these texts are converted like
    // any other text of the application.
    RefPtr<RemMessage> message = heapReply(connection, Protocol::GetTriggers);
    message->putString(catalog);
    message->putString(schemaPattern);
    message->putString(tableNamePattern);
    message->putString(triggerNamePattern);
    return exchange(connection, *message);
} catch (...) {
    rethrowAsSqlException();
}

// The object is made on the first call and kept by the connection's unique_ptr. Later calls return
// the same object, so its cached product description is shared by every caller.
Kelvo::DatabaseMetaData* RemConnection::getMetaData() try {
    if (!metaData)
        metaData = std::make_unique<RemDatabaseMetaData>(this);
    return metaData.get();
} catch (...) {
    rethrowAsSqlException();
}
