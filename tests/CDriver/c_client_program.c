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

static void check(int holds, const char* what)
{
    if (!holds && failures++ == 0) {
        Kelvo_Error* error = Kelvo_Error_getLastErrorInfo();
        const char* message = error->getMessage(error);
        printf("FAIL %s (last error %d: %s)\n", what, error->getCode(error), message ? message : "");
    }
}

static int lastCode(void)
{
    Kelvo_Error* error = Kelvo_Error_getLastErrorInfo();
    return error->getCode(error);
}

static int lastMessageIs(const char* expected)
{
    Kelvo_Error* error = Kelvo_Error_getLastErrorInfo();
    const char* message = error->getMessage(error);
    return message && strcmp(message, expected) == 0;
}

static int lastSqlStateIs(const char* expected)
{
    Kelvo_Error* error = Kelvo_Error_getLastErrorInfo();
    const char* state = error->getSqlState(error);
    return state && strcmp(state, expected) == 0;
}

static void session(const char* where)
{
    Kelvo_Connection* c = Kelvo_Connection_createUtf8();
    kelvo_bool_t autoCommit = 1;
    int32_t level = 0;
    check(c != NULL, "create");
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

static void failedOpen(const char* where, const char* password, int code, const char* state, const char* text)
{
    Kelvo_Connection* c = Kelvo_Connection_createUtf8();
    check(c->openDatabase(c, where, "scott", password, NULL) == code, "failed open status");
    check(lastCode() == code, "failed open code");
    check(lastMessageIs(text), text);
    check(lastSqlStateIs(state), "failed open SQLSTATE");
    check(!c->isConnected(c), "unopened after a failure");
    Kelvo_Connection_free(c);
}

static pthread_barrier_t recorded;

static void* recordOnThread(void* argument)
{
    int code = *(int*)argument;
    char text[32];
    snprintf(text, sizeof text, "thread %d", code);
    Kelvo_setLastErrorInfo(code, NULL, NULL, NULL, NULL, "%s", text);
    pthread_barrier_wait(&recorded); /* both threads have recorded before either reads */
    check(lastCode() == code && lastMessageIs(text), "own thread's error record");
    return NULL;
}

static int callbackCalls = 0;

static int32_t callback(Kelvo_Error* error)
{
    ++callbackCalls;
    return error->getCode(error) == -7 ? 42 : 43;
}

int main(int argc, char** argv)
{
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
    failedOpen(argv[1], "wrong", -13, "58000", "Authentication failed");
    snprintf(text, sizeof text, "no Kelvo nodes are available for database '%s'", argv[2]);
    failedOpen(argv[2], "tiger", -10, "08000", text);
    snprintf(text, sizeof text, "can't find broker for database '%s'", argv[3]);
    failedOpen(argv[3], "tiger", -10, "08000", text);

    pthread_barrier_init(&recorded, NULL, 2);
    for (i = 0; i < 2; ++i)
        pthread_create(&threads[i], NULL, recordOnThread, &codes[i]);
    for (i = 0; i < 2; ++i)
        pthread_join(threads[i], NULL);
    pthread_barrier_destroy(&recorded);

    Kelvo_Error_registerCallback(callback);
    unopened = Kelvo_Connection_createUtf8();
    check(unopened->ping(unopened) == 42, "callback's result returned");
    check(Kelvo_setLastErrorInfo(-5, NULL, NULL, NULL, NULL, "x") == 43, "callback's result from setLastErrorInfo");
    check(callbackCalls == 2, "callback ran for each recording");
    Kelvo_Error_registerCallback(NULL);
    check(unopened->ping(unopened) == -7, "status without callback");
    Kelvo_Connection_free(unopened);

    if (failures == 0)
        printf("OK\n");
    return failures == 0 ? 0 : 1;
}
