/* A C application of kelclient, built as C11 against the installed header
 * and library only. Arguments: a connect string the peer serves, one of a
 * database it does not serve, and one of a broker nobody listens on. Prints
 * "OK" when every check holds, else the first failed check. */
#define _POSIX_C_SOURCE 200809L

#include <kelclient.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

/* Only the first failed check is printed, since the post-increment compares the old count with 0;
   it is shown with the calling thread's last error code and message as they stand at that moment,
   and later failures only raise the count that main turns into the exit status. */
static void check(int holds, const char* what) {
    if (!holds && failures++ == 0) {
        Kelvo_Error* error = Kelvo_Error_getLastErrorInfo();
        const char* message = error->getMessage(error);
        printf("FAIL %s (last error %d: %s)\n", what, error->getCode(error),
               message ? message : "");
    }
}

static int lastCode(void) {
    Kelvo_Error* error = Kelvo_Error_getLastErrorInfo();
    return error->getCode(error);
}

/* A missing message counts as a mismatch rather than being passed to strcmp. */
static int lastMessageIs(const char* expected) {
    Kelvo_Error* error = Kelvo_Error_getLastErrorInfo();
    const char* message = error->getMessage(error);
    return message && strcmp(message, expected) == 0;
}

static int lastSqlStateIs(const char* expected) {
    Kelvo_Error* error = Kelvo_Error_getLastErrorInfo();
    const char* state = error->getSqlState(error);
    return state && strcmp(state, expected) == 0;
}

/* The connection survives an engine error: isolation level 99 is refused, the error's status, text
   and SQLSTATE come back as the peer sent them, and a ping afterwards must still succeed. */
static void session(const char* where) {
    Kelvo_Connection* c = Kelvo_Connection_createUtf8();
    kelvo_bool_t autoCommit = 1;
    int32_t level = 0;
    check(c != NULL, "create");
    /* NULL stands for no options; the check label names SRP as the login exchange expected here. */
    check(c->openDatabase(c, where, "scott", "tiger", NULL) == 0, "open with SRP");
    check(c->isConnected(c), "connected");
    check(strcmp(c->getActiveEncoding(c), "UTF-8") == 0, "encoding");
    check(c->setAutoCommit(c, 0) == 0, "auto-commit off");
    check(c->getAutoCommit(c, &autoCommit) == 0 && autoCommit == 0, "auto-commit read back");
    check(c->commit(c) == 0, "commit");
    check(c->rollback(c) == 0, "rollback");
    check(c->setTransactionIsolation(c, 2) == 0, "isolation set");
    check(c->getTransactionIsolation(c, &level) == 0 && level == 2, "isolation read back");
    check(c->ping(c) == 0, "ping");
    /* The peer sends HY024 with code -5: the record holds what the engine sent. */
    check(c->setTransactionIsolation(c, 99) == -5, "engine error status");
    check(lastMessageIs("unsupported transaction isolation level 99"), "engine error text");
    check(lastSqlStateIs("HY024"), "engine error SQLSTATE");
    check(c->ping(c) == 0, "ping after an engine error");
    Kelvo_Connection_free(c);
}

static int execUpdate(Kelvo_Statement* s, const char* sql) {
    return s->execute(s, sql, KELVO_EXECUTEUPDATE);
}

/* Prepared inserts of every parameter type, a batch with a failing row, and
 * the rows read back over several fetch replies (the peer sends 3 a reply). */
static void statements(const char* where) {
    Kelvo_Connection* c = Kelvo_Connection_createUtf8();
    Kelvo_Statement* s;
    Kelvo_ResultSet* r;
    Kelvo_ResultSetMetaData* meta;
    Kelvo_Lob* lob;
    Kelvo_Lob* got = NULL;
    Kelvo_Temporal stamp;
    Kelvo_Temporal* when = NULL;
    Kelvo_BatchResult* rows = NULL;
    int32_t count = 0, i32 = 0, type = 0, row;
    int64_t i64 = 0, length = 0;
    int16_t i16 = 0;
    double dbl = 0;
    const char* text = NULL;
    check(c->openDatabase(c, where, "scott", "tiger", NULL) == 0, "open for statements");
    s = Kelvo_Statement_create(c);
    check(execUpdate(
              s,
              "CREATE TABLE items (id BIGINT PRIMARY KEY, small SMALLINT, price DECIMAL(10,2), "
              "ratio DOUBLE, name VARCHAR(30), data BLOB, made TIMESTAMP, flag BOOLEAN)") == 0,
          "create table");
    check(s->prepare(s, "INSERT INTO items VALUES (?, ?, ?, ?, ?, ?, ?, ?)", KELVO_EXECUTEUPDATE) ==
              0,
          "prepare");
    /* One binary LOB of three bytes is bound to every row and freed only after the last insert. */
    lob = Kelvo_Lob_create(c, KELVO_LOB_BINARY);
    lob->setData(lob, "\001\002\003", 3);
    Kelvo_Temporal_init(&stamp, KELVO_TEMPORAL_TIMESTAMP);
    stamp.setMilliseconds(&stamp, 1700000000250LL);
    for (row = 1; row <= 7; ++row) {
        /* Ids are INT64_MAX, then INT64_MIN, then 3 to 7, so ORDER BY id reads INT64_MIN, 3, 4, 5,
           6, 7, INT64_MAX. */
        s->setLong(s, 1, row == 1 ? INT64_MAX : row == 2 ? INT64_MIN : row);
        /* Row 1 (INT64_MAX) gets -1 and rows 3 to 7 get -id, which is exactly what the smallint
           check on read-back expects. */
        s->setShort(s, 2, -row);
        s->setString(s, 3, "12.5");
        s->setDouble(s, 4, 1.0 / 3);
        /* Six bytes of UTF-8, checked later as length 6. */
        s->setString(s, 5, "gr\xc3\xbc\xc3\x9f");
        s->setLob(s, 6, lob);
        s->setTemporal(s, 7, &stamp);
        /* Odd rows store true, so the boolean read back as an int equals id % 2, including
           INT64_MAX, which is odd like row 1. */
        s->setBoolean(s, 8, row % 2);
        /* Row 7 overrides its name with NULL after binding it, so on read-back id 7 must report
           wasNull instead of the text. */
        if (row == 7)
            s->setNull(s, 5);
        check(s->executePrepared(s) == 0, "insert");
    }
    Kelvo_Lob_free(lob);
    /* Id 100 is new, but id 3 already exists, so the batch returns -52 with per-row codes 1 and
       -3, the latter with SQLSTATE 23000. */
    check(s->prepare(s, "INSERT INTO items (id) VALUES (?)", KELVO_EXECUTEUPDATE) == 0,
          "prepare batch");
    s->setLong(s, 1, 100);
    s->addBatch(s);
    s->setLong(s, 1, 3); /* already there */
    s->addBatch(s);
    check(s->executeBatch(s, &rows, &count) == -52 && count == 2, "batch status");
    check(rows[0].code == 1 && rows[1].code == -3 && strcmp(rows[1].sqlState, "23000") == 0,
          "batch rows");

    check(s->execute(
              s,
              "SELECT id, small, price, ratio, name, data, made, flag FROM items WHERE id <> 100 "
              "ORDER BY id",
              KELVO_EXECUTEQUERY) == 0,
          "query");
    r = s->getResultSet(s);
    check(r != NULL && r->getColumnCount(r) == 8, "result columns");
    /* The INT64_MIN row is read outside the loop because the loop's smallint formula,
       -(int16_t)id, would not give that row's stored -2. */
    check(r->next(r) == 0 && r->getLong(r, 1, &i64) == 0 && i64 == INT64_MIN, "bigint minimum");
    /* With 3 rows a reply, the seven rows take three fetch replies; starting at 2 and stepping
       once per row, row ends at 8 with i64 holding INT64_MAX. */
    for (row = 2; r->next(r) == 0; ++row) {
        check(r->getLong(r, 1, &i64) == 0, "id");
        check(r->getShortByName(r, "SMALL", &i16) == 0 &&
                  i16 == (i64 == INT64_MAX ? -1 : -(int16_t)i64),
              "smallint");
        /* DECIMAL(10,2) turns the bound "12.5" into "12.50". */
        check(r->getString(r, 3, &text) == 0 && strcmp(text, "12.50") == 0, "decimal text");
        /* Exact equality: the double must come back bit for bit. */
        check(r->getDouble(r, 4, &dbl) == 0 && dbl == 1.0 / 3, "double");
        check(r->getStringWithLength(r, 5, &length, &text) == 0, "varchar");
        check(i64 == 7 ? r->wasNull(r) : length == 6 && strcmp(text, "gr\xc3\xbc\xc3\x9f") == 0,
              "utf-8 text");
        /* Each fetched LOB and temporal belongs to this code and is freed every iteration. */
        check(r->getLob(r, 6, KELVO_LOB_BINARY, &got) == 0 && got->getLength(got) == 3, "bytes");
        Kelvo_Lob_free(got);
        check(r->getTemporal(r, 7, KELVO_TEMPORAL_TIMESTAMP, &when) == 0 &&
                  when->getMilliseconds(when) == 1700000000250LL,
              "timestamp");
        Kelvo_Temporal_free(when);
        check(r->getInt(r, 8, &i32) == 0 && i32 == (int32_t)(i64 % 2), "boolean");
    }
    /* Prints the actual counts before the check so a mismatch shows how far the read got. */
    if (row != 8 || i64 != INT64_MAX)
        printf("rows %d last id %lld\n", row, (long long)i64);
    check(row == 8 && i64 == INT64_MAX, "rows over several replies");
    meta = r->getMetaData(r);
    check(meta != NULL && meta->getColumnCount(meta) == 8, "metadata");
    /* Column indexes start at 1; the name comes back in lower case as created, while the by-name
       lookup above was given "SMALL". */
    check(strcmp(meta->getColumnName(meta, 5), "name") == 0 && meta->getScale(meta, 3) == 2,
          "column names");
    /* -5 is the type code expected for the BIGINT id column. */
    check(meta->getColumnType(meta, 1, &type) == 0 && type == -5, "column type");
    Kelvo_ResultSet_free(r);
    Kelvo_Statement_free(s);
    Kelvo_Connection_free(c);
}

/* The status returned, the recorded code, text and SQLSTATE must all match, and the connection
   must stay unopened; the expected text also serves as the check label. */
static void failedOpen(const char* where, const char* password, int code, const char* state,
                       const char* text) {
    Kelvo_Connection* c = Kelvo_Connection_createUtf8();
    check(c->openDatabase(c, where, "scott", password, NULL) == code, "failed open status");
    check(lastCode() == code, "failed open code");
    check(lastMessageIs(text), text);
    check(lastSqlStateIs(state), "failed open SQLSTATE");
    check(!c->isConnected(c), "unopened after a failure");
    Kelvo_Connection_free(c);
}

static pthread_barrier_t recorded;

/* Each thread records its own code (-3 or -4) and text, then waits; since both have written before
   either reads, a record shared between threads would show the other thread's values. */
static void* recordOnThread(void* argument) {
    int code = *(int*)argument;
    char text[32];
    snprintf(text, sizeof text, "thread %d", code);
    /* Passing the text through "%s" keeps it from being read as a format string. */
    Kelvo_setLastErrorInfo(code, NULL, NULL, NULL, NULL, "%s", text);
    pthread_barrier_wait(&recorded); /* both threads have recorded before either reads */
    check(lastCode() == code && lastMessageIs(text), "own thread's error record");
    return NULL;
}

static int callbackCalls = 0;

/* Its return value replaces the status of the call that recorded the error: 42 for -7, 43 for
   anything else. */
static int32_t callback(Kelvo_Error* error) {
    ++callbackCalls;
    return error->getCode(error) == -7 ? 42 : 43;
}

/* argv[1] is served by the peer, argv[2] names an unserved database, and argv[3] a broker nobody
   listens on; the program exits with 2 on bad usage and 1 on any failed check. */
int main(int argc, char** argv) {
    char text[512];
    pthread_t threads[2];
    int codes[2] = {-3, -4};
    Kelvo_Connection* unopened;
    int i;
    if (argc != 4) {
        printf("FAIL usage\n");
        return 2;
    }
    session(argv[1]);
    statements(argv[1]);
    failedOpen(argv[1], "wrong", -13, "58000", "Authentication failed");
    snprintf(text, sizeof text, "no Kelvo nodes are available for database '%s'", argv[2]);
    failedOpen(argv[2], "tiger", -10, "08000", text);
    snprintf(text, sizeof text, "can't find broker for database '%s'", argv[3]);
    failedOpen(argv[3], "tiger", -10, "08000", text);

    /* The count of 2 must match the number of threads, or each wait would block forever. */
    pthread_barrier_init(&recorded, NULL, 2);
    for (i = 0; i < 2; ++i)
        pthread_create(&threads[i], NULL, recordOnThread, &codes[i]);
    for (i = 0; i < 2; ++i)
        pthread_join(threads[i], NULL);
    pthread_barrier_destroy(&recorded);

    /* A ping on an unopened connection fails with -7, which the callback turns into 42; after
       unregistering with NULL, the same ping returns the raw -7. */
    Kelvo_Error_registerCallback(callback);
    unopened = Kelvo_Connection_createUtf8();
    check(unopened->ping(unopened) == 42, "callback's result returned");
    check(Kelvo_setLastErrorInfo(-5, NULL, NULL, NULL, NULL, "x") == 43,
          "callback's result from setLastErrorInfo");
    check(callbackCalls == 2, "callback ran for each recording");
    Kelvo_Error_registerCallback(NULL);
    check(unopened->ping(unopened) == -7, "status without callback");
    Kelvo_Connection_free(unopened);

    if (failures == 0)
        printf("OK\n");
    return failures == 0 ? 0 : 1;
}
