/*
 * Every fixed failure of the library is written once in KELVO_C_ERRORS, and the list is expanded
 * twice: here into the Id enum and, in ErrorRecords.cpp, into the array of Entry rows that entry()
 * returns. Both expansions walk the rows in the same order, so an Id's ordinal is its row's index,
 * and adding, removing or moving a row keeps the two in step. Rows whose format has a %s expect
 * one C string among the variadic arguments of CDriver::record. Some rows differ only in SQLSTATE,
 * such as NotConnected ("08003") and NotConnectedAsync (none), so a call site chooses the row by
 * the state it must report.
 */
#pragma once
// The C library's fixed failures: one row each of (name, code, SQLSTATE or
// null, message format). Every failure the library makes itself is recorded
// from this table, so codes and texts are written once.

#include <cstdint>

#include "Foundation/ErrorCodes.h"

// clang-format off
#define KELVO_C_ERRORS(X)                                                                                       \
    X(NotConnected, SqlCode::NotConnected, "08003", "remote connection is not connected")                       \
    X(NotConnectedAsync, SqlCode::NotConnected, nullptr, "remote connection is not connected")                  \
    X(CloseSocket, SqlCode::InvalidValue, nullptr, "Runtime error closing the socket")                          \
    X(NullIsolationPointer, SqlCode::InvalidCall, "42000",                                                      \
      "Invalid isolationLevel pointer in getTransactionIsolation")                                              \
    X(NullOutputPointer, SqlCode::InvalidValue, nullptr, "Invalid null pointer passed to %s")                   \
    X(NullHandle, SqlCode::InternalError, nullptr, "%s called on a handle without connection")                  \
    X(NoCurrentRow, SqlCode::InvalidValue, "24000", "no current row in the result set")                         \
    X(OutOfMemory, SqlCode::InvalidValue, nullptr, "Out of memory")                                             \
    X(UnknownException, SqlCode::InvalidValue, nullptr, "Unknown exception")                                    \
    X(NotImplemented, SqlCode::NotImplemented, nullptr, "%s Not Implemented")                                   \
    X(NotImplementedDot, SqlCode::NotImplemented, nullptr, "%s is not implemented")                             \
    X(NotInEnvironment, SqlCode::NotImplemented, nullptr, "%s is not implemented in the current environment")   \
    X(NotInEnvironmentLower, SqlCode::NotImplemented, nullptr, "%s not implemented in the current environment") \
    X(AlreadyOpen, SqlCode::DatabaseOpenFailed, nullptr, "database already open")                               \
    X(NoBroker, SqlCode::DatabaseOpenFailed, "08000", "can't find broker for database '%s'")                    \
    X(NoEngine, SqlCode::DatabaseOpenFailed, "08000", "no Kelvo nodes are available for database '%s'")         \
    X(AuthenticationFailed, SqlCode::AuthenticationFailed, "58000", "Authentication failed")                    \
    X(AuthenticationFailedAfter, SqlCode::AuthenticationFailed, nullptr, "Authentication failed")               \
    X(OpenInternal, SqlCode::DatabaseOpenFailed, nullptr, "database connection internal error")                 \
    X(UnknownTimeZone, SqlCode::DatabaseOpenFailed, nullptr, "Timezone %s is not recognized")                   \
    X(BrokerUnknown, SqlCode::DatabaseOpenFailed, nullptr, "Broker on '%s' unknown error thrown")               \
    X(DefaultConverter, SqlCode::CharacterConversionFailed, nullptr, "Error (%s) getting default converter")    \
    X(ConverterName, SqlCode::CharacterConversionFailed, nullptr, "Error (%s) getting name of converter")       \
    X(ToDatabase, SqlCode::CharacterConversionFailed, nullptr,                                                  \
      "Failure translating Unicode to database character encoding (UTF-8).")                                    \
    X(FromDatabaseUnicode, SqlCode::CharacterConversionFailed, nullptr,                                         \
      "Failure translating database character encoding (UTF-8) to Unicode encoding.")                           \
    X(FromDatabaseLocal, SqlCode::CharacterConversionFailed, nullptr,                                           \
      "Failure translating database character encoding (UTF-8) to local character encoding '%s'.")
// clang-format on

namespace CDriverErrors {

// No enumerator has an explicit value, so NotConnected is 0, NotConnectedAsync 1 and so on in row
// order; entry() relies on this to index its array.
enum class Id {
// Only the row's name is used here; its code, state and text go to the Entry rows.
#define KELVO_C_ERROR_ID(name, code, state, text) name,
    KELVO_C_ERRORS(KELVO_C_ERROR_ID)
#undef KELVO_C_ERROR_ID
};

// One row as entry() returns it. The fields are in the same order as the macro's code, state and
// text arguments, because the rows are filled positionally by a brace initializer.
struct Entry {
    int32_t code;
    const char* sqlState;  // null: the record's SQLSTATE stays empty
    const char* format;    // printf format of the message
};

// Returns a reference into a static array that lives for the whole program, so callers may keep
// the pointers it holds. Only values of Id have a row.
const Entry& entry(Id id) noexcept;

}  // namespace CDriverErrors
