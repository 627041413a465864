#pragma once
// Request codes: the first value of every request to a transaction engine.
// The protocol versions come with them (Encoding/ProtocolVersions.h).

#include <cstdint>

#include "Encoding/ProtocolVersions.h"

namespace Protocol {

enum Code : int {
    OpenDatabase = 3,
    CloseConnection = 5,
    Commit = 7,
    Rollback = 8,
    PrepareStatement = 9,
    CreateStatement = 11,
    GetResultSet = 13,
    CloseStatement = 15,
    Execute = 18,
    ExecuteQuery = 19,
    ExecuteUpdate = 20,
    SetCursorName = 21,
    ExecutePrepared = 22,
    ExecutePreparedQuery = 23,
    ExecutePreparedUpdate = 24,
    GetResultSetMetaData = 26,
    Next = 27,
    CloseResultSet = 28,
    GetDatabaseMetaData = 33,
    GetSchemas = 35,
    GetTables = 36,
    GetColumns = 38,
    GetPrimaryKeys = 40,
    GetImportedKeys = 41,
    GetIndexInfo = 43,
    GetTableTypes = 44,
    GetTypeInfo = 45,
    GetMoreResults = 46,
    Ping = 48,
    GetTriggers = 57,
    GetAutoCommit = 59,
    SetAutoCommit = 60,
    IsReadOnly = 61,
    SetReadOnly = 62,
    GetTransactionIsolation = 63,
    SetTransactionIsolation = 64,
    StringCommand = 65,
    Analyze = 71,
    SetServerOption = 72,
    ExecuteBatch = 84,
    GetParameterMetaData = 85,
    Authenticate = 86,
    PrepareStatementKeysFlag = 88,
    PrepareStatementKeyNames = 89,
    PrepareStatementKeyColumns = 90,
    ExecuteKeysFlag = 91,
    ExecuteKeyNames = 92,
    ExecuteKeyColumns = 93,
    ExecuteUpdateKeysFlag = 94,
    ExecuteUpdateKeyNames = 95,
    ExecuteUpdateKeyColumns = 96,
    SupportsTransactionIsolationLevel = 100,
    GetCatalog = 101,
    GetSchema = 102,
    PrepareCall = 103,
    ExecuteCallable = 104,
    SetQueryTimeout = 105,
    GetProcedures = 106,
    GetProcedureColumns = 107,
    GetFunctions = 110,
    GetFunctionColumns = 111,
    GetLastExecutionTime = 121,
    SetFetchSize = 123,
    SetStatementFetchSize = 124,
};

// What a row of a batch reply holds in place of its update count.
namespace BatchRow {
enum : int32_t {
    Failed = -3,  // the row failed; the engine's error code and text follow
};
}  // namespace BatchRow

}  // namespace Protocol
