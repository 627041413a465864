// Every C entry point turns bad input and exceptions from below into a
// status and the thread's error record: one table of (call, bad input,
// status, SQLSTATE, text). And every create function survives a null from
// Kelvo_alloc at any of its allocations.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "CDriver/CDriver.h"
#include "CDriver/KelvoConnection.h"
#include "CDriver/KelvoRemI18n.h"
#include "Remote/ConnectRequest.h"
#include "kelclient.h"

namespace {

// Every case builds its own set, so state left by one case cannot reach the next. The lob and
// statement are made on the UTF-8 connection and are freed before it.
struct Handles {
    Kelvo_Connection* local = Kelvo_Connection_create();
    Kelvo_Connection* utf8 = Kelvo_Connection_createUtf8();
    Kelvo_Lob* lob = Kelvo_Lob_create(utf8, KELVO_LOB_BINARY);
    Kelvo_Statement* statement = Kelvo_Statement_create(utf8);
    // A plain value that is set up as a timestamp by the constructor and never freed.
    Kelvo_Temporal temporal{};

    Handles() { Kelvo_Temporal_init(&temporal, KELVO_TEMPORAL_TIMESTAMP); }
    ~Handles() {
        Kelvo_Lob_free(lob);
        Kelvo_Statement_free(statement);
        Kelvo_Connection_free(local);
        Kelvo_Connection_free(utf8);
    }
};

// result and code can differ. isReadOnly returns 0 but records -2, and setFetchSize(-1) returns
// -56 with no record at all (code 0).
struct Case {
    const char* call;                           // what is called, with the bad input
    std::function<int64_t(Handles&)> invoke;    // returns the call's result
    int64_t result;                             // expected result
    int32_t code;                               // expected code in the record
    const char* sqlState;                       // expected SQLSTATE, null for none
    std::function<std::string(Handles&)> text;  // expected message
};

// Every row here uses a constant text, but text takes the handles so that a row could build its
// message from them.
std::function<std::string(Handles&)> fixed(const char* text) {
    return [text](Handles&) { return std::string(text); };
}

// Frees a returned block, so rows for calls that return allocated memory do not leak. It gives 1
// for null and 0 otherwise.
int64_t isNull(const void* p) {
    if (p)
        Kelvo_free(const_cast<void*>(p));
    return p == nullptr;
}

TEST(GuardTableTest, BadInputGivesStatusAndRecord) {
    // Captured by reference in the unknown-zone row; it is declared before the table so it
    // outlives every call.
    const tm epoch{};
    const Case cases[] = {
        {"getTransactionIsolation(null level)",
         [](Handles& h) { return h.utf8->getTransactionIsolation(h.utf8, nullptr); }, -12, -12,
         "42000", fixed("Invalid isolationLevel pointer in getTransactionIsolation")},
        {"getTransactionIsolation(unopened)",
         [](Handles& h) {
             // A valid pointer, so the null-pointer check passes and the call fails for not being
             // connected.
             int32_t level = 5;
             return h.utf8->getTransactionIsolation(h.utf8, &level);
         },
         -7, -7, "08003", fixed("remote connection is not connected")},
        {"getAutoCommit(null flag)",
         [](Handles& h) { return h.utf8->getAutoCommit(h.utf8, nullptr); }, -5, -5, nullptr,
         fixed("Invalid null pointer passed to getAutoCommit")},
        {"commit(unopened)", [](Handles& h) { return h.utf8->commit(h.utf8); }, -7, -7, "08003",
         fixed("remote connection is not connected")},
        {"setAutoCommit(unopened)", [](Handles& h) { return h.utf8->setAutoCommit(h.utf8, 1); }, -7,
         -7, nullptr, fixed("remote connection is not connected")},
        {"commit(null handle)", [](Handles& h) { return h.utf8->commit(nullptr); }, -17, -17,
         nullptr, fixed("commit called on a handle without connection")},
        {"sendStringCommand(null result)",
         [](Handles& h) { return h.utf8->sendStringCommand(h.utf8, "a", "b", nullptr); }, -5, -5,
         nullptr, fixed("Invalid null pointer passed to sendStringCommand")},
        {"getConnectionVersion", [](Handles& h) { return h.utf8->getConnectionVersion(h.utf8); },
         -2, -2, nullptr, fixed("_Kelvo_Connection_getConnectionVersion Not Implemented")},
        {"getDefaultEncoding",
         [](Handles& h) { return isNull(h.utf8->getDefaultEncoding(h.utf8)) ? -2 : 0; }, -2, -2,
         nullptr, fixed("_Kelvo_Connection_getDefaultEncoding Not Implemented")},
        {"isReadOnly", [](Handles& h) { return h.utf8->isReadOnly(h.utf8); }, 0, -2, nullptr,
         fixed("_Kelvo_Connection_isReadOnly Not Implemented")},
        {"setReadOnly", [](Handles& h) { return h.utf8->setReadOnly(h.utf8, 1); }, -2, -2, nullptr,
         fixed("_Kelvo_Connection_setReadOnly Not Implemented")},
        {"setConverter", [](Handles& h) { return h.utf8->setConverter(h.utf8, nullptr); }, -2, -2,
         nullptr, fixed("_Kelvo_Connection_setConverter Not Implemented")},
        {"setDefaultConverter",
         [](Handles& h) { return h.utf8->setDefaultConverter(h.utf8, nullptr); }, -2, -2, nullptr,
         fixed("_Kelvo_Connection_setDefaultConverter Not Implemented")},
        {"broker request getConnectionInfo",
         [](Handles&) {
             // The row compares against null, so its result is 1 while the record holds -2.
             ConnectRequest request(nullptr, "SQL2");
             return _Kelvo_Connect_getConnectionInfo(&request) == nullptr;
         },
         1, -2, nullptr, fixed("_Kelvo_Connect_getConnectionInfo Not Implemented")},
        {"openDatabaseEngine", [](Handles& h) { return h.utf8->openDatabaseEngine(h.utf8); }, -2,
         -2, nullptr,
         fixed(
             "_Kelvo_Connection_openDatabaseEngine is not implemented in the current environment")},
        {"getEngineHandle", [](Handles& h) { return h.utf8->getEngineHandle(h.utf8) == nullptr; },
         1, -2, nullptr,
         fixed("_Kelvo_Connection_getEngineHandle not implemented in the current environment")},
        {"openDatabase(no broker listening)",
         [](Handles& h) {
             // The connect string fails with -10 and SQLSTATE 08000, and the message quotes the
             // string back; a null string is quoted as ''.
             return h.utf8->openDatabase(h.utf8, "db@127.0.0.1:1", "u", "p", nullptr);
         },
         -10, -10, "08000", fixed("can't find broker for database 'db@127.0.0.1:1'")},
        {"openDatabase(null connect string)",
         [](Handles& h) { return h.utf8->openDatabase(h.utf8, nullptr, "u", "p", nullptr); }, -10,
         -10, "08000", fixed("can't find broker for database ''")},
        {"Kelvo_Lob::setData(null data)",
         [](Handles& h) { return h.lob->setData(h.lob, nullptr, 4); }, -5, -5, nullptr,
         fixed("Invalid null pointer passed to Kelvo_Lob::setData")},
        {"Kelvo_Lob::setData(negative length)",
         [](Handles& h) { return h.lob->setData(h.lob, "x", -1); }, -5, -5, nullptr,
         fixed("Invalid null pointer passed to Kelvo_Lob::setData")},
        {"setTmInZoneNamed(unknown zone)",
         [&](Handles& h) {
             // A failure gives INT64_MIN in place of a seconds count.
             return h.temporal.setTmInZoneNamed(&h.temporal, "No/Such_Zone", &epoch);
         },
         INT64_MIN, -10, "08000", fixed("Timezone No/Such_Zone is not recognized")},
        {"getTmInZone(null zone)",
         [](Handles& h) {
             tm out{};
             return h.temporal.getTmInZone(&h.temporal, nullptr, &out);
         },
         -5, -5, "58000", fixed("Invalid null pointer passed to Kelvo_Temporal::setTmInZone")},
        {"setTm(null fields)", [](Handles& h) { return h.temporal.setTm(&h.temporal, nullptr); },
         INT64_MIN, -5, "58000", fixed("Invalid null pointer passed to Kelvo_Temporal::setTm")},
        {"Statement::execute(unopened)",
         [](Handles& h) {
             // The statement was made on the unopened UTF-8 handle, so execute fails with -7 and
             // 08003.
             return h.statement->execute(h.statement, "SELECT 1", KELVO_EXECUTEQUERY);
         },
         -7, -7, "08003", fixed("remote connection is not connected")},
        {"Statement::setInt(nothing prepared)",
         [](Handles& h) { return h.statement->setInt(h.statement, 1, 5); }, -5, -5, nullptr,
         fixed("invalid parameter number '1'")},
        {"Statement::setFetchSize(-1), no record",
         [](Handles& h) { return h.statement->setFetchSize(h.statement, -1); }, -56, 0, nullptr,
         fixed("")},
        {"Kelvo_Statement_create(null)",
         [](Handles&) { return Kelvo_Statement_create(nullptr) == nullptr; }, 1, 0, nullptr,
         fixed("")},
        {"fromDatabase(malformed UTF-8, local mode)",
         [](Handles& h) {
             // A converting code page whatever locale the environment names.
             Kelvo_RemI18n* converter = _Kelvo_Connection_getConverter(h.local);
             // Opens a converting code page on the local handle; the two input bytes then fail to
             // convert, fromDatabase returns null and -47 is recorded.
             converter->openByName(converter, "ISO-8859-1");
             return isNull(h.local->fromDatabase(h.local, "a\xff", 2));
         },
         1, -47, nullptr,
         fixed("Failure translating database character encoding (UTF-8) to Unicode encoding.")},
    };
    // SCOPED_TRACE labels any failure with the row's call text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Handles handles;
        // Cleared after the handles are built, so only errors from the call under test are
        // checked.
        Kelvo_Error_clearLastErrorInfo();
        EXPECT_EQ(c.invoke(handles), c.result);
        Kelvo_Error* e = Kelvo_Error_getLastErrorInfo();
        EXPECT_EQ(e->getCode(e), c.code);
        // A null expected state means the record's state must itself be null, not an empty string.
        if (c.sqlState)
            EXPECT_STREQ(e->getSqlState(e), c.sqlState);
        else
            EXPECT_EQ(e->getSqlState(e), nullptr);
        // A null message counts as "", which is what the two rows with no record expect.
        EXPECT_EQ(std::string(e->getMessage(e) ? e->getMessage(e) : ""), c.text(handles));
    }
}

// Each create function, failing at its first, second, ... allocation, until
// it succeeds: null and "Out of memory" each time, never a crash or a leak.
TEST(GuardTableTest, NullFromKelvoAllocAtEveryAllocation) {
    struct Create {
        const char* name;
        std::function<bool()> run;  // true when the object was made (and is freed again)
    };
    // Made once for the set row; entries from each successful set stay in it until the final free.
    Kelvo_Options* options = Kelvo_Options_create();
    const Create creates[] = {
        {"Kelvo_Connection_create",
         [] {
             Kelvo_Connection* c = Kelvo_Connection_create();
             Kelvo_Connection_free(c);
             return c != nullptr;
         }},
        {"Kelvo_Connection_createUtf8",
         [] {
             Kelvo_Connection* c = Kelvo_Connection_createUtf8();
             Kelvo_Connection_free(c);
             return c != nullptr;
         }},
        {"Kelvo_Options_create",
         [] {
             Kelvo_Options* o = Kelvo_Options_create();
             Kelvo_Options_free(o);
             return o != nullptr;
         }},
        {"Kelvo_Options::set", [&] { return options->set(options, "name", "value") != nullptr; }},
        {"Kelvo_Lob_create",
         [] {
             Kelvo_Lob* lob = Kelvo_Lob_create(nullptr, KELVO_LOB_CHARACTER);
             Kelvo_Lob_free(lob);
             return lob != nullptr;
         }},
        {"Kelvo_Temporal_create",
         [] {
             Kelvo_Temporal* t = Kelvo_Temporal_create(KELVO_TEMPORAL_DATE);
             Kelvo_Temporal_free(t);
             return t != nullptr;
         }},
    };
    Kelvo_Error_clearLastErrorInfo();  // the thread's record exists before the faults
    for (const Create& create : creates) {
        SCOPED_TRACE(create.name);
        // Raised by one after each failed attempt, so the fault moves through every allocation in
        // turn until the create gets through with none failing.
        int failing = 1;
        for (;; ++failing) {
            // Caps the attempts at 49, so a create that never succeeds stops the test instead of
            // looping forever.
            ASSERT_LT(failing, 50);
            Kelvo_Error_clearLastErrorInfo();
            // The fault is switched off right after run, so the record checks and the next attempt
            // allocate normally.
            CDriverTesting::failAllocation(failing);
            bool made = create.run();
            CDriverTesting::failAllocation(0);
            // Success ends this create; only the failed attempts are checked below.
            if (made)
                break;
            Kelvo_Error* e = Kelvo_Error_getLastErrorInfo();
            EXPECT_EQ(e->getCode(e), -5);
            EXPECT_STREQ(e->getMessage(e), "Out of memory");
        }
        // If the very first attempt succeeded, the create made no allocation that could be failed,
        // and the test reports it.
        EXPECT_GT(failing, 1) << "no allocation was tried";
    }
    Kelvo_Options_free(options);
}

}  // namespace
