/* The C library against a peer that misbehaves, one case a run:
 *
 *     c_fault_program CASE CONNECT-STRING
 *
 * c_faults_test.py starts the peer with the faults each case needs and a
 * table t (id INTEGER, name VARCHAR(20)) holding the rows 1 "one" to 7
 * "seven". Prints "OK" when every check holds, else a line per failed check. */
#define _POSIX_C_SOURCE 200809L

#include <kelclient.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int failures = 0;

static void check(int holds, const char* what) {
    if (!holds) {
        Kelvo_Error* error = Kelvo_Error_getLastErrorInfo();
        const char* message = error->getMessage(error);
        ++failures;
        printf("FAIL %s (last error %d: %s)\n", what, error->getCode(error),
               message ? message : "");
    }
}

static int lastCode(void) {
    Kelvo_Error* error = Kelvo_Error_getLastErrorInfo();
    return error->getCode(error);
}

static int lastIs(int code, const char* sqlState, const char* message) {
    Kelvo_Error* error = Kelvo_Error_getLastErrorInfo();
    const char* state = error->getSqlState(error);
    const char* text = error->getMessage(error);
    return error->getCode(error) == code && (!sqlState || (state && strcmp(state, sqlState) == 0)) &&
           (!message || (text && strcmp(text, message) == 0));
}

static Kelvo_Connection* openUtf8(const char* where) {
    Kelvo_Connection* c = Kelvo_Connection_createUtf8();
    if (c->openDatabase(c, where, "scott", "tiger", NULL) != 0) {
        check(0, "open");
        Kelvo_Connection_free(c);
        exit(1);
    }
    return c;
}

static Kelvo_ResultSet* query(Kelvo_Statement* s, const char* sql) {
    Kelvo_ResultSet* r = NULL;
    check(s->execute(s, sql, KELVO_EXECUTEQUERY) == 0, sql);
    r = s->getResultSet(s);
    check(r != NULL, "result set");
    return r;
}

/* ------------------------------------------------------------ no current row */

#define NO_ROW_TEXT "no current row in the result set"

/* Every getter, by number and by name, fails with the no-row error and
 * leaves its out-pointer cleared where it clears one. */
static void gettersRefuse(Kelvo_ResultSet* r, const char* when) {
    char what[128];
    Kelvo_Lob* lob = (Kelvo_Lob*)&lob;
    Kelvo_Temporal* temporal = (Kelvo_Temporal*)&temporal;
    kelvo_bool_t flag = 0;
    const char* text = "x";
    int64_t length = 5, i64 = 0;
    int16_t i16 = 0;
    char ch = 0;
    double dbl = 0;
    int32_t i32 = 0;
    struct {
        const char* name;
        int32_t status;
    } rows[20];
    int n = 0, i;
#define GETTER(call) (rows[n].name = #call, rows[n++].status = (call))
    GETTER(r->getLob(r, 1, KELVO_LOB_BINARY, &lob));
    GETTER(r->getTemporal(r, 1, KELVO_TEMPORAL_DATE, &temporal));
    GETTER(r->getBoolean(r, 1, &flag));
    GETTER(r->getString(r, 2, &text));
    GETTER(r->getStringWithLength(r, 2, &length, &text));
    GETTER(r->getShort(r, 1, &i16));
    GETTER(r->getChar(r, 1, &ch));
    GETTER(r->getDouble(r, 1, &dbl));
    GETTER(r->getLong(r, 1, &i64));
    GETTER(r->getInt(r, 1, &i32));
    GETTER(r->getLobByName(r, "name", KELVO_LOB_CHARACTER, &lob));
    GETTER(r->getTemporalByName(r, "id", KELVO_TEMPORAL_TIME, &temporal));
    GETTER(r->getBooleanByName(r, "id", &flag));
    GETTER(r->getStringByName(r, "NAME", &text));
    GETTER(r->getStringWithLengthByName(r, "name", &length, &text));
    GETTER(r->getShortByName(r, "id", &i16));
    GETTER(r->getCharByName(r, "id", &ch));
    GETTER(r->getDoubleByName(r, "id", &dbl));
    GETTER(r->getLongByName(r, "id", &i64));
    GETTER(r->getIntByName(r, "ID", &i32));
#undef GETTER
    for (i = 0; i < n; ++i) {
        snprintf(what, sizeof what, "%s: %s", when, rows[i].name);
        check(rows[i].status == -5, what);
    }
    /* The last one recorded its failure like every one before it. */
    snprintf(what, sizeof what, "%s: the no-row record", when);
    check(lastIs(-5, "24000", NO_ROW_TEXT), what);
    check(lob == NULL && temporal == NULL && text == NULL && length == 0, "out-pointers cleared");
}

/* Before the first row, after the last, and after a fetch the link broke:
 * the getters refuse, and what the handle still answers stays right. */
static void noCurrentRow(const char* where) {
    Kelvo_Connection* c = openUtf8(where);
    Kelvo_Statement* s1 = Kelvo_Statement_create(c);
    Kelvo_Statement* s2 = Kelvo_Statement_create(c);
    Kelvo_ResultSet* r;
    int32_t id = 0, rows = 0;
    const char* sql = "SELECT id, name FROM t WHERE id <= 4 ORDER BY id";

    r = query(s1, sql); /* requests 1 and 2: rows 1 to 3 */
    gettersRefuse(r, "before the first row");
    while (r->next(r) == 0) /* request 3: row 4 and the end */
        check(r->getInt(r, 1, &id) == 0 && id == ++rows, "rows in order");
    check(rows == 4, "four rows");
    gettersRefuse(r, "after the last row");
    check(r->getColumnCount(r) == 2 && r->isOpen(r), "the handle still answers");

    r = query(s2, sql); /* requests 4 and 5 */
    for (rows = 0; rows < 3; ++rows)
        check(r->next(r) == 0, "rows of the first reply");
    check(r->next(r) == -7 && lastCode() == -7, "the fetch whose link drops"); /* request 6 */
    gettersRefuse(r, "after a failed fetch");
    check(r->getColumnCount(r) == 2 && r->isOpen(r), "the failed handle still answers");
    {
        /* Every operation that needs the engine fails with -7 on the dropped link. */
        int64_t result = 0;
        kelvo_bool_t flag = 0;
        int32_t level = 0;
        struct {
            const char* name;
            int32_t status;
        } rows[10];
        int n = 0, i;
#define OPERATION(call) (rows[n].name = #call, rows[n++].status = (call))
        OPERATION(r->next(r));
        OPERATION(r->setFetchSize(r, 10));
        OPERATION(s2->execute(s2, "SELECT id FROM t", KELVO_EXECUTEQUERY));
        OPERATION(s1->prepare(s1, "SELECT id FROM t WHERE id = ?", 0));
        OPERATION(c->commit(c));
        OPERATION(c->rollback(c));
        OPERATION(c->ping(c));
        OPERATION(c->getAutoCommit(c, &flag));
        OPERATION(c->getTransactionIsolation(c, &level));
        OPERATION(c->sendStringCommand(c, "a", "b", &result));
#undef OPERATION
        for (i = 0; i < n; ++i)
            check(rows[i].status == -7, rows[i].name);
    }
    Kelvo_Statement_free(s1);
    Kelvo_Statement_free(s2);
    Kelvo_Connection_free(c);
}

/* A fetch whose reply is not wire data fails with a negative status; the
 * following fetch asks again and its row is readable. */
static void fetchMalformed(const char* where) {
    Kelvo_Connection* c = openUtf8(where);
    Kelvo_Statement* s = Kelvo_Statement_create(c);
    Kelvo_ResultSet* r = query(s, "SELECT id, name FROM t ORDER BY id");
    int32_t id = 0, status, rows;
    const char* text = NULL;
    int64_t length = 0;
    for (rows = 0; rows < 3; ++rows)
        check(r->next(r) == 0, "rows of the first reply");
    status = r->next(r); /* request 3: rows 4 to 6, spoilt */
    check(status == -36 && lastIs(-36, "58000", NULL), "malformed fetch: -36, recorded");
    gettersRefuse(r, "after a malformed fetch");
    check(r->next(r) == 0, "the next fetch"); /* request 4: row 7 */
    check(r->getInt(r, 1, &id) == 0 && id == 7, "its row is readable");
    check(r->getStringWithLength(r, 2, &length, &text) == 0 && length == 5 &&
              strcmp(text, "seven") == 0,
          "its text is readable");
    check(r->next(r) == 1, "then the end");
    Kelvo_ResultSet_free(r);
    Kelvo_Statement_free(s);
    Kelvo_Connection_free(c);
}

/* ------------------------------------------------------- malformed replies */

/* The peer's fault hits the reply to request 1 (prepare) or 2 (the query
 * after its statement was made), or request 3 (the query's metadata). */
static void prepareCountTooLarge(const char* where) {
    Kelvo_Connection* c = openUtf8(where);
    Kelvo_Statement* s = Kelvo_Statement_create(c);
    check(s->prepare(s, "SELECT ? FROM t", 0) == -36 && lastIs(-36, "58000", NULL),
          "65000 parameters for one '?': -36");
    Kelvo_Statement_free(s);
    Kelvo_Connection_free(c);
}

static void prepareTruncated(const char* where) {
    Kelvo_Connection* c = openUtf8(where);
    Kelvo_Statement* s = Kelvo_Statement_create(c);
    check(s->prepare(s, "SELECT id FROM t WHERE id = ?", 0) == -36 && lastCode() == -36,
          "a prepare reply cut short: -36");
    Kelvo_Statement_free(s);
    Kelvo_Connection_free(c);
}

static void queryColumnCountTooLarge(const char* where) {
    Kelvo_Connection* c = openUtf8(where);
    Kelvo_Statement* s = Kelvo_Statement_create(c);
    check(s->execute(s, "SELECT id, name FROM t", KELVO_EXECUTEQUERY) == -36 && lastCode() == -36,
          "a column count the reply cannot hold: -36");
    check(s->getResultSet(s) == NULL, "no result set");
    Kelvo_Statement_free(s);
    Kelvo_Connection_free(c);
}

static void metaDataTruncated(const char* where) {
    Kelvo_Connection* c = openUtf8(where);
    Kelvo_Statement* s = Kelvo_Statement_create(c);
    Kelvo_ResultSet* r = query(s, "SELECT id, name FROM t");
    Kelvo_Error_clearLastErrorInfo();
    check(r->getMetaData(r) == NULL && lastCode() == -36, "metadata reply cut short: -36");
    Kelvo_ResultSet_free(r);
    Kelvo_Statement_free(s);
    Kelvo_Connection_free(c);
}

/* ------------------------------------------------------------- long texts */

/* Texts longer than any small buffer reach the record whole: a column name
 * of 1000 letters, and a batch row refused by a check constraint whose name
 * has 800 (table c of the peer's database). */
static void longTexts(const char* where) {
    Kelvo_Connection* c = openUtf8(where);
    Kelvo_Statement* s = Kelvo_Statement_create(c);
    Kelvo_ResultSet* r = query(s, "SELECT id FROM t");
    Kelvo_Error* error = Kelvo_Error_getLastErrorInfo();
    Kelvo_BatchResult* rows = NULL;
    char name[1001], expected[1100];
    int32_t id = 0, count = 0;
    memset(name, 'n', 1000);
    name[1000] = 0;
    snprintf(expected, sizeof expected, "invalid ResultSet column name \"%s\"", name);
    check(r->next(r) == 0 && r->getIntByName(r, name, &id) == -5, "unknown name");
    check(lastIs(-5, NULL, expected), "the whole name in the message");
    Kelvo_ResultSet_free(r);

    check(s->prepare(s, "INSERT INTO c VALUES (?)", KELVO_EXECUTEUPDATE) == 0, "prepare");
    s->setInt(s, 1, -1);
    s->addBatch(s);
    check(s->executeBatch(s, &rows, &count) == -52 && count == 1 && rows[0].code == -3,
          "the row fails");
    memset(name, 'k', 800);
    name[800] = 0;
    check(strstr(rows[0].message, name) != NULL, "the whole constraint name in the row");
    check(strcmp(error->getMessage(error), rows[0].message) == 0 &&
              strlen(error->getMessage(error)) > 800,
          "the record holds the row's whole message");
    Kelvo_Statement_free(s);
    Kelvo_Connection_free(c);
}

/* A text with a NUL inside keeps its whole byte length both ways; a negative
 * length is refused as the C++ setter refuses it. */
static void nulInside(const char* where) {
    Kelvo_Connection* c = openUtf8(where);
    Kelvo_Statement* s = Kelvo_Statement_create(c);
    Kelvo_ResultSet* r;
    const char* text = NULL;
    int64_t length = 0;
    check(s->prepare(s, "INSERT INTO t VALUES (?, ?)", KELVO_EXECUTEUPDATE) == 0, "prepare");
    s->setInt(s, 1, 30);
    check(s->setStringWithLength(s, 2, "abc", -1) == -5 &&
              lastIs(-5, NULL, "invalid string length (-1) for parameter 2"),
          "a negative length");
    check(s->setStringWithLength(s, 2, "abc\0defgh", 9) == 0 && s->executePrepared(s) == 0,
          "insert nine bytes");
    r = query(s, "SELECT name FROM t WHERE id = 30");
    check(r->next(r) == 0 && r->getStringWithLength(r, 1, &length, &text) == 0, "read back");
    check(length == 9 && text && memcmp(text, "abc\0defgh", 10) == 0, "nine bytes and a NUL");
    Kelvo_ResultSet_free(r);
    Kelvo_Statement_free(s);
    Kelvo_Connection_free(c);
}

/* ---------------------------------------------------------------- fail-over */

/* CONNECT-STRING names two brokers of one peer; the first misbehaves. Alone
 * it fails with -7; with the second after it, the open goes on to that one. */
static void failOver(const char* where) {
    Kelvo_Connection* c = Kelvo_Connection_createUtf8();
    char first[256];
    size_t length = strcspn(where, ",");
    snprintf(first, sizeof first, "%.*s", (int)length, where);
    check(c->openDatabase(c, first, "scott", "tiger", NULL) == -7 && lastCode() == -7,
          "the first broker alone: -7");
    check(!c->isConnected(c), "unopened");
    check(c->openDatabase(c, where, "scott", "tiger", NULL) == 0, "fail-over to the second");
    check(c->isConnected(c) && c->ping(c) == 0, "open on the second");
    Kelvo_Connection_free(c);
}

/* ------------------------------------------------------------------ threads */

#define THREADS 8
#define ROUNDS 20

static Kelvo_Connection* shared;
static int threadFailures[THREADS];
static pthread_barrier_t allQueried;

/* Each timestamp of table d read as text equals the peer's own local text
 * of it beside it (America/New_York, both sides of a daylight change). The
 * threads read their rows at once: each waits until every thread's query
 * has its rows. */
static int wrongDates(Kelvo_Statement* s) {
    Kelvo_ResultSet* r = NULL;
    int rows = 0, wrong = 0;
    if (s->execute(s, "SELECT ts, local FROM d", KELVO_EXECUTEQUERY) == 0)
        r = s->getResultSet(s);
    pthread_barrier_wait(&allQueried);
    if (!r)
        return 1;
    while (r->next(r) == 0) {
        const char* text = NULL;
        const char* local = NULL;
        ++rows;
        if (r->getString(r, 1, &text) != 0 || r->getString(r, 2, &local) != 0 || !text ||
            !local || strcmp(text, local) != 0) {
            if (wrong++ == 0)
                printf("FAIL row %d: %s, the peer says %s\n", rows, text ? text : "(none)",
                       local ? local : "(none)");
        }
    }
    if (wrong)
        printf("FAIL %d of %d texts wrong\n", wrong, rows);
    Kelvo_ResultSet_free(r);
    return wrong + (rows != 2000);
}

/* One statement of its own on the shared connection: queries read whole,
 * dates formatted, result sets and prepared inserts made and freed, again
 * and again. */
static void* ownStatement(void* argument) {
    int index = (int)(size_t)argument, round;
    for (round = 0; round < ROUNDS; ++round) {
        Kelvo_Statement* s = Kelvo_Statement_create(shared);
        Kelvo_ResultSet* r;
        int rows = 0;
        threadFailures[index] += wrongDates(s);
        if (s->execute(s, "SELECT id, name FROM t WHERE id <= 7", KELVO_EXECUTEQUERY) != 0 ||
            (r = s->getResultSet(s)) == NULL) {
            ++threadFailures[index];
            Kelvo_Statement_free(s);
            continue;
        }
        while (r->next(r) == 0)
            ++rows;
        threadFailures[index] += rows != 7;
        Kelvo_ResultSet_free(r);
        threadFailures[index] += s->prepare(s, "INSERT INTO t VALUES (?, ?)", 0) != 0;
        s->setInt(s, 1, 100 + index * ROUNDS + round);
        s->setString(s, 2, "thread");
        threadFailures[index] += s->executePrepared(s) != 0;
        Kelvo_Statement_free(s);
    }
    return NULL;
}

/* The shared connection, in America/New_York. */
static void openShared(const char* where) {
    Kelvo_Options* options = Kelvo_Options_create();
    shared = Kelvo_Connection_createUtf8();
    options->set(options, "TimeZone", "America/New_York");
    if (shared->openDatabase(shared, where, "scott", "tiger", options) != 0) {
        check(0, "open in America/New_York");
        exit(1);
    }
    Kelvo_Options_free(options);
}

static void sharedConnectionThreads(const char* where) {
    pthread_t threads[THREADS];
    int i;
    openShared(where);
    pthread_barrier_init(&allQueried, NULL, THREADS);
    for (i = 0; i < THREADS; ++i)
        pthread_create(&threads[i], NULL, ownStatement, (void*)(size_t)i);
    for (i = 0; i < THREADS; ++i) {
        pthread_join(threads[i], NULL);
        check(threadFailures[i] == 0, "every round of a thread");
    }
    pthread_barrier_destroy(&allQueried);
    Kelvo_Connection_free(shared);
}

/* ------------------------------------------- dates at thread and process end */

/* Table d's next row read on a connection in America/New_York: its ts as
 * text, and as fields in that zone by name and through a zone handle, equal
 * the peer's local text beside it. Returns the number of wrong readings. */
static Kelvo_Timezone* newYork;

static int nextDateWrong(Kelvo_ResultSet* r) {
    const char* text = NULL;
    const char* local = NULL;
    Kelvo_Temporal* stamp = NULL;
    struct tm named, held;
    char shown[2][32] = {"", ""};
    int wrong = 1;
    memset(&named, 0, sizeof named);
    memset(&held, 0, sizeof held);
    if (r->next(r) == 0 && r->getString(r, 1, &text) == 0 && r->getString(r, 2, &local) == 0 &&
        r->getTemporal(r, 1, KELVO_TEMPORAL_TIMESTAMP, &stamp) == 0 &&
        stamp->getTmInZoneNamed(stamp, "America/New_York", &named) == 0 &&
        stamp->getTmInZone(stamp, newYork, &held) == 0) {
        strftime(shown[0], sizeof shown[0], "%Y-%m-%d %H:%M:%S", &named);
        strftime(shown[1], sizeof shown[1], "%Y-%m-%d %H:%M:%S", &held);
        wrong = strcmp(text, local) != 0 || strcmp(shown[0], local) != 0 ||
                strcmp(shown[1], local) != 0;
    }
    if (wrong)
        printf("FAIL %s / %s / %s, the peer says %s\n", text ? text : "(none)", shown[0], shown[1],
               local ? local : "(none)");
    Kelvo_Temporal_free(stamp);
    return wrong;
}

static Kelvo_ResultSet* datesOf(Kelvo_Statement* s) {
    Kelvo_ResultSet* r = NULL;
    if (s->execute(s, "SELECT ts, local FROM d", KELVO_EXECUTEQUERY) == 0)
        r = s->getResultSet(s);
    return r;
}

/* What a thread leaves to one of its key destructors: a statement of its
 * own, read on where the thread stopped. */
struct Leftover {
    pthread_key_t key;
    Kelvo_Statement* s;
    Kelvo_ResultSet* r;
    int passes;
    int* failures; /* the thread's count */
};

/* Made before the library's first use and after it, so that their
 * destructors run on either side of the library's own. */
static pthread_key_t keyBefore, keyAfter;

/* Reads a row, then arms itself once more: its second pass comes after every
 * other key destructor of the thread has run once. */
static void readAtThreadEnd(void* value) {
    struct Leftover* left = value;
    *left->failures += nextDateWrong(left->r);
    if (++left->passes < 2 && pthread_setspecific(left->key, left) == 0)
        return;
    *left->failures += left->passes != 2;
    Kelvo_ResultSet_free(left->r);
    Kelvo_Statement_free(left->s);
    free(left);
}

static void* leaveDatesBehind(void* argument) {
    int* failures = argument;
    pthread_key_t keys[2];
    int i, row;
    keys[0] = keyBefore;
    keys[1] = keyAfter;
    for (i = 0; i < 2; ++i) {
        struct Leftover* left = calloc(1, sizeof *left);
        left->key = keys[i];
        left->s = Kelvo_Statement_create(shared);
        left->r = datesOf(left->s);
        left->failures = failures;
        if (!left->r) {
            ++*failures;
            Kelvo_Statement_free(left->s);
            free(left);
            continue;
        }
        for (row = 0; row < 20; ++row)
            *failures += nextDateWrong(left->r);
        pthread_setspecific(keys[i], left);
    }
    return NULL;
}

/* Threads that formatted dates in their body read on from their key
 * destructors, before and after the library's own thread end. */
static void datesAtThreadEnd(const char* where) {
    pthread_t threads[THREADS];
    Kelvo_Statement* s;
    Kelvo_ResultSet* r;
    int i;
    pthread_key_create(&keyBefore, readAtThreadEnd);
    openShared(where);
    newYork = Kelvo_Timezone_create("America/New_York");
    s = Kelvo_Statement_create(shared);
    r = datesOf(s);
    check(r && nextDateWrong(r) == 0, "a date on the main thread");
    pthread_key_create(&keyAfter, readAtThreadEnd);
    for (i = 0; i < THREADS; ++i)
        pthread_create(&threads[i], NULL, leaveDatesBehind, &threadFailures[i]);
    for (i = 0; i < THREADS; ++i) {
        pthread_join(threads[i], NULL);
        check(threadFailures[i] == 0, "every date of a thread");
    }
    Kelvo_ResultSet_free(r);
    Kelvo_Statement_free(s);
    Kelvo_Timezone_free(newYork);
    Kelvo_Connection_free(shared);
}

/* The rows the exit handlers read on, and a zone made on the main thread. */
static Kelvo_Statement* exitStatement;
static Kelvo_ResultSet* exitRows;

static void readAtExit(void) {
    Kelvo_Timezone* paris = Kelvo_Timezone_create("Europe/Paris");
    Kelvo_Temporal stamp;
    struct tm fields;
    memset(&fields, 0, sizeof fields);
    Kelvo_Temporal_init(&stamp, KELVO_TEMPORAL_TIMESTAMP);
    stamp.setMilliseconds(&stamp, INT64_C(1625140800000)); /* 2021-07-01 12:00 UTC */
    if (nextDateWrong(exitRows) != 0 || !paris || stamp.getTmInZone(&stamp, paris, &fields) != 0 ||
        fields.tm_hour != 14) {
        printf("FAIL a date at exit\n");
        fflush(stdout);
        _exit(1);
    }
    Kelvo_Timezone_free(paris);
}

/* Registered first, so it runs last: after the static objects made during
 * the run are destroyed. */
static void readAndCloseAtExit(void) {
    readAtExit();
    Kelvo_ResultSet_free(exitRows);
    Kelvo_Statement_free(exitStatement);
    Kelvo_Timezone_free(newYork);
    Kelvo_Connection_free(shared);
}

/* Exit handlers of the main thread, which formatted before, read dates on
 * after its thread-local objects are gone. */
static void datesAtExit(const char* where) {
    atexit(readAndCloseAtExit);
    openShared(where);
    newYork = Kelvo_Timezone_create("America/New_York");
    exitStatement = Kelvo_Statement_create(shared);
    exitRows = datesOf(exitStatement);
    check(exitRows && nextDateWrong(exitRows) == 0, "a date before exit");
    atexit(readAtExit);
}

/* ------------------------------------------------------------ handed out */

static int rowsOf(Kelvo_ResultSet* r) {
    int rows = 0;
    while (r->next(r) == 0)
        ++rows;
    return rows;
}

/* Each handle handed out is freed once, in any order, also after its
 * statement; a freed result set is never handed out again. */
static void handlesAfterFree(const char* where) {
    Kelvo_Connection* c = openUtf8(where);
    Kelvo_Statement* s = Kelvo_Statement_create(c);
    Kelvo_ResultSet *r1, *r2, *k1, *k2, *k3;

    r1 = query(s, "SELECT id FROM t");
    r2 = s->getResultSet(s);
    Kelvo_ResultSet_free(r1);
    check(rowsOf(r2) == 7, "the second handle reads on after the first is freed");
    Kelvo_ResultSet_free(r2);
    check(s->getResultSet(s) == NULL, "a freed result set is not handed out again");

    check(s->execute(s, "INSERT INTO t VALUES (20, 'twenty')",
                     KELVO_EXECUTEUPDATE | KELVO_AUTOGENERATEDKEY) == 0,
          "insert with keys");
    k1 = s->getGeneratedKeys(s);
    k2 = s->getGeneratedKeys(s);
    check(k1 != NULL && k1 == k2, "the keys");
    Kelvo_ResultSet_free(k2);
    Kelvo_ResultSet_free(k1);
    k3 = s->getGeneratedKeys(s); /* none kept any more: an empty result set */
    check(k3 != NULL && k3->next(k3) == 1, "after freeing, an empty result set");
    Kelvo_ResultSet_free(k3);

    r1 = query(s, "SELECT id FROM t");
    Kelvo_Statement_free(s);
    check(rowsOf(r1) == 8, "a result set outlives its statement");
    Kelvo_ResultSet_free(r1);
    Kelvo_Connection_free(c);
}

/* ----------------------------------------------------------------- batches */

/* Run in an EUC-JP locale: a row whose text does not convert is refused
 * whole, and the rows around it are stored. */
static void batchRowFails(const char* where) {
    Kelvo_Connection* c = Kelvo_Connection_create();
    Kelvo_Statement* s;
    Kelvo_ResultSet* r;
    Kelvo_BatchResult* rows = NULL;
    int32_t count = -1, stored = 0;
    check(!c->isUtf8(c), "local mode");
    check(c->openDatabase(c, where, "scott", "tiger", NULL) == 0, "open in EUC-JP");
    s = Kelvo_Statement_create(c);
    check(s->prepare(s, "INSERT INTO t VALUES (?, ?)", KELVO_EXECUTEUPDATE) == 0, "prepare");
    s->setInt(s, 1, 10);
    s->setString(s, 2, "ten");
    check(s->addBatch(s) == 0, "row 10");
    s->setInt(s, 1, 11);
    s->setString(s, 2, "\xff\xfe");
    check(s->addBatch(s) == -47 && lastCode() == -47, "row 11 does not convert");
    s->setInt(s, 1, 12);
    s->setString(s, 2, "twelve");
    check(s->addBatch(s) == 0, "row 12");
    check(s->executeBatch(s, &rows, &count) == 0 && count == 2, "two rows sent");
    check(rows && rows[0].code == 1 && rows[1].code == 1, "both stored");
    r = query(s, "SELECT id FROM t WHERE id >= 10 ORDER BY id");
    while (r->next(r) == 0) {
        int32_t id = 0;
        r->getInt(r, 1, &id);
        check(id == (stored++ == 0 ? 10 : 12), "rows 10 and 12");
    }
    check(stored == 2, "two rows stored");
    Kelvo_Statement_free(s);
    Kelvo_Connection_free(c);
}

int main(int argc, char** argv) {
    static const struct {
        const char* name;
        void (*run)(const char* where);
    } cases[] = {
        {"no-current-row", noCurrentRow},
        {"fetch-malformed", fetchMalformed},
        {"prepare-count-too-large", prepareCountTooLarge},
        {"prepare-truncated", prepareTruncated},
        {"query-column-count-too-large", queryColumnCountTooLarge},
        {"metadata-truncated", metaDataTruncated},
        {"batch-row-fails", batchRowFails},
        {"handles-after-free", handlesAfterFree},
        {"long-texts", longTexts},
        {"nul-inside", nulInside},
        {"fail-over", failOver},
        {"shared-connection-threads", sharedConnectionThreads},
        {"dates-at-thread-end", datesAtThreadEnd},
        {"dates-at-exit", datesAtExit},
    };
    size_t i;
    if (argc != 3) {
        printf("FAIL usage: c_fault_program CASE CONNECT-STRING\n");
        return 2;
    }
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        if (strcmp(cases[i].name, argv[1]) == 0) {
            cases[i].run(argv[2]);
            if (failures == 0)
                printf("OK\n");
            return failures == 0 ? 0 : 1;
        }
    printf("FAIL unknown case %s\n", argv[1]);
    return 2;
}
