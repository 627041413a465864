/*
 * kelclient: the C client library. Every object is a handle: a record whose
 * first member is the library's private state, followed by a fixed table of
 * operation pointers. Call an operation through the table and pass the handle
 * itself first:
 *
 *     Kelvo_Connection* c = Kelvo_Connection_createUtf8();
 *     if (c->openDatabase(c, "test@localhost", "scott", "tiger", NULL) != 0)
 *         puts(Kelvo_Error_getLastErrorInfo()->getMessage(Kelvo_Error_getLastErrorInfo()));
 *
 * Operations return 0 on success and a negative SQL error code on failure; a
 * broken link or a reply that does not decode is always negative (-7, -36),
 * while a failure of the platform layer outside a request (a conversion,
 * say) gives that failure's small positive kind instead. Every
 * failure is also written to the calling thread's last-error record and shown
 * to the registered error callback. Getters that return a pointer return null
 * on failure.
 *
 * Memory: texts the library hands over for the caller to keep are allocated
 * with Kelvo_alloc and given back with Kelvo_free. Texts returned by getters
 * stay owned by the library and stay valid until their handle moves on or is
 * freed.
 *
 * The order of the members of every record below is fixed.
 */
#ifndef KELCLIENT_H
#define KELCLIENT_H

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#if defined(__GNUC__)
#define KELVO_C_EXPORT __attribute__((visibility("default")))
#define KELVO_C_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define KELVO_C_EXPORT
#define KELVO_C_PRINTF(f, a)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t kelvo_bool_t;

typedef struct Kelvo_Connection Kelvo_Connection;
typedef struct Kelvo_DatabaseMetaData Kelvo_DatabaseMetaData;
typedef struct Kelvo_Error Kelvo_Error;
typedef struct Kelvo_ErrorRecord Kelvo_ErrorRecord;
typedef struct Kelvo_Lob Kelvo_Lob;
typedef struct Kelvo_Options Kelvo_Options;
typedef struct Kelvo_OptionsEntry Kelvo_OptionsEntry;
typedef struct Kelvo_Temporal Kelvo_Temporal;
/* A time zone; only ever used through pointers. */
typedef struct Kelvo_Timezone Kelvo_Timezone;
/* A character converter; only ever used through pointers. */
typedef struct Kelvo_RemI18n Kelvo_RemI18n;
typedef struct Kelvo_Statement Kelvo_Statement;
typedef struct Kelvo_ResultSet Kelvo_ResultSet;
typedef struct Kelvo_ResultSetMetaData Kelvo_ResultSetMetaData;
typedef struct Kelvo_BatchResult Kelvo_BatchResult;

/* ---------------------------------------------------------------- errors */

/* One per thread: the last failure recorded on that thread. */
struct Kelvo_ErrorRecord {
    int32_t code;                 /* last status recorded; 0 when clear */
    Kelvo_Connection* connection; /* connection of the failure, or NULL */
    Kelvo_Statement* statement;   /* statement of the failure, or NULL */
    char message[4096];           /* message text; empty when clear */
    char detail[4096];            /* filled only through Kelvo_setLastErrorInfo */
    char sqlState[16];            /* SQLSTATE; empty when clear or unknown */
};

/* The thread's error handle. The text getters return NULL for empty texts. */
struct Kelvo_Error {
    Kelvo_ErrorRecord* record;
    int32_t (*getCode)(Kelvo_Error* self);
    Kelvo_Connection* (*getConnection)(Kelvo_Error* self);
    Kelvo_Statement* (*getStatement)(Kelvo_Error* self);
    const char* (*getMessage)(Kelvo_Error* self);
    const char* (*getDetail)(Kelvo_Error* self);
    const char* (*getSqlState)(Kelvo_Error* self);
};

/* Runs on the failing thread after each recording; its result becomes the
 * result of Kelvo_setLastErrorInfo. */
typedef int32_t (*Kelvo_ErrorCallback)(Kelvo_Error* error);

/* ----------------------------------------------------------- connection */

struct Kelvo_Connection {
    void* state;
    int32_t (*commit)(Kelvo_Connection* self);
    /* A new text in the local encoding (Kelvo_free it), or NULL. */
    char* (*fromDatabase)(Kelvo_Connection* self, const char* text, int32_t length);
    const char* (*getActiveEncoding)(Kelvo_Connection* self);
    int32_t (*getAutoCommit)(Kelvo_Connection* self, kelvo_bool_t* autoCommit);
    int32_t (*getConnectionVersion)(Kelvo_Connection* self);
    const char* (*getDefaultEncoding)(Kelvo_Connection* self);
    /* Owned by the connection; the same handle on every call. */
    Kelvo_DatabaseMetaData* (*getMetaData)(Kelvo_Connection* self);
    int32_t (*getTransactionIsolation)(Kelvo_Connection* self, int32_t* level);
    kelvo_bool_t (*isConnected)(Kelvo_Connection* self);
    kelvo_bool_t (*isReadOnly)(Kelvo_Connection* self);
    kelvo_bool_t (*isUtf8)(Kelvo_Connection* self);
    /* connectString: "database@host[:port]", several separated by commas,
     * tried in turn. options may be NULL and is never changed. */
    int32_t (*openDatabase)(Kelvo_Connection* self, const char* connectString, const char* user,
                            const char* password, Kelvo_Options* options);
    int32_t (*ping)(Kelvo_Connection* self);
    int32_t (*rollback)(Kelvo_Connection* self);
    int32_t (*setAutoCommit)(Kelvo_Connection* self, kelvo_bool_t autoCommit);
    int32_t (*setReadOnly)(Kelvo_Connection* self, kelvo_bool_t readOnly);
    int32_t (*setTransactionIsolation)(Kelvo_Connection* self, int32_t level);
    int32_t (*setConverter)(Kelvo_Connection* self, Kelvo_RemI18n* converter);
    int32_t (*setDefaultConverter)(Kelvo_Connection* self, Kelvo_RemI18n* converter);
    int32_t (*getProtocolVersion)(Kelvo_Connection* self);
    const char* (*getConnectString)(Kelvo_Connection* self);
    int32_t (*openDatabaseEngine)(Kelvo_Connection* self);
    int32_t (*sendStringCommand)(Kelvo_Connection* self, const char* command, const char* argument,
                                 int64_t* result);
    void* (*getEngineHandle)(Kelvo_Connection* self);
};

struct Kelvo_DatabaseMetaData {
    void* state;
    const char* (*getConnectString)(Kelvo_DatabaseMetaData* self);
    const char* (*getDatabaseProductName)(Kelvo_DatabaseMetaData* self);
    const char* (*getDatabaseProductVersion)(Kelvo_DatabaseMetaData* self);
    int32_t (*getMajorVersion)(Kelvo_DatabaseMetaData* self);
    int32_t (*getMinorVersion)(Kelvo_DatabaseMetaData* self);
};

/* ---------------------------------------------------------- large objects */

#define KELVO_LOB_BINARY 1
#define KELVO_LOB_CHARACTER 2

struct Kelvo_Lob {
    void* state;
    int64_t (*getLength)(Kelvo_Lob* self);
    /* The contents: the library's own block (a character large object
     * filled by the library ends with a NUL that getLength does not count),
     * or the bytes given to setData. */
    const char* (*getData)(Kelvo_Lob* self);
    /* Makes length bytes at data the contents, without copying them: they
     * stay the caller's, to keep while the large object is used (setLob
     * copies them) and to free. A block of the library's own stays until
     * the large object is filled again or freed. Returns 0, or a failure
     * status. */
    int32_t (*setData)(Kelvo_Lob* self, const void* data, int64_t length);
    int32_t (*getKind)(Kelvo_Lob* self);
};

/* ---------------------------------------------------------------- options */

struct Kelvo_OptionsEntry {
    char* name;
    char* value; /* NULL for an option without value */
    Kelvo_OptionsEntry* next;
};

/* A list of names and values; names compare without regard to case. */
struct Kelvo_Options {
    void* state;
    Kelvo_OptionsEntry* (*set)(Kelvo_Options* self, const char* name, const char* value);
    const char* (*get)(Kelvo_Options* self, const char* name);
    void (*clear)(Kelvo_Options* self);
    void (*copyFrom)(Kelvo_Options* self, Kelvo_Options* other);
    int32_t (*getCount)(Kelvo_Options* self);
};

/* -------------------------------------------------------------- temporals */

#define KELVO_TEMPORAL_DATE 1
#define KELVO_TEMPORAL_TIME 2
#define KELVO_TEMPORAL_TIMESTAMP 3

/* A plain value: may live in the caller's own storage (Kelvo_Temporal_init).
 * The set...Tm operations return the seconds since 1970 they computed and
 * change milliseconds only; the get...Tm operations return 0. A field out of
 * range or an unknown zone is recorded as a failure and gives INT64_MIN (set)
 * or the failure status (get), leaving the value unchanged. */
struct Kelvo_Temporal {
    int32_t kind;         /* KELVO_TEMPORAL_... */
    int32_t nanos;        /* nanoseconds part of a timestamp */
    int64_t milliseconds; /* since 1970-01-01 00:00:00 UTC; whole seconds for timestamps */
    int32_t (*getType)(Kelvo_Temporal* self);
    void (*setMilliseconds)(Kelvo_Temporal* self, int64_t milliseconds);
    int64_t (*getMilliseconds)(Kelvo_Temporal* self);
    void (*setNanos)(Kelvo_Temporal* self, int32_t nanos);
    int32_t (*getNanos)(Kelvo_Temporal* self);
    int64_t (*setTm)(Kelvo_Temporal* self, const struct tm* fields);
    int32_t (*getTm)(Kelvo_Temporal* self, struct tm* fields);
    int64_t (*setTmInZoneNamed)(Kelvo_Temporal* self, const char* zone, const struct tm* fields);
    int32_t (*getTmInZoneNamed)(Kelvo_Temporal* self, const char* zone, struct tm* fields);
    int64_t (*setTmInZone)(Kelvo_Temporal* self, Kelvo_Timezone* zone, const struct tm* fields);
    int32_t (*getTmInZone)(Kelvo_Temporal* self, Kelvo_Timezone* zone, struct tm* fields);
};

/* ------------------------------------------------------------ statements */

/* Execute flags of execute and prepare. QUERY with UPDATE, and
 * AUTOGENERATEDKEY with QUERY, are refused with -49. */
#define KELVO_AUTOGENERATEDKEY 1
#define KELVO_EXECUTEQUERY 2
#define KELVO_EXECUTEUPDATE 4

/* One row of an executed batch: its update count, or -3 with the engine's
 * message and SQLSTATE. Valid until the next executeBatch or the statement's
 * end. */
struct Kelvo_BatchResult {
    int32_t code;
    const char* message;  /* NULL for rows that succeeded */
    const char* sqlState; /* NULL for rows that succeeded */
};

/* Parameters are numbered from 1. Each result set that getResultSet or
 * getGeneratedKeys returns is the caller's to free once with
 * Kelvo_ResultSet_free, also when two calls return the same handle (each call
 * adds a use; the last free closes it); it stays valid until then, or until
 * the connection is freed. A freed result set is not handed out again:
 * getResultSet then returns NULL, getGeneratedKeys an empty result set. */
struct Kelvo_Statement {
    void* state;
    int32_t (*execute)(Kelvo_Statement* self, const char* sql, int32_t flags);
    Kelvo_ResultSet* (*getGeneratedKeys)(Kelvo_Statement* self);
    Kelvo_ResultSet* (*getResultSet)(Kelvo_Statement* self);
    int32_t (*clearParameters)(Kelvo_Statement* self);
    Kelvo_Connection* (*getConnection)(Kelvo_Statement* self);
    int32_t (*getMoreResults)(Kelvo_Statement* self);
    int64_t (*getQueryTimeout)(Kelvo_Statement* self);
    int32_t (*getUpdateCount)(Kelvo_Statement* self);
    int32_t (*setQueryTimeout)(Kelvo_Statement* self, int64_t timeout);
    int32_t (*prepare)(Kelvo_Statement* self, const char* sql, int32_t flags);
    int32_t (*executePrepared)(Kelvo_Statement* self);
    int32_t (*setString)(Kelvo_Statement* self, int32_t number, const char* text);
    int32_t (*setStringWithLength)(Kelvo_Statement* self, int32_t number, const char* text,
                                   int32_t length);
    int32_t (*setInt)(Kelvo_Statement* self, int32_t number, int32_t value);
    int32_t (*setLong)(Kelvo_Statement* self, int32_t number, int64_t value);
    /* The large object's bytes are copied into the parameter. */
    int32_t (*setLob)(Kelvo_Statement* self, int32_t number, Kelvo_Lob* lob);
    int32_t (*setBoolean)(Kelvo_Statement* self, int32_t number, int32_t value);
    int32_t (*setShort)(Kelvo_Statement* self, int32_t number, int32_t value);
    int32_t (*setChar)(Kelvo_Statement* self, int32_t number, char value);
    int32_t (*setNull)(Kelvo_Statement* self, int32_t number);
    int32_t (*setDouble)(Kelvo_Statement* self, int32_t number, double value);
    int32_t (*setTemporal)(Kelvo_Statement* self, int32_t number, Kelvo_Temporal* value);
    int32_t (*addBatch)(Kelvo_Statement* self);
    int32_t (*clearBatch)(Kelvo_Statement* self);
    int32_t (*executeBatch)(Kelvo_Statement* self, Kelvo_BatchResult** results, int32_t* count);
    int32_t (*setFetchSize)(Kelvo_Statement* self, int32_t size);
    Kelvo_ResultSetMetaData* (*getMetaData)(Kelvo_Statement* self);
};

/* ----------------------------------------------------------- result sets */

/* Columns are numbered from 1. next returns 0 on a row, 1 after the last
 * row, and a negative failure status otherwise. The getters read the current
 * row: before the first next, and after a next that returned anything but 0,
 * there is none and every getter fails with -5, SQLSTATE 24000, "no current
 * row in the result set". Texts returned end at the next call of next,
 * whatever it returns, and at Kelvo_ResultSet_free; large objects and
 * temporals handed out are the caller's and outlive both (Kelvo_Lob_free,
 * Kelvo_Temporal_free). */
struct Kelvo_ResultSet {
    void* state;
    int32_t (*getLob)(Kelvo_ResultSet* self, int32_t column, int32_t kind, Kelvo_Lob** lob);
    int32_t (*getTemporal)(Kelvo_ResultSet* self, int32_t column, int32_t kind,
                           Kelvo_Temporal** temporal);
    int32_t (*getBoolean)(Kelvo_ResultSet* self, int32_t column, kelvo_bool_t* value);
    int32_t (*getString)(Kelvo_ResultSet* self, int32_t column, const char** text);
    /* length: bytes of the text (a NUL inside the value counts), without the
     * closing NUL; in local code-page mode, UTF-16 units of a character value. */
    int32_t (*getStringWithLength)(Kelvo_ResultSet* self, int32_t column, int64_t* length,
                                   const char** text);
    int32_t (*getShort)(Kelvo_ResultSet* self, int32_t column, int16_t* value);
    int32_t (*getChar)(Kelvo_ResultSet* self, int32_t column, char* value);
    int32_t (*getDouble)(Kelvo_ResultSet* self, int32_t column, double* value);
    int32_t (*getLong)(Kelvo_ResultSet* self, int32_t column, int64_t* value);
    int32_t (*getInt)(Kelvo_ResultSet* self, int32_t column, int32_t* value);
    int32_t (*getLobByName)(Kelvo_ResultSet* self, const char* column, int32_t kind,
                            Kelvo_Lob** lob);
    int32_t (*getTemporalByName)(Kelvo_ResultSet* self, const char* column, int32_t kind,
                                 Kelvo_Temporal** temporal);
    int32_t (*getBooleanByName)(Kelvo_ResultSet* self, const char* column, kelvo_bool_t* value);
    int32_t (*getStringByName)(Kelvo_ResultSet* self, const char* column, const char** text);
    int32_t (*getStringWithLengthByName)(Kelvo_ResultSet* self, const char* column, int64_t* length,
                                         const char** text);
    int32_t (*getShortByName)(Kelvo_ResultSet* self, const char* column, int16_t* value);
    int32_t (*getCharByName)(Kelvo_ResultSet* self, const char* column, char* value);
    int32_t (*getDoubleByName)(Kelvo_ResultSet* self, const char* column, double* value);
    int32_t (*getLongByName)(Kelvo_ResultSet* self, const char* column, int64_t* value);
    int32_t (*getIntByName)(Kelvo_ResultSet* self, const char* column, int32_t* value);
    int32_t (*next)(Kelvo_ResultSet* self);
    kelvo_bool_t (*wasNull)(Kelvo_ResultSet* self);
    int32_t (*getColumnCount)(Kelvo_ResultSet* self);
    kelvo_bool_t (*isOpen)(Kelvo_ResultSet* self);
    Kelvo_ResultSetMetaData* (*getMetaData)(Kelvo_ResultSet* self);
    int32_t (*setFetchSize)(Kelvo_ResultSet* self, int32_t size);
};

/* Owned by the result set or statement that made it. */
struct Kelvo_ResultSetMetaData {
    void* state;
    const char* (*getSchemaName)(Kelvo_ResultSetMetaData* self, int32_t column);
    const char* (*getTableName)(Kelvo_ResultSetMetaData* self, int32_t column);
    const char* (*getColumnName)(Kelvo_ResultSetMetaData* self, int32_t column);
    const char* (*getColumnLabel)(Kelvo_ResultSetMetaData* self, int32_t column);
    int32_t (*getScale)(Kelvo_ResultSetMetaData* self, int32_t column);
    int32_t (*getPrecision)(Kelvo_ResultSetMetaData* self, int32_t column);
    int32_t (*getColumnDisplaySize)(Kelvo_ResultSetMetaData* self, int32_t column);
    int32_t (*getColumnType)(Kelvo_ResultSetMetaData* self, int32_t column, int32_t* type);
    const char* (*getColumnTypeName)(Kelvo_ResultSetMetaData* self, int32_t column);
    int32_t (*getColumnCount)(Kelvo_ResultSetMetaData* self);
    kelvo_bool_t (*isAutoIncrement)(Kelvo_ResultSetMetaData* self, int32_t column);
    kelvo_bool_t (*isWritable)(Kelvo_ResultSetMetaData* self, int32_t column);
    kelvo_bool_t (*isReadOnly)(Kelvo_ResultSetMetaData* self, int32_t column);
    kelvo_bool_t (*isNullable)(Kelvo_ResultSetMetaData* self, int32_t column);
    int32_t (*getDisplaySize)(Kelvo_ResultSetMetaData* self, int32_t column);
};

/* ------------------------------------------------------------- functions */

KELVO_C_EXPORT Kelvo_Connection* Kelvo_Connection_create(void);
KELVO_C_EXPORT Kelvo_Connection* Kelvo_Connection_createUtf8(void);
KELVO_C_EXPORT void Kelvo_Connection_free(Kelvo_Connection* connection);

KELVO_C_EXPORT void Kelvo_Error_clearLastErrorInfo(void);
KELVO_C_EXPORT Kelvo_Error* Kelvo_Error_getLastErrorInfo(void);
KELVO_C_EXPORT void Kelvo_Error_registerCallback(Kelvo_ErrorCallback callback);
KELVO_C_EXPORT void Kelvo_Error_setSqlState(const char* sqlState);

KELVO_C_EXPORT Kelvo_Lob* Kelvo_Lob_create(Kelvo_Connection* connection, int32_t kind);
KELVO_C_EXPORT void Kelvo_Lob_free(Kelvo_Lob* lob);

KELVO_C_EXPORT Kelvo_Options* Kelvo_Options_create(void);
KELVO_C_EXPORT void Kelvo_Options_free(Kelvo_Options* options);

KELVO_C_EXPORT void Kelvo_ResultSet_free(Kelvo_ResultSet* resultSet);

/* NULL for a NULL connection. */
KELVO_C_EXPORT Kelvo_Statement* Kelvo_Statement_create(Kelvo_Connection* connection);
KELVO_C_EXPORT void Kelvo_Statement_free(Kelvo_Statement* statement);

KELVO_C_EXPORT Kelvo_Temporal* Kelvo_Temporal_create(int32_t kind);
KELVO_C_EXPORT void Kelvo_Temporal_free(Kelvo_Temporal* temporal);
KELVO_C_EXPORT void Kelvo_Temporal_init(Kelvo_Temporal* temporal, int32_t kind);

/* NULL for a zone name the time-zone service does not know. */
KELVO_C_EXPORT Kelvo_Timezone* Kelvo_Timezone_create(const char* name);
KELVO_C_EXPORT void Kelvo_Timezone_free(Kelvo_Timezone* zone);

KELVO_C_EXPORT void* Kelvo_alloc(size_t size);
KELVO_C_EXPORT void Kelvo_free(void* block);

/* Records an error for the calling thread; returns the callback's result, or
 * code without a callback. */
KELVO_C_EXPORT int32_t Kelvo_setLastErrorInfo(int32_t code, Kelvo_Connection* connection,
                                              Kelvo_Statement* statement, const char* detail,
                                              const char* sqlState, const char* format, ...)
    KELVO_C_PRINTF(6, 7);

#ifdef __cplusplus
}
#endif

#endif /* KELCLIENT_H */
