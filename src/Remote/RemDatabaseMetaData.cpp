// RemDatabaseMetaData: the connection's description of the database and its catalogue requests.
#include "Remote/RemDatabaseMetaData.h"

#include <cstring>
#include <memory>

#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Remote/HeapReply.h"
#include "Remote/Protocol.h"
#include "Remote/RemConnection.h"
#include "Remote/RemMessage.h"
#include "Remote/RemResultSet.h"

using SQLEngine::SQLError;

Kelvo::DatabaseMetaData::~DatabaseMetaData() = default;

namespace {

// Catalogue arguments go out as the caller's bytes, without conversion; a
// null pointer is the null item.
void putText(RemMessage& message, const char* text) {
    message.encodeString(text ? std::strlen(text) : 0, text);
}

// Sends a catalogue request and answers with its result set (null when the
// engine made none). A block the reply cannot hold is an SQL error.
Kelvo::ResultSet* exchange(RemConnection* connection, RemMessage& message) {
    connection->sendAndReceive(message);
    try {
        return connection->createResultSet(&message, -1, true);
    } catch (const PlatformException& exception) {
        throw SQLError(exception);
    }
}

Kelvo::ResultSet* textRequest(RemConnection* connection, int code,
                              std::initializer_list<const char*> texts) {
    RefPtr<RemMessage> message = heapReply(connection, code);
    for (const char* text : texts)
        putText(*message, text);
    return exchange(connection, *message);
}

}  // namespace

RemDatabaseMetaData::RemDatabaseMetaData(RemConnection* owner) : connection(owner) {}

RemDatabaseMetaData::~RemDatabaseMetaData() = default;

void RemDatabaseMetaData::load() {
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
                message.decode();
                break;  // an item this client has no use for
            }
        }
    } catch (const PlatformException& exception) {
        throw SQLError(exception);
    }
    productName = name;
    productVersion = version;
    minorVersion = minor;
    majorVersion = major;
    defaultTransactionIsolation = isolation;
    loaded = true;
}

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
// The SQL dialect quotes identifiers with double quotes.
const char* RemDatabaseMetaData::getIdentifierQuoteString() {
    return "\"";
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

const char* RemDatabaseMetaData::getDriverVersion() {
    // Made once, so that every text handed out stays valid.
    if (!*driverVersion.getString())
        driverVersion = Util::versionString();
    return driverVersion.getString();
}

// Answers of the connection.

const char* RemDatabaseMetaData::getURL() {
    return connection->getConnectString().getString();
}
const char* RemDatabaseMetaData::getUserName() {
    return connection->getUser();
}

bool RemDatabaseMetaData::dataDefinitionCausesTransactionCommit() {
    if (connection->getProtocolVersion() < Protocol::Since::DdlCommitAnswer)
        notImplemented("dataDefinitionCausesTransactionCommit");
    return false;
}

// The engine's product description.

const char* RemDatabaseMetaData::getDatabaseProductName() {
    load();
    return productName.getString();
}

const char* RemDatabaseMetaData::getDatabaseProductVersion() {
    load();
    return productVersion.getString();
}

int RemDatabaseMetaData::getDefaultTransactionIsolation() {
    load();
    return defaultTransactionIsolation;
}

int RemDatabaseMetaData::getDatabaseMajorVersion() {
    load();
    return majorVersion;
}

int RemDatabaseMetaData::getDatabaseMinorVersion() {
    load();
    return minorVersion;
}

// One-integer requests, asked on every call.

bool RemDatabaseMetaData::isReadOnly() {
    RemMessage message(connection, Protocol::IsReadOnly);
    connection->sendAndReceive(message);
    return message.getInt() != 0;
}

bool RemDatabaseMetaData::supportsTransactionIsolationLevel(int level) {
    RemMessage message(connection, Protocol::SupportsTransactionIsolationLevel);
    message.encodeInt(level, 0);
    connection->sendAndReceive(message);
    return message.getInt() != 0;
}

// Catalogue requests.

Kelvo::ResultSet* RemDatabaseMetaData::getProcedures(const char* catalog, const char* schemaPattern,
                                                     const char* procedureNamePattern) {
    requireVersion(Protocol::Since::ProcedureCalls, "getProcedures");
    return textRequest(connection, Protocol::GetProcedures,
                       {catalog, schemaPattern, procedureNamePattern});
}

Kelvo::ResultSet* RemDatabaseMetaData::getProcedureColumns(const char* catalog,
                                                           const char* schemaPattern,
                                                           const char* procedureNamePattern,
                                                           const char* columnNamePattern) {
    requireVersion(Protocol::Since::ProcedureCalls, "getProcedureColumns");
    return textRequest(connection, Protocol::GetProcedureColumns,
                       {catalog, schemaPattern, procedureNamePattern, columnNamePattern});
}

Kelvo::ResultSet* RemDatabaseMetaData::getTables(const char* catalog, const char* schemaPattern,
                                                 const char* tableNamePattern, int typeCount,
                                                 const char* const* types) {
    // Without an array there are no type names to send, whatever the count says.
    int32_t count = types ? typeCount : 0;
    RefPtr<RemMessage> message = heapReply(connection, Protocol::GetTables);
    putText(*message, catalog);
    putText(*message, schemaPattern);
    putText(*message, tableNamePattern);
    message->encodeInt(count, 0);
    for (int32_t i = 0; i < count; ++i)
        putText(*message, types[i]);
    return exchange(connection, *message);
}

Kelvo::ResultSet* RemDatabaseMetaData::getSchemas() {
    return textRequest(connection, Protocol::GetSchemas, {});
}

Kelvo::ResultSet* RemDatabaseMetaData::getCatalogs() {
    // The database is the only catalogue: nothing to ask.
    return connection->createResultSet(nullptr, -1, true);
}

Kelvo::ResultSet* RemDatabaseMetaData::getTableTypes() {
    return textRequest(connection, Protocol::GetTableTypes, {});
}

Kelvo::ResultSet* RemDatabaseMetaData::getColumns(const char* catalog, const char* schemaPattern,
                                                  const char* tableNamePattern,
                                                  const char* columnNamePattern) {
    return textRequest(connection, Protocol::GetColumns,
                       {catalog, schemaPattern, tableNamePattern, columnNamePattern});
}

Kelvo::ResultSet* RemDatabaseMetaData::getPrimaryKeys(const char* catalog, const char* schema,
                                                      const char* table) {
    return textRequest(connection, Protocol::GetPrimaryKeys, {catalog, schema, table});
}

Kelvo::ResultSet* RemDatabaseMetaData::getImportedKeys(const char* catalog, const char* schema,
                                                       const char* table) {
    return textRequest(connection, Protocol::GetImportedKeys, {catalog, schema, table});
}

Kelvo::ResultSet* RemDatabaseMetaData::getTypeInfo() {
    return textRequest(connection, Protocol::GetTypeInfo, {});
}

Kelvo::ResultSet* RemDatabaseMetaData::getIndexInfo(const char* catalog, const char* schema,
                                                    const char* table, bool unique,
                                                    bool approximate) {
    RefPtr<RemMessage> message = heapReply(connection, Protocol::GetIndexInfo);
    putText(*message, catalog);
    putText(*message, schema);
    putText(*message, table);
    message->encodeInt(unique ? 1 : 0, 0);
    message->encodeInt(approximate ? 1 : 0, 0);
    return exchange(connection, *message);
}

Kelvo::ResultSet* RemDatabaseMetaData::getFunctions(const char* catalog, const char* schemaPattern,
                                                    const char* functionNamePattern) {
    requireVersion(Protocol::Since::FunctionCatalog, "getFunctions");
    // The engine reads a fourth text, which this call always leaves empty.
    return textRequest(connection, Protocol::GetFunctions,
                       {catalog, schemaPattern, functionNamePattern, ""});
}

Kelvo::ResultSet* RemDatabaseMetaData::getFunctionColumns(const char* catalog,
                                                          const char* schemaPattern,
                                                          const char* functionNamePattern,
                                                          const char* columnNamePattern) {
    requireVersion(Protocol::Since::FunctionCatalog, "getFunctionColumns");
    return textRequest(connection, Protocol::GetFunctionColumns,
                       {catalog, schemaPattern, functionNamePattern, columnNamePattern});
}

Kelvo::ResultSet* RemDatabaseMetaData::getTriggers(const char* catalog, const char* schemaPattern,
                                                   const char* tableNamePattern,
                                                   const char* triggerNamePattern) {
    // Unlike the other catalogue requests, these texts are converted like
    // any other text of the application.
    RefPtr<RemMessage> message = heapReply(connection, Protocol::GetTriggers);
    message->putString(catalog);
    message->putString(schemaPattern);
    message->putString(tableNamePattern);
    message->putString(triggerNamePattern);
    return exchange(connection, *message);
}

Kelvo::DatabaseMetaData* RemConnection::getMetaData() {
    if (!metaData)
        metaData = std::make_unique<RemDatabaseMetaData>(this);
    return metaData.get();
}
