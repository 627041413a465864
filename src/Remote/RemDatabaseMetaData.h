/*
 * Declares the connection's implementation of the Kelvo::DatabaseMetaData interface, created once
 * by RemConnection::getMetaData and linked back to it through a pointer that is not counted.
 * Answers come from three places: constants in the member bodies, engine values fetched by one
 * GetDatabaseMetaData request and cached in the private fields behind the loaded flag, and fresh
 * round trips for the one-integer and catalogue requests. Catalogue answers are result sets that
 * the connection creates and registers in its own tables; this object keeps none of them. Requests
 * that need a newer protocol pass through requireVersion first, which throws before any message is
 * built.
 */
#pragma once
// The connection's description of the database: fixed answers of this
// library, the engine's product description (asked for once, on first need),
// one-integer requests, and catalogue requests answered as result sets.

#include <cstdint>

#include "Foundation/StringClass.h"
#include "Kelvo/DatabaseMetaData.h"

class RemConnection;
class RemMessage;

class RemDatabaseMetaData : public Kelvo::DatabaseMetaData {
public:
    // Sends nothing; the connection owns the object and outlives it.
    explicit RemDatabaseMetaData(RemConnection* connection);
    // Destroying it sends nothing and leaves the connection untouched.
    ~RemDatabaseMetaData() override;
    // Copying is deleted: the object is reached only through the pointer getMetaData returns, and
    // the texts it hands out point into its own fields.
    RemDatabaseMetaData(const RemDatabaseMetaData&) = delete;
    RemDatabaseMetaData& operator=(const RemDatabaseMetaData&) = delete;

    bool allProceduresAreCallable() override;
    bool allTablesAreSelectable() override;
    // Returns a pointer into the connection's connect string, not a copy.
    const char* getURL() override;
    const char* getUserName() override;
    // Costs a round trip on every call.
    bool isReadOnly() override;
    bool nullsAreSortedHigh() override;
    bool nullsAreSortedLow() override;
    bool nullsAreSortedAtStart() override;
    bool nullsAreSortedAtEnd() override;
    // Both texts point into fields of this object and trigger load on first use.
    const char* getDatabaseProductName() override;
    const char* getDatabaseProductVersion() override;
    const char* getDriverName() override;
    // Built on the first call and then returned unchanged, so the pointer stays valid while the
    // object lives.
    const char* getDriverVersion() override;
    // Fixed numbers; the engine is not consulted.
    int getDriverMajorVersion() override;
    int getDriverMinorVersion() override;
    bool usesLocalFiles() override;
    bool usesLocalFilePerTable() override;
    bool supportsMixedCaseIdentifiers() override;
    bool storesUpperCaseIdentifiers() override;
    bool storesLowerCaseIdentifiers() override;
    bool storesMixedCaseIdentifiers() override;
    bool supportsMixedCaseQuotedIdentifiers() override;
    bool storesUpperCaseQuotedIdentifiers() override;
    bool storesLowerCaseQuotedIdentifiers() override;
    bool storesMixedCaseQuotedIdentifiers() override;
    const char* getIdentifierQuoteString() override;
    const char* getSQLKeywords() override;
    const char* getNumericFunctions() override;
    const char* getStringFunctions() override;
    const char* getSystemFunctions() override;
    const char* getTimeDateFunctions() override;
    const char* getSearchStringEscape() override;
    const char* getExtraNameCharacters() override;
    bool supportsAlterTableWithAddColumn() override;
    bool supportsAlterTableWithDropColumn() override;
    bool supportsColumnAliasing() override;
    bool nullPlusNonNullIsNull() override;
    bool supportsConvert(int fromType, int toType) override;
    // Answers false without asking the engine.
    bool supportsConvert() override;
    bool supportsTableCorrelationNames() override;
    bool supportsDifferentTableCorrelationNames() override;
    bool supportsExpressionsInOrderBy() override;
    bool supportsOrderByUnrelated() override;
    bool supportsGroupBy() override;
    bool supportsGroupByUnrelated() override;
    bool supportsGroupByBeyondSelect() override;
    bool supportsLikeEscapeClause() override;
    bool supportsMultipleResultSets() override;
    bool supportsMultipleTransactions() override;
    bool supportsNonNullableColumns() override;
    bool supportsMinimumSQLGrammar() override;
    bool supportsCoreSQLGrammar() override;
    bool supportsExtendedSQLGrammar() override;
    bool supportsANSI92EntryLevelSQL() override;
    bool supportsANSI92IntermediateSQL() override;
    bool supportsANSI92FullSQL() override;
    bool supportsIntegrityEnhancementFacility() override;
    bool supportsOuterJoins() override;
    bool supportsFullOuterJoins() override;
    bool supportsLimitedOuterJoins() override;
    const char* getSchemaTerm() override;
    const char* getProcedureTerm() override;
    const char* getCatalogTerm() override;
    bool isCatalogAtStart() override;
    const char* getCatalogSeparator() override;
    bool supportsSchemasInDataManipulation() override;
    bool supportsSchemasInProcedureCalls() override;
    bool supportsSchemasInTableDefinitions() override;
    bool supportsSchemasInIndexDefinitions() override;
    bool supportsSchemasInPrivilegeDefinitions() override;
    bool supportsCatalogsInDataManipulation() override;
    bool supportsCatalogsInProcedureCalls() override;
    bool supportsCatalogsInTableDefinitions() override;
    bool supportsCatalogsInIndexDefinitions() override;
    bool supportsCatalogsInPrivilegeDefinitions() override;
    bool supportsPositionedDelete() override;
    bool supportsPositionedUpdate() override;
    bool supportsSelectForUpdate() override;
    bool supportsStoredProcedures() override;
    bool supportsSubqueriesInComparisons() override;
    bool supportsSubqueriesInExists() override;
    bool supportsSubqueriesInIns() override;
    bool supportsSubqueriesInQuantifieds() override;
    bool supportsCorrelatedSubqueries() override;
    bool supportsUnion() override;
    bool supportsUnionAll() override;
    bool supportsOpenCursorsAcrossCommit() override;
    bool supportsOpenCursorsAcrossRollback() override;
    bool supportsOpenStatementsAcrossCommit() override;
    bool supportsOpenStatementsAcrossRollback() override;
    int getMaxBinaryLiteralLength() override;
    int getMaxCharLiteralLength() override;
    int getMaxColumnNameLength() override;
    int getMaxColumnsInGroupBy() override;
    int getMaxColumnsInIndex() override;
    int getMaxColumnsInOrderBy() override;
    int getMaxColumnsInSelect() override;
    int getMaxColumnsInTable() override;
    int getMaxConnections() override;
    int getMaxCursorNameLength() override;
    int getMaxIndexLength() override;
    int getMaxSchemaNameLength() override;
    int getMaxProcedureNameLength() override;
    int getMaxCatalogNameLength() override;
    int getMaxRowSize() override;
    bool doesMaxRowSizeIncludeBlobs() override;
    int getMaxStatementLength() override;
    int getMaxStatements() override;
    int getMaxTableNameLength() override;
    int getMaxTablesInSelect() override;
    int getMaxUserNameLength() override;
    // Comes from load's cached reply; it is 0 if the engine sent no isolation item.
    int getDefaultTransactionIsolation() override;
    bool supportsTransactions() override;
    // Sends the level and asks the engine again on every call.
    bool supportsTransactionIsolationLevel(int level) override;
    bool supportsDataDefinitionAndDataManipulationTransactions() override;
    bool supportsDataManipulationTransactionsOnly() override;
    // Throws on servers older than Protocol::Since::DdlCommitAnswer; otherwise answers false.
    bool dataDefinitionCausesTransactionCommit() override;
    bool dataDefinitionIgnoredInTransactions() override;
    // Both procedure requests need Protocol::Since::ProcedureCalls and send their texts
    // unconverted, with null as the null item.
    Kelvo::ResultSet* getProcedures(const char* catalog, const char* schemaPattern,
                                    const char* procedureNamePattern) override;
    Kelvo::ResultSet* getProcedureColumns(const char* catalog, const char* schemaPattern,
                                          const char* procedureNamePattern,
                                          const char* columnNamePattern) override;
    // typeCount is ignored when types is null; otherwise that many names are read from types.
    Kelvo::ResultSet* getTables(const char* catalog, const char* schemaPattern,
                                const char* tableNamePattern, int typeCount,
                                const char* const* types) override;
    Kelvo::ResultSet* getSchemas(const char* catalog, const char* schemaPattern) override;
    // The argument-free form sends only the request code.
    Kelvo::ResultSet* getSchemas() override;
    // Sends nothing: the result set is built without a reply.
    Kelvo::ResultSet* getCatalogs() override;
    Kelvo::ResultSet* getTableTypes() override;
    // Sends its four texts as given, in parameter order, with no protocol check.
    Kelvo::ResultSet* getColumns(const char* catalog, const char* schemaPattern,
                                 const char* tableNamePattern,
                                 const char* columnNamePattern) override;
    Kelvo::ResultSet* getColumnPrivileges(const char* catalog, const char* schema,
                                          const char* table,
                                          const char* columnNamePattern) override;
    Kelvo::ResultSet* getTablePrivileges(const char* catalog, const char* schemaPattern,
                                         const char* tableNamePattern) override;
    Kelvo::ResultSet* getBestRowIdentifier(const char* catalog, const char* schema,
                                           const char* table, int scope, bool nullable) override;
    Kelvo::ResultSet* getVersionColumns(const char* catalog, const char* schema,
                                        const char* table) override;
    // Primary and imported keys send catalog, schema and table, in that order.
    Kelvo::ResultSet* getPrimaryKeys(const char* catalog, const char* schema,
                                     const char* table) override;
    Kelvo::ResultSet* getImportedKeys(const char* catalog, const char* schema,
                                      const char* table) override;
    Kelvo::ResultSet* getExportedKeys(const char* catalog, const char* schema,
                                      const char* table) override;
    Kelvo::ResultSet* getCrossReference(const char* primaryCatalog, const char* primarySchema,
                                        const char* primaryTable, const char* foreignCatalog,
                                        const char* foreignSchema,
                                        const char* foreignTable) override;
    // Sends only the request code.
    Kelvo::ResultSet* getTypeInfo() override;
    Kelvo::ResultSet* getIndexInfo(const char* catalog, const char* schema, const char* table,
                                   bool unique, bool approximate) override;
    bool supportsResultSetType(int type) override;
    bool supportsResultSetConcurrency(int type, int concurrency) override;
    bool ownUpdatesAreVisible(int type) override;
    bool ownDeletesAreVisible(int type) override;
    bool ownInsertsAreVisible(int type) override;
    bool othersUpdatesAreVisible(int type) override;
    bool othersDeletesAreVisible(int type) override;
    bool othersInsertsAreVisible(int type) override;
    bool updatesAreDetected(int type) override;
    bool deletesAreDetected(int type) override;
    bool insertsAreDetected(int type) override;
    bool supportsBatchUpdates() override;
    Kelvo::ResultSet* getUDTs(const char* catalog, const char* schemaPattern,
                              const char* typeNamePattern, int typeCount,
                              const int* types) override;
    Kelvo::Connection* getConnection() override;
    bool supportsSavepoints() override;
    bool supportsNamedParameters() override;
    bool supportsMultipleOpenResults() override;
    // Answers true without asking the engine.
    bool supportsGetGeneratedKeys() override;
    Kelvo::ResultSet* getSuperTypes(const char* catalog, const char* schemaPattern,
                                    const char* typeNamePattern) override;
    Kelvo::ResultSet* getSuperTables(const char* catalog, const char* schemaPattern,
                                     const char* tableNamePattern) override;
    Kelvo::ResultSet* getAttributes(const char* catalog, const char* schemaPattern,
                                    const char* typeNamePattern,
                                    const char* attributeNamePattern) override;
    bool supportsResultSetHoldability(int holdability) override;
    int getResultSetHoldability() override;
    // Both come from the cached product description; an item the engine did not send reads as 0.
    int getDatabaseMajorVersion() override;
    int getDatabaseMinorVersion() override;
    int getJDBCMajorVersion() override;
    int getJDBCMinorVersion() override;
    int getSQLStateType() override;
    bool locatorsUpdateCopy() override;
    bool supportsStatementPooling() override;
    int getRowIdLifetime() override;
    bool supportsStoredFunctionsUsingCallSyntax() override;
    bool autoCommitFailureClosesAllResultSets() override;
    Kelvo::ResultSet* getClientInfoProperties() override;
    // Both function requests need Protocol::Since::FunctionCatalog; getFunctions sends an extra
    // empty fourth text.
    Kelvo::ResultSet* getFunctions(const char* catalog, const char* schemaPattern,
                                   const char* functionNamePattern) override;
    Kelvo::ResultSet* getFunctionColumns(const char* catalog, const char* schemaPattern,
                                         const char* functionNamePattern,
                                         const char* columnNamePattern) override;
    Kelvo::ResultSet* getPseudoColumns(const char* catalog, const char* schemaPattern,
                                       const char* tableNamePattern,
                                       const char* columnNamePattern) override;
    bool generatedKeyAlwaysReturned() override;
    Kelvo::ResultSet* getObjectPrivileges(const char* catalog, const char* schemaPattern,
                                          const char* objectNamePattern) override;
    Kelvo::ResultSet* getUserRoles(const char* userNamePattern) override;
    Kelvo::ResultSet* getRoles(const char* catalog, const char* schemaPattern,
                               const char* roleNamePattern) override;
    Kelvo::ResultSet* getUsers(const char* userNamePattern) override;
    int objectVersion(const char* schema, const char* name) override;
    bool supportsStatementMetaData() override;
    // Needs no protocol check, unlike the procedure and function requests.
    Kelvo::ResultSet* getTriggers(const char* catalog, const char* schemaPattern,
                                  const char* tableNamePattern,
                                  const char* triggerNamePattern) override;

private:
    // Asks the engine for its product description unless already answered.
    void load();
    // A catalogue request the engine must be new enough for; nothing is sent otherwise.
    void requireVersion(int version, const char* operation) const;
    // Static and never returns, so dataDefinitionCausesTransactionCommit can end with it on old
    // servers without reaching a return value.
    [[noreturn]] static void notImplemented(const char* name);

    // Set only after all five engine values are stored; while it is false, the next product getter
    // asks the engine again.
    bool loaded = false;                      // the product description has been answered
    // Used for every request, and for the answers of getURL and getUserName.
    RemConnection* connection;                // the connection that made it; not counted
    String productName;                       // from the engine; empty until given
    String productVersion;                    // from the engine; empty until given
    int32_t minorVersion = 0;                 // from the engine; 0 until given
    int32_t majorVersion = 0;                 // from the engine; 0 until given
    int32_t defaultTransactionIsolation = 0;  // from the engine; 0 until given
    // Empty until the first getDriverVersion, which tests its first character to decide whether to
    // build it.
    String driverVersion;                     // getDriverVersion's text, kept valid for the caller
};
