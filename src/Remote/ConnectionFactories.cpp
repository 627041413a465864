// The exported factories of the client library.
#include <cstdarg>

#include "Foundation/RefPtr.h"
#include "Foundation/ScopeGuard.h"
#include "Foundation/Thread.h"
#include "Kelvo/Connection.h"
#include "Remote/PropertiesImpl.h"
#include "Remote/PublicBoundary.h"
#include "Remote/RemConnection.h"

namespace {

Kelvo::Connection* createDatabaseConnection(const char* database, const char* user,
                                            const char* password, int count, va_list pairs) {
    PropertiesImpl properties;
    // user and password go in first, then count name/value pairs, which means 2 × count further
    // arguments, each taken as const char*.
    properties.putValue("user", user);
    properties.putValue("password", password);
    for (int i = 0; i < count; ++i) {
        const char* name = va_arg(pairs, const char*);
        const char* value = va_arg(pairs, const char*);
        properties.putValue(name, value);
    }
    // The RefPtr releases the connection if openDatabase throws. detach hands its one reference to
    // the caller.
    auto connection = RefPtr<Kelvo::Connection>::adopt(Kelvo::Connection::create());
    connection->openDatabase(database, &properties);
    return connection.detach();
}

}  // namespace

namespace Kelvo {

// The function-try-block turns any exception from construction into the SQL exception form.
Connection* Connection::create() try { return new RemConnection(false); } catch (...) {
    rethrowAsSqlException();
}

// The true flag selects the UTF-8 variant.
Connection* Connection::createUtf8() {
    return new RemConnection(true);
}

Connection* Connection::create(const char* database, const char* user, const char* password,
                               int count, ...) try {
    va_list pairs;
    va_start(pairs, count);
    // ScopeExit makes va_end run on both return and throw, before the catch handler runs.
    ScopeExit endArgs([&] { va_end(pairs); });
    return createDatabaseConnection(database, user, password, count, pairs);
} catch (...) {
    rethrowAsSqlException();
}

Connection* Connection::create(const char* database, const char* user, const char* password,
                               int count, va_list pairs) try {
    va_list copy;
    // The caller's list is copied so this call leaves it unconsumed; only the copy is ended.
    va_copy(copy, pairs);
    ScopeExit endArgs([&] { va_end(copy); });
    return createDatabaseConnection(database, user, password, count, copy);
} catch (...) {
    rethrowAsSqlException();
}

}  // namespace Kelvo

extern "C" {

// The prefixed and unprefixed C-linkage names forward to the same factory.
Kelvo::Connection* Kelvo_createConnection() {
    return Kelvo::Connection::create();
}

Kelvo::Connection* createConnection() {
    return Kelvo::Connection::create();
}

Kelvo::Connection* Kelvo_createUtf8Connection() {
    return Kelvo::Connection::createUtf8();
}

Kelvo::Connection* createUtf8Connection() {
    return Kelvo::Connection::createUtf8();
}

Kelvo::Connection* Kelvo_getDatabaseConnection(const char* database, const char* user,
                                               const char* password, int count, ...) {
    va_list pairs;
    va_start(pairs, count);
    ScopeExit endArgs([&] { va_end(pairs); });
    // The va_list overload copies this list again, and the list started here is ended on exit.
    return Kelvo::Connection::create(database, user, password, count, pairs);
}

Kelvo::Connection* getDatabaseConnection(const char* database, const char* user,
                                         const char* password, int count, ...) {
    va_list pairs;
    va_start(pairs, count);
    ScopeExit endArgs([&] { va_end(pairs); });
    return Kelvo::Connection::create(database, user, password, count, pairs);
}

}  // extern "C"
