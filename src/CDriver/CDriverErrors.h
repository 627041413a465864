#pragma once
// The C library's fixed failures: one row each of (name, code, SQLSTATE or
// null, message format). Every failure the library makes itself is recorded
// from this table, so codes and texts are written once.

#include <cstdint>

#define KELVO_C_ERRORS(X)                                                                               \
    X(NotConnected, -7, "08003", "remote connection is not connected")                                  \
    X(NotConnectedAsync, -7, nullptr, "remote connection is not connected")                             \
    X(CloseSocket, -5, nullptr, "Runtime error closing the socket")                                     \
    X(NullIsolationPointer, -12, "42000", "Invalid isolationLevel pointer in getTransactionIsolation")  \
    X(NullOutputPointer, -5, nullptr, "Invalid null pointer passed to %s")                              \
    X(NullHandle, -17, nullptr, "%s called on a handle without connection")                             \
    X(OutOfMemory, -5, nullptr, "Out of memory")                                                        \
    X(UnknownException, -5, nullptr, "Unknown exception")                                              \
    X(NotImplemented, -2, nullptr, "%s Not Implemented")                                                \
    X(NotImplementedDot, -2, nullptr, "%s is not implemented")                                          \
    X(NotInEnvironment, -2, nullptr, "%s is not implemented in the current environment")               \
    X(NotInEnvironmentLower, -2, nullptr, "%s not implemented in the current environment")             \
    X(AlreadyOpen, -10, nullptr, "database already open")                                               \
    X(NoBroker, -10, "08000", "can't find broker for database '%s'")                                    \
    X(NoEngine, -10, "08000", "no Kelvo nodes are available for database '%s'")                         \
    X(AuthenticationFailed, -13, "58000", "Authentication failed")                                      \
    X(AuthenticationFailedAfter, -13, nullptr, "Authentication failed")                                 \
    X(OpenInternal, -10, nullptr, "database connection internal error")                                 \
    X(BrokerUnknown, -10, nullptr, "Broker on '%s' unknown error thrown")                               \
    X(DefaultConverter, -47, nullptr, "Error (%s) getting default converter")                           \
    X(ConverterName, -47, nullptr, "Error (%s) getting name of converter")                              \
    X(ToDatabase, -47, nullptr, "Failure translating Unicode to database character encoding (UTF-8).") \
    X(FromDatabaseUnicode, -47, nullptr,                                                                \
      "Failure translating database character encoding (UTF-8) to Unicode encoding.")                   \
    X(FromDatabaseLocal, -47, nullptr,                                                                  \
      "Failure translating database character encoding (UTF-8) to local character encoding '%s'.")

namespace CDriverErrors {

enum class Id {
#define KELVO_C_ERROR_ID(name, code, state, text) name,
    KELVO_C_ERRORS(KELVO_C_ERROR_ID)
#undef KELVO_C_ERROR_ID
};

struct Entry {
    int32_t code;
    const char* sqlState;  // null: the record's SQLSTATE stays empty
    const char* format;    // printf format of the message
};

const Entry& entry(Id id) noexcept;

}  // namespace CDriverErrors
