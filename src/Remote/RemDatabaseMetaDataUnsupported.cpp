// Members of the database-metadata interface that this library does not
// offer; each refuses without sending anything.
#include "Foundation/SQLError.h"
#include "Remote/RemDatabaseMetaData.h"

// Always throws: notImplemented("supportsUnion") raises an SQLError with code NotImplemented and
// the text "DatabaseMetaData::supportsUnion is not implemented". Because control never comes back,
// none of the methods below reaches its closing brace. The name passed in should match the caller
// so the message points at the right member.
void RemDatabaseMetaData::notImplemented(const char* name) {
    throw SQLEngine::SQLError(SqlCode::NotImplemented, "DatabaseMetaData::%s is not implemented",
                              name);
}

// No keyword list comes back, not even an empty string, so there is no returned pointer whose
// lifetime a caller would have to manage. A caller that wants "no extra keywords" must catch the
// error and supply that itself.
const char* RemDatabaseMetaData::getSQLKeywords() {
    notImplemented("getSQLKeywords");
}
// The four function-list getters below behave the same way: none of them yields a list.
const char* RemDatabaseMetaData::getNumericFunctions() {
    notImplemented("getNumericFunctions");
}
const char* RemDatabaseMetaData::getStringFunctions() {
    notImplemented("getStringFunctions");
}
const char* RemDatabaseMetaData::getSystemFunctions() {
    notImplemented("getSystemFunctions");
}
const char* RemDatabaseMetaData::getTimeDateFunctions() {
    notImplemented("getTimeDateFunctions");
}
// Like the other string getters, this gives no character set, including an empty one.
const char* RemDatabaseMetaData::getExtraNameCharacters() {
    notImplemented("getExtraNameCharacters");
}
// Neither type code is read, so every pair of codes throws, including a conversion from a type to
// itself.
bool RemDatabaseMetaData::supportsConvert(int, int) {
    notImplemented("supportsConvert");
}
// A capability probe gets an exception instead of false. Code that sweeps these flags must treat
// NotImplemented as "unknown" and not as "unsupported".
bool RemDatabaseMetaData::supportsGroupBy() {
    notImplemented("supportsGroupBy");
}
bool RemDatabaseMetaData::supportsGroupByUnrelated() {
    notImplemented("supportsGroupByUnrelated");
}
bool RemDatabaseMetaData::supportsGroupByBeyondSelect() {
    notImplemented("supportsGroupByBeyondSelect");
}
bool RemDatabaseMetaData::supportsMultipleTransactions() {
    notImplemented("supportsMultipleTransactions");
}
// All three grammar levels refuse, so no level can be inferred from which ones answer.
bool RemDatabaseMetaData::supportsMinimumSQLGrammar() {
    notImplemented("supportsMinimumSQLGrammar");
}
bool RemDatabaseMetaData::supportsCoreSQLGrammar() {
    notImplemented("supportsCoreSQLGrammar");
}
bool RemDatabaseMetaData::supportsExtendedSQLGrammar() {
    notImplemented("supportsExtendedSQLGrammar");
}
// The three ANSI-92 levels likewise all throw, so there is no highest level to take.
bool RemDatabaseMetaData::supportsANSI92EntryLevelSQL() {
    notImplemented("supportsANSI92EntryLevelSQL");
}
bool RemDatabaseMetaData::supportsANSI92IntermediateSQL() {
    notImplemented("supportsANSI92IntermediateSQL");
}
bool RemDatabaseMetaData::supportsANSI92FullSQL() {
    notImplemented("supportsANSI92FullSQL");
}
bool RemDatabaseMetaData::supportsIntegrityEnhancementFacility() {
    notImplemented("supportsIntegrityEnhancementFacility");
}
// The three outer-join probes refuse alike.
bool RemDatabaseMetaData::supportsOuterJoins() {
    notImplemented("supportsOuterJoins");
}
bool RemDatabaseMetaData::supportsFullOuterJoins() {
    notImplemented("supportsFullOuterJoins");
}
bool RemDatabaseMetaData::supportsLimitedOuterJoins() {
    notImplemented("supportsLimitedOuterJoins");
}
// Both catalog-placement queries refuse, so a caller can build neither a catalog-qualified name
// nor its separator from them.
bool RemDatabaseMetaData::isCatalogAtStart() {
    notImplemented("isCatalogAtStart");
}
const char* RemDatabaseMetaData::getCatalogSeparator() {
    notImplemented("getCatalogSeparator");
}
// The five schema-placement probes that follow all throw, whatever statement kind they name.
bool RemDatabaseMetaData::supportsSchemasInDataManipulation() {
    notImplemented("supportsSchemasInDataManipulation");
}
bool RemDatabaseMetaData::supportsSchemasInProcedureCalls() {
    notImplemented("supportsSchemasInProcedureCalls");
}
bool RemDatabaseMetaData::supportsSchemasInTableDefinitions() {
    notImplemented("supportsSchemasInTableDefinitions");
}
bool RemDatabaseMetaData::supportsSchemasInIndexDefinitions() {
    notImplemented("supportsSchemasInIndexDefinitions");
}
bool RemDatabaseMetaData::supportsSchemasInPrivilegeDefinitions() {
    notImplemented("supportsSchemasInPrivilegeDefinitions");
}
// The catalog-placement probes mirror the schema ones above and refuse the same way.
bool RemDatabaseMetaData::supportsCatalogsInDataManipulation() {
    notImplemented("supportsCatalogsInDataManipulation");
}
bool RemDatabaseMetaData::supportsCatalogsInProcedureCalls() {
    notImplemented("supportsCatalogsInProcedureCalls");
}
bool RemDatabaseMetaData::supportsCatalogsInTableDefinitions() {
    notImplemented("supportsCatalogsInTableDefinitions");
}
bool RemDatabaseMetaData::supportsCatalogsInIndexDefinitions() {
    notImplemented("supportsCatalogsInIndexDefinitions");
}
bool RemDatabaseMetaData::supportsCatalogsInPrivilegeDefinitions() {
    notImplemented("supportsCatalogsInPrivilegeDefinitions");
}
// The positioned-cursor and SELECT FOR UPDATE probes give no answer.
bool RemDatabaseMetaData::supportsPositionedDelete() {
    notImplemented("supportsPositionedDelete");
}
bool RemDatabaseMetaData::supportsPositionedUpdate() {
    notImplemented("supportsPositionedUpdate");
}
bool RemDatabaseMetaData::supportsSelectForUpdate() {
    notImplemented("supportsSelectForUpdate");
}
// The stored-procedure probe refuses.
bool RemDatabaseMetaData::supportsStoredProcedures() {
    notImplemented("supportsStoredProcedures");
}
// The five subquery probes that follow all throw.
bool RemDatabaseMetaData::supportsSubqueriesInComparisons() {
    notImplemented("supportsSubqueriesInComparisons");
}
bool RemDatabaseMetaData::supportsSubqueriesInExists() {
    notImplemented("supportsSubqueriesInExists");
}
bool RemDatabaseMetaData::supportsSubqueriesInIns() {
    notImplemented("supportsSubqueriesInIns");
}
bool RemDatabaseMetaData::supportsSubqueriesInQuantifieds() {
    notImplemented("supportsSubqueriesInQuantifieds");
}
bool RemDatabaseMetaData::supportsCorrelatedSubqueries() {
    notImplemented("supportsCorrelatedSubqueries");
}
// UNION and UNION ALL are both left unanswered.
bool RemDatabaseMetaData::supportsUnion() {
    notImplemented("supportsUnion");
}
bool RemDatabaseMetaData::supportsUnionAll() {
    notImplemented("supportsUnionAll");
}
// The error takes the place of any number, so no limit, not even 0, can be read from these size
// getters.
int RemDatabaseMetaData::getMaxBinaryLiteralLength() {
    notImplemented("getMaxBinaryLiteralLength");
}
int RemDatabaseMetaData::getMaxCharLiteralLength() {
    notImplemented("getMaxCharLiteralLength");
}
int RemDatabaseMetaData::getMaxColumnNameLength() {
    notImplemented("getMaxColumnNameLength");
}
int RemDatabaseMetaData::getMaxColumnsInGroupBy() {
    notImplemented("getMaxColumnsInGroupBy");
}
int RemDatabaseMetaData::getMaxColumnsInIndex() {
    notImplemented("getMaxColumnsInIndex");
}
int RemDatabaseMetaData::getMaxColumnsInOrderBy() {
    notImplemented("getMaxColumnsInOrderBy");
}
int RemDatabaseMetaData::getMaxColumnsInSelect() {
    notImplemented("getMaxColumnsInSelect");
}
int RemDatabaseMetaData::getMaxColumnsInTable() {
    notImplemented("getMaxColumnsInTable");
}
// The connection limit gives no count either.
int RemDatabaseMetaData::getMaxConnections() {
    notImplemented("getMaxConnections");
}
int RemDatabaseMetaData::getMaxCursorNameLength() {
    notImplemented("getMaxCursorNameLength");
}
int RemDatabaseMetaData::getMaxIndexLength() {
    notImplemented("getMaxIndexLength");
}
int RemDatabaseMetaData::getMaxSchemaNameLength() {
    notImplemented("getMaxSchemaNameLength");
}
int RemDatabaseMetaData::getMaxProcedureNameLength() {
    notImplemented("getMaxProcedureNameLength");
}
int RemDatabaseMetaData::getMaxCatalogNameLength() {
    notImplemented("getMaxCatalogNameLength");
}
// Neither the row-size limit nor whether BLOBs count toward it comes back, so the pair cannot be
// combined.
int RemDatabaseMetaData::getMaxRowSize() {
    notImplemented("getMaxRowSize");
}
bool RemDatabaseMetaData::doesMaxRowSizeIncludeBlobs() {
    notImplemented("doesMaxRowSizeIncludeBlobs");
}
int RemDatabaseMetaData::getMaxStatementLength() {
    notImplemented("getMaxStatementLength");
}
int RemDatabaseMetaData::getMaxStatements() {
    notImplemented("getMaxStatements");
}
int RemDatabaseMetaData::getMaxTableNameLength() {
    notImplemented("getMaxTableNameLength");
}
int RemDatabaseMetaData::getMaxTablesInSelect() {
    notImplemented("getMaxTablesInSelect");
}
int RemDatabaseMetaData::getMaxUserNameLength() {
    notImplemented("getMaxUserNameLength");
}
// The three transaction-scope probes all refuse.
bool RemDatabaseMetaData::supportsDataDefinitionAndDataManipulationTransactions() {
    notImplemented("supportsDataDefinitionAndDataManipulationTransactions");
}
bool RemDatabaseMetaData::supportsDataManipulationTransactionsOnly() {
    notImplemented("supportsDataManipulationTransactionsOnly");
}
bool RemDatabaseMetaData::dataDefinitionIgnoredInTransactions() {
    notImplemented("dataDefinitionIgnoredInTransactions");
}
// The catalog and pattern arguments are never read. No ResultSet is created, so there is nothing
// for the caller to close.
Kelvo::ResultSet* RemDatabaseMetaData::getSchemas(const char*, const char*) {
    notImplemented("getSchemas");
}
// The four name patterns are ignored, and a null one reaches the same throw.
Kelvo::ResultSet* RemDatabaseMetaData::getColumnPrivileges(const char*, const char*, const char*,
                                                           const char*) {
    notImplemented("getColumnPrivileges");
}
Kelvo::ResultSet* RemDatabaseMetaData::getTablePrivileges(const char*, const char*, const char*) {
    notImplemented("getTablePrivileges");
}
// The scope number and nullable flag are unread, so every combination of them throws.
Kelvo::ResultSet* RemDatabaseMetaData::getBestRowIdentifier(const char*, const char*, const char*,
                                                            int, bool) {
    notImplemented("getBestRowIdentifier");
}
Kelvo::ResultSet* RemDatabaseMetaData::getVersionColumns(const char*, const char*, const char*) {
    notImplemented("getVersionColumns");
}
// Exported keys and the six-argument cross reference below both refuse before any argument is
// looked at.
Kelvo::ResultSet* RemDatabaseMetaData::getExportedKeys(const char*, const char*, const char*) {
    notImplemented("getExportedKeys");
}
Kelvo::ResultSet* RemDatabaseMetaData::getCrossReference(const char*, const char*, const char*,
                                                         const char*, const char*, const char*) {
    notImplemented("getCrossReference");
}
// The result-set type code is ignored, so every type throws.
bool RemDatabaseMetaData::supportsResultSetType(int) {
    notImplemented("supportsResultSetType");
}
bool RemDatabaseMetaData::supportsResultSetConcurrency(int, int) {
    notImplemented("supportsResultSetConcurrency");
}
// All six visibility probes ignore their type argument and throw.
bool RemDatabaseMetaData::ownUpdatesAreVisible(int) {
    notImplemented("ownUpdatesAreVisible");
}
bool RemDatabaseMetaData::ownDeletesAreVisible(int) {
    notImplemented("ownDeletesAreVisible");
}
bool RemDatabaseMetaData::ownInsertsAreVisible(int) {
    notImplemented("ownInsertsAreVisible");
}
bool RemDatabaseMetaData::othersUpdatesAreVisible(int) {
    notImplemented("othersUpdatesAreVisible");
}
bool RemDatabaseMetaData::othersDeletesAreVisible(int) {
    notImplemented("othersDeletesAreVisible");
}
bool RemDatabaseMetaData::othersInsertsAreVisible(int) {
    notImplemented("othersInsertsAreVisible");
}
// The three change-detection probes refuse the same way.
bool RemDatabaseMetaData::updatesAreDetected(int) {
    notImplemented("updatesAreDetected");
}
bool RemDatabaseMetaData::deletesAreDetected(int) {
    notImplemented("deletesAreDetected");
}
bool RemDatabaseMetaData::insertsAreDetected(int) {
    notImplemented("insertsAreDetected");
}
// The batch-update probe refuses.
bool RemDatabaseMetaData::supportsBatchUpdates() {
    notImplemented("supportsBatchUpdates");
}
// Neither the count nor the type array is read, so a null array with any count reaches the same
// throw.
Kelvo::ResultSet* RemDatabaseMetaData::getUDTs(const char*, const char*, const char*, int,
                                               const int*) {
    notImplemented("getUDTs");
}
// No connection pointer is handed back, not even null. Code that needs the owning connection
// cannot obtain it from here.
Kelvo::Connection* RemDatabaseMetaData::getConnection() {
    notImplemented("getConnection");
}
// The savepoint, named-parameter and multiple-results probes refuse.
bool RemDatabaseMetaData::supportsSavepoints() {
    notImplemented("supportsSavepoints");
}
bool RemDatabaseMetaData::supportsNamedParameters() {
    notImplemented("supportsNamedParameters");
}
bool RemDatabaseMetaData::supportsMultipleOpenResults() {
    notImplemented("supportsMultipleOpenResults");
}
// Super-type and super-table lookups both throw without reading their patterns.
Kelvo::ResultSet* RemDatabaseMetaData::getSuperTypes(const char*, const char*, const char*) {
    notImplemented("getSuperTypes");
}
Kelvo::ResultSet* RemDatabaseMetaData::getSuperTables(const char*, const char*, const char*) {
    notImplemented("getSuperTables");
}
// All four patterns are ignored.
Kelvo::ResultSet* RemDatabaseMetaData::getAttributes(const char*, const char*, const char*,
                                                     const char*) {
    notImplemented("getAttributes");
}
// Neither the holdability probe nor the default holdability getter gives a value.
bool RemDatabaseMetaData::supportsResultSetHoldability(int) {
    notImplemented("supportsResultSetHoldability");
}
int RemDatabaseMetaData::getResultSetHoldability() {
    notImplemented("getResultSetHoldability");
}
// The major and minor version numbers both refuse, so no version pair can be formed.
int RemDatabaseMetaData::getJDBCMajorVersion() {
    notImplemented("getJDBCMajorVersion");
}
int RemDatabaseMetaData::getJDBCMinorVersion() {
    notImplemented("getJDBCMinorVersion");
}
// No SQLSTATE convention code comes back.
int RemDatabaseMetaData::getSQLStateType() {
    notImplemented("getSQLStateType");
}
bool RemDatabaseMetaData::locatorsUpdateCopy() {
    notImplemented("locatorsUpdateCopy");
}
bool RemDatabaseMetaData::supportsStatementPooling() {
    notImplemented("supportsStatementPooling");
}
// The row-id lifetime code refuses like the flags around it.
int RemDatabaseMetaData::getRowIdLifetime() {
    notImplemented("getRowIdLifetime");
}
bool RemDatabaseMetaData::supportsStoredFunctionsUsingCallSyntax() {
    notImplemented("supportsStoredFunctionsUsingCallSyntax");
}
bool RemDatabaseMetaData::autoCommitFailureClosesAllResultSets() {
    notImplemented("autoCommitFailureClosesAllResultSets");
}
// No client-info properties are listed, and no ResultSet is allocated.
Kelvo::ResultSet* RemDatabaseMetaData::getClientInfoProperties() {
    notImplemented("getClientInfoProperties");
}
// The four pattern arguments are unread.
Kelvo::ResultSet* RemDatabaseMetaData::getPseudoColumns(const char*, const char*, const char*,
                                                        const char*) {
    notImplemented("getPseudoColumns");
}
bool RemDatabaseMetaData::generatedKeyAlwaysReturned() {
    notImplemented("generatedKeyAlwaysReturned");
}
// The privilege, role and user lookups that follow all throw before reading any filter argument.
Kelvo::ResultSet* RemDatabaseMetaData::getObjectPrivileges(const char*, const char*, const char*) {
    notImplemented("getObjectPrivileges");
}
Kelvo::ResultSet* RemDatabaseMetaData::getUserRoles(const char*) {
    notImplemented("getUserRoles");
}
Kelvo::ResultSet* RemDatabaseMetaData::getRoles(const char*, const char*, const char*) {
    notImplemented("getRoles");
}
Kelvo::ResultSet* RemDatabaseMetaData::getUsers(const char*) {
    notImplemented("getUsers");
}
// Both names are ignored, and no version number comes back, including 0.
int RemDatabaseMetaData::objectVersion(const char*, const char*) {
    notImplemented("objectVersion");
}
// The last member refuses like the rest.
bool RemDatabaseMetaData::supportsStatementMetaData() {
    notImplemented("supportsStatementMetaData");
}
