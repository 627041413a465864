/*
 * Declares an abstract interface: apart from the destructor every member is pure virtual, so an
 * implementation has to supply all of them and callers reach them only through a pointer. The
 * members come in three shapes: bool and int queries, text getters that return const char*, and
 * catalogue queries that take text filters and return a ResultSet pointer. Some queries take an
 * int code or a flag that narrows the answer (a result set type, an isolation level, a scope, a
 * pair of type codes). No data members are declared, so everything a caller learns comes back
 * through these calls.
 */
#pragma once
// What a connection tells about the database and its catalogue: fixed
// answers of the library, the engine's product description, and catalogue
// queries answered as result sets. Texts passed in are NUL-terminated and may
// be null; texts returned stay valid while the object lives. Result sets
// returned belong to the caller, who releases them. The connection owns this
// object (Connection::getMetaData hands out the same one every time).

#include "Kelvo/Export.h"

namespace Kelvo {

// Connection and ResultSet are only declared here because the interface passes them by pointer
// alone; code that calls their members has to include their own headers.
class Connection;
class ResultSet;

// The two lifetimes differ: a returned ResultSet is a new object for the caller, while every const
// char* points into this object. A cached text has to be copied, and a result set has to be
// released even when this object stays alive.
class KELVO_EXPORT DatabaseMetaData {
public:
    // Virtual, so deleting through this base would run the implementation's destructor; callers
    // still do not delete it, because the connection owns it.
    virtual ~DatabaseMetaData();
    virtual bool allProceduresAreCallable() = 0;
    virtual bool allTablesAreSelectable() = 0;
    // The URL and user name come back as text owned by this object; copy them if they are needed
    // once the object is gone.
    virtual const char* getURL() = 0;
    virtual const char* getUserName() = 0;
    virtual bool isReadOnly() = 0;
    // There are four separate null-ordering queries. Nothing in this interface ties their answers
    // together, so ask the one that matches the question rather than deriving it from another's
    // false.
    virtual bool nullsAreSortedHigh() = 0;
    virtual bool nullsAreSortedLow() = 0;
    virtual bool nullsAreSortedAtStart() = 0;
    virtual bool nullsAreSortedAtEnd() = 0;
    // The engine's description, asked for once on first need.
    virtual const char* getDatabaseProductName() = 0;
    virtual const char* getDatabaseProductVersion() = 0;
    virtual const char* getDriverName() = 0;
    virtual const char* getDriverVersion() = 0;
    virtual int getDriverMajorVersion() = 0;
    virtual int getDriverMinorVersion() = 0;
    virtual bool usesLocalFiles() = 0;
    virtual bool usesLocalFilePerTable() = 0;
    // There are eight case queries: the first four concern plain identifiers, the last four quoted
    // ones, which getIdentifierQuoteString says keep their case.
    virtual bool supportsMixedCaseIdentifiers() = 0;
    virtual bool storesUpperCaseIdentifiers() = 0;
    virtual bool storesLowerCaseIdentifiers() = 0;
    virtual bool storesMixedCaseIdentifiers() = 0;
    virtual bool supportsMixedCaseQuotedIdentifiers() = 0;
    virtual bool storesUpperCaseQuotedIdentifiers() = 0;
    virtual bool storesLowerCaseQuotedIdentifiers() = 0;
    virtual bool storesMixedCaseQuotedIdentifiers() = 0;
    // The double quote: identifiers in double quotes keep their case.
    virtual const char* getIdentifierQuoteString() = 0;
    // Each of these returns one text whose content and separators are up to the implementation;
    // the pointer stays valid only while this object lives.
    virtual const char* getSQLKeywords() = 0;
    virtual const char* getNumericFunctions() = 0;
    virtual const char* getStringFunctions() = 0;
    virtual const char* getSystemFunctions() = 0;
    virtual const char* getTimeDateFunctions() = 0;
    virtual const char* getSearchStringEscape() = 0;
    virtual const char* getExtraNameCharacters() = 0;
    virtual bool supportsAlterTableWithAddColumn() = 0;
    virtual bool supportsAlterTableWithDropColumn() = 0;
    virtual bool supportsColumnAliasing() = 0;
    virtual bool nullPlusNonNullIsNull() = 0;
    // There are two overloads: this one asks about a conversion between two int type codes, the
    // one below about conversion in general.
    virtual bool supportsConvert(int fromType, int toType) = 0;
    virtual bool supportsConvert() = 0;
    virtual bool supportsTableCorrelationNames() = 0;
    virtual bool supportsDifferentTableCorrelationNames() = 0;
    virtual bool supportsExpressionsInOrderBy() = 0;
    virtual bool supportsOrderByUnrelated() = 0;
    virtual bool supportsGroupBy() = 0;
    virtual bool supportsGroupByUnrelated() = 0;
    virtual bool supportsGroupByBeyondSelect() = 0;
    virtual bool supportsLikeEscapeClause() = 0;
    virtual bool supportsMultipleResultSets() = 0;
    virtual bool supportsMultipleTransactions() = 0;
    virtual bool supportsNonNullableColumns() = 0;
    virtual bool supportsMinimumSQLGrammar() = 0;
    virtual bool supportsCoreSQLGrammar() = 0;
    virtual bool supportsExtendedSQLGrammar() = 0;
    virtual bool supportsANSI92EntryLevelSQL() = 0;
    virtual bool supportsANSI92IntermediateSQL() = 0;
    virtual bool supportsANSI92FullSQL() = 0;
    virtual bool supportsIntegrityEnhancementFacility() = 0;
    virtual bool supportsOuterJoins() = 0;
    virtual bool supportsFullOuterJoins() = 0;
    virtual bool supportsLimitedOuterJoins() = 0;
    virtual const char* getSchemaTerm() = 0;
    virtual const char* getProcedureTerm() = 0;
    virtual const char* getCatalogTerm() = 0;
    virtual bool isCatalogAtStart() = 0;
    virtual const char* getCatalogSeparator() = 0;
    virtual bool supportsSchemasInDataManipulation() = 0;
    virtual bool supportsSchemasInProcedureCalls() = 0;
    virtual bool supportsSchemasInTableDefinitions() = 0;
    virtual bool supportsSchemasInIndexDefinitions() = 0;
    virtual bool supportsSchemasInPrivilegeDefinitions() = 0;
    virtual bool supportsCatalogsInDataManipulation() = 0;
    virtual bool supportsCatalogsInProcedureCalls() = 0;
    virtual bool supportsCatalogsInTableDefinitions() = 0;
    virtual bool supportsCatalogsInIndexDefinitions() = 0;
    virtual bool supportsCatalogsInPrivilegeDefinitions() = 0;
    virtual bool supportsPositionedDelete() = 0;
    virtual bool supportsPositionedUpdate() = 0;
    virtual bool supportsSelectForUpdate() = 0;
    virtual bool supportsStoredProcedures() = 0;
    virtual bool supportsSubqueriesInComparisons() = 0;
    virtual bool supportsSubqueriesInExists() = 0;
    virtual bool supportsSubqueriesInIns() = 0;
    virtual bool supportsSubqueriesInQuantifieds() = 0;
    virtual bool supportsCorrelatedSubqueries() = 0;
    virtual bool supportsUnion() = 0;
    virtual bool supportsUnionAll() = 0;
    virtual bool supportsOpenCursorsAcrossCommit() = 0;
    virtual bool supportsOpenCursorsAcrossRollback() = 0;
    virtual bool supportsOpenStatementsAcrossCommit() = 0;
    virtual bool supportsOpenStatementsAcrossRollback() = 0;
    // Limits come back as plain int values, with no separate flag that tells a missing limit apart
    // from a real one.
    virtual int getMaxBinaryLiteralLength() = 0;
    virtual int getMaxCharLiteralLength() = 0;
    virtual int getMaxColumnNameLength() = 0;
    virtual int getMaxColumnsInGroupBy() = 0;
    virtual int getMaxColumnsInIndex() = 0;
    virtual int getMaxColumnsInOrderBy() = 0;
    virtual int getMaxColumnsInSelect() = 0;
    virtual int getMaxColumnsInTable() = 0;
    virtual int getMaxConnections() = 0;
    virtual int getMaxCursorNameLength() = 0;
    virtual int getMaxIndexLength() = 0;
    virtual int getMaxSchemaNameLength() = 0;
    virtual int getMaxProcedureNameLength() = 0;
    virtual int getMaxCatalogNameLength() = 0;
    virtual int getMaxRowSize() = 0;
    virtual bool doesMaxRowSizeIncludeBlobs() = 0;
    virtual int getMaxStatementLength() = 0;
    virtual int getMaxStatements() = 0;
    virtual int getMaxTableNameLength() = 0;
    virtual int getMaxTablesInSelect() = 0;
    virtual int getMaxUserNameLength() = 0;
    // Returns an int level code of the same kind that supportsTransactionIsolationLevel takes as
    // its argument.
    virtual int getDefaultTransactionIsolation() = 0;
    virtual bool supportsTransactions() = 0;
    virtual bool supportsTransactionIsolationLevel(int level) = 0;
    virtual bool supportsDataDefinitionAndDataManipulationTransactions() = 0;
    virtual bool supportsDataManipulationTransactionsOnly() = 0;
    // False; refused by engines older than protocol 22.
    virtual bool dataDefinitionCausesTransactionCommit() = 0;
    virtual bool dataDefinitionIgnoredInTransactions() = 0;
    // Procedures and their columns: engines of protocol 12 or later.
    virtual ResultSet* getProcedures(const char* catalog, const char* schemaPattern,
                                     const char* procedureNamePattern) = 0;
    // This takes four filters where getProcedures takes three; the extra one narrows the result to
    // matching columns, and any of them may be null by the header's rule for texts.
    virtual ResultSet* getProcedureColumns(const char* catalog, const char* schemaPattern,
                                           const char* procedureNamePattern,
                                           const char* columnNamePattern) = 0;
    // types: typeCount table types ("TABLE", "VIEW", ...), or null for all.
    virtual ResultSet* getTables(const char* catalog, const char* schemaPattern,
                                 const char* tableNamePattern, int typeCount,
                                 const char* const* types) = 0;
    // There are two overloads, one filtered by catalogue and schema pattern and one with no
    // arguments. Since getCatalogs is always empty there is no catalogue name to pass, and null is
    // an accepted value.
    virtual ResultSet* getSchemas(const char* catalog, const char* schemaPattern) = 0;
    virtual ResultSet* getSchemas() = 0;
    // Always empty: the database is the only catalogue.
    virtual ResultSet* getCatalogs() = 0;
    virtual ResultSet* getTableTypes() = 0;
    virtual ResultSet* getColumns(const char* catalog, const char* schemaPattern,
                                  const char* tableNamePattern, const char* columnNamePattern) = 0;
    virtual ResultSet* getColumnPrivileges(const char* catalog, const char* schema,
                                           const char* table, const char* columnNamePattern) = 0;
    virtual ResultSet* getTablePrivileges(const char* catalog, const char* schemaPattern,
                                          const char* tableNamePattern) = 0;
    // scope and nullable are an int code and a flag that narrow the columns returned; the result
    // set belongs to the caller like the others.
    virtual ResultSet* getBestRowIdentifier(const char* catalog, const char* schema,
                                            const char* table, int scope, bool nullable) = 0;
    virtual ResultSet* getVersionColumns(const char* catalog, const char* schema,
                                         const char* table) = 0;
    virtual ResultSet* getPrimaryKeys(const char* catalog, const char* schema,
                                      const char* table) = 0;
    // Imported and exported keys each take one table, while getCrossReference takes six names, a
    // catalogue, schema and table for each of its two sides.
    virtual ResultSet* getImportedKeys(const char* catalog, const char* schema,
                                       const char* table) = 0;
    virtual ResultSet* getExportedKeys(const char* catalog, const char* schema,
                                       const char* table) = 0;
    virtual ResultSet* getCrossReference(const char* primaryCatalog, const char* primarySchema,
                                         const char* primaryTable, const char* foreignCatalog,
                                         const char* foreignSchema, const char* foreignTable) = 0;
    virtual ResultSet* getTypeInfo() = 0;
    // unique: only unique indexes; approximate: statistics may be estimates.
    virtual ResultSet* getIndexInfo(const char* catalog, const char* schema, const char* table,
                                    bool unique, bool approximate) = 0;
    // Each of these takes a result set type code as int and answers for that type alone;
    // getResultSetConcurrency also takes a concurrency code.
    virtual bool supportsResultSetType(int type) = 0;
    virtual bool supportsResultSetConcurrency(int type, int concurrency) = 0;
    virtual bool ownUpdatesAreVisible(int type) = 0;
    virtual bool ownDeletesAreVisible(int type) = 0;
    virtual bool ownInsertsAreVisible(int type) = 0;
    virtual bool othersUpdatesAreVisible(int type) = 0;
    virtual bool othersDeletesAreVisible(int type) = 0;
    virtual bool othersInsertsAreVisible(int type) = 0;
    virtual bool updatesAreDetected(int type) = 0;
    virtual bool deletesAreDetected(int type) = 0;
    virtual bool insertsAreDetected(int type) = 0;
    virtual bool supportsBatchUpdates() = 0;
    // Here types are typeCount int codes, unlike getTables, whose types are texts; the two counts
    // follow the same count-then-array layout.
    virtual ResultSet* getUDTs(const char* catalog, const char* schemaPattern,
                               const char* typeNamePattern, int typeCount, const int* types) = 0;
    // Returns the connection that owns this object.
    virtual Connection* getConnection() = 0;
    virtual bool supportsSavepoints() = 0;
    virtual bool supportsNamedParameters() = 0;
    virtual bool supportsMultipleOpenResults() = 0;
    virtual bool supportsGetGeneratedKeys() = 0;
    virtual ResultSet* getSuperTypes(const char* catalog, const char* schemaPattern,
                                     const char* typeNamePattern) = 0;
    virtual ResultSet* getSuperTables(const char* catalog, const char* schemaPattern,
                                      const char* tableNamePattern) = 0;
    virtual ResultSet* getAttributes(const char* catalog, const char* schemaPattern,
                                     const char* typeNamePattern,
                                     const char* attributeNamePattern) = 0;
    virtual bool supportsResultSetHoldability(int holdability) = 0;
    virtual int getResultSetHoldability() = 0;
    // These are the engine version as two int parts, next to the text form from
    // getDatabaseProductVersion.
    virtual int getDatabaseMajorVersion() = 0;
    virtual int getDatabaseMinorVersion() = 0;
    virtual int getJDBCMajorVersion() = 0;
    virtual int getJDBCMinorVersion() = 0;
    virtual int getSQLStateType() = 0;
    virtual bool locatorsUpdateCopy() = 0;
    virtual bool supportsStatementPooling() = 0;
    virtual int getRowIdLifetime() = 0;
    virtual bool supportsStoredFunctionsUsingCallSyntax() = 0;
    virtual bool autoCommitFailureClosesAllResultSets() = 0;
    virtual ResultSet* getClientInfoProperties() = 0;
    // Functions and their columns: engines of protocol 13 or later.
    virtual ResultSet* getFunctions(const char* catalog, const char* schemaPattern,
                                    const char* functionNamePattern) = 0;
    // The column counterpart of getFunctions, with one more filter for column names.
    virtual ResultSet* getFunctionColumns(const char* catalog, const char* schemaPattern,
                                          const char* functionNamePattern,
                                          const char* columnNamePattern) = 0;
    virtual ResultSet* getPseudoColumns(const char* catalog, const char* schemaPattern,
                                        const char* tableNamePattern,
                                        const char* columnNamePattern) = 0;
    virtual bool generatedKeyAlwaysReturned() = 0;
    virtual ResultSet* getObjectPrivileges(const char* catalog, const char* schemaPattern,
                                           const char* objectNamePattern) = 0;
    // getUserRoles and getUsers take a single name pattern and no catalogue or schema, unlike
    // getRoles between them.
    virtual ResultSet* getUserRoles(const char* userNamePattern) = 0;
    virtual ResultSet* getRoles(const char* catalog, const char* schemaPattern,
                                const char* roleNamePattern) = 0;
    virtual ResultSet* getUsers(const char* userNamePattern) = 0;
    // Unlike the other catalogue calls, this answers with a bare int instead of a result set. It
    // takes a schema and a name without the Pattern suffix that filters elsewhere carry.
    virtual int objectVersion(const char* schema, const char* name) = 0;
    virtual bool supportsStatementMetaData() = 0;
    // Takes four filters in the same order as getColumns, the last one matching trigger names; the
    // returned result set is the caller's to release.
    virtual ResultSet* getTriggers(const char* catalog, const char* schemaPattern,
                                   const char* tableNamePattern,
                                   const char* triggerNamePattern) = 0;
};

}  // namespace Kelvo
