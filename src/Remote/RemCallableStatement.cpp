// RemCallableStatement: a prepared procedure call and its output parameters.
#include "Remote/RemCallableStatement.h"

#include <algorithm>

#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Remote/BlobImpl.h"
#include "Remote/ClobImpl.h"
#include "Remote/Protocol.h"
#include "Remote/PublicBoundary.h"
#include "Remote/RemConnection.h"
#include "Remote/RemMessage.h"
#include "Remote/TemporalImpl.h"
#include "Types/Value.h"

using SQLEngine::SQLError;

// Each parameter gets one Mode entry, with mode -1 and an empty name, so modes[index - 1]
// addresses parameter index directly.
RemCallableStatement::RemCallableStatement(RemConnection* owner, int32_t statementHandle,
                                           int32_t count)
    : RemPreparedStatement(owner, statementHandle, count, false),
      modes(static_cast<size_t>(count)) {}

RemCallableStatement::~RemCallableStatement() = default;

void RemCallableStatement::setParameterMode(int index, int32_t mode, const String& name) {
    // Accepts only 1 through getParameterCount(); outside that the call fails before modes is
    // touched, and a later call for the same index overwrites the earlier mode.
    if (index < 1 || index > getParameterCount())
        throw SQLError(SqlCode::InvalidValue, "invalid parameter number (%d) for CallableStatement",
                       index);
    modes[static_cast<size_t>(index - 1)] = Mode{mode, name};
}

void RemCallableStatement::registerOutParameter(int index, int sqlType) try {
    // Scale -1 is the Registration value for no scale given.
    registerOutParameter(index, sqlType, -1);
} catch (...) {
    rethrowAsSqlException();
}

void RemCallableStatement::registerOutParameter(int index, int sqlType, int scale) try {
    if (index < 1 || index > getParameterCount())
        throw SQLError(SqlCode::InvalidValue, "invalid parameter number (%d) for CallableStatement",
                       index);
    // Only mode 0 is refused; -1, the value before a prepare reply sets a mode, still allows
    // registration.
    if (modes[static_cast<size_t>(index - 1)].mode == 0)
        throw SQLError(SqlCode::InvalidValue, "parameter %d is not an OUT parameter", index);
    // A repeated index replaces its earlier entry and moves to the end, so each index is sent
    // once, in order of latest registration: registering 2, 3, then 2 again sends 3 then 2.
    std::erase_if(outParameters, [index](const Registration& r) { return r.index == index; });
    outParameters.push_back(Registration{index, sqlType, scale});
} catch (...) {
    rethrowAsSqlException();
}

// Writes commit info (only for servers at LastCommits or later), the handle, the parameters, then
// the registration count and each registration. The reply is read back in its fixed order of
// result-set flag, update count, last commit and outputs; reading out of that order would misparse
// the stream.
bool RemCallableStatement::execute() try {
    RemConnection* owner = requireConnection();
    RemMessage message(owner, Protocol::ExecuteCallable);
    if (owner->getProtocolVersion() >= Protocol::Since::LastCommits)
        owner->encodeCommitInfo(message);
    message.encodeInt(getHandle(), 0);
    writeParameters(message, message);
    message.encodeInt(static_cast<int64_t>(outParameters.size()), 0);
    for (const Registration& r : outParameters) {
        // The wire numbers parameters from 0, so parameter 1 travels as 0.
        message.encodeInt(r.index - 1, 0);
        message.encodeInt(r.sqlType, 0);
        message.encodeInt(r.scale, 0);
    }
    owner->sendAndReceive(message);
    int32_t hasResultSet = message.getInt();
    readUpdateCount(message);
    readLastCommit(message);
    owner->setCurrentResultSet(this, nullptr);
    readOutputs(message);
    return hasResultSet != 0;
} catch (...) {
    rethrowAsSqlException();
}

void RemCallableStatement::readOutputs(RemMessage& reply) {
    // The engine answers at most the registered parameters; more is a broken
    // reply, reported rather than trusted.
    int64_t outputs = reply.getLong();
    // The sign test comes before the unsigned comparison, so a negative count fails as such
    // instead of wrapping to a huge number; with two registrations a count of 3 fails before any
    // value is stored.
    if (outputs < 0 || static_cast<uint64_t>(outputs) > outParameters.size())
        throw SQLError(SqlCode::PlatformError,
                       "Invalid data stream: %lld output parameters for %zu registered",
                       static_cast<long long>(outputs), outParameters.size());
    for (int64_t i = 0; i < outputs; ++i) {
        // Converts back to 1-based numbering; a bad number stops reading, and outputs read before
        // it stay stored in their parameters.
        int64_t number = reply.getLong() + 1;
        if (number < 1 || number > getParameterCount())
            throw SQLError(SqlCode::InvalidValue,
                           "invalid parameter number (%lld) for PreparedStatement",
                           static_cast<long long>(number));
        // Copied: the reply is gone when the getters read the value.
        parameter(static_cast<int>(number)).readCopyFromStream(&reply);
    }
}

Kelvo::ResultSet* RemCallableStatement::executeQuery() try {
    execute();
    // Returns getResultSet whether or not execute reported a result set.
    return getResultSet();
} catch (...) {
    rethrowAsSqlException();
}

int RemCallableStatement::executeUpdate() try {
    execute();
    // The count that readUpdateCount stored during execute.
    return storedUpdateCount();
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSetMetaData* RemCallableStatement::getMetaData() try {
    // Always fails with NotImplemented; the handler passes the error to rethrowAsSqlException like
    // any other.
    throw SQLError(SqlCode::NotImplemented, "RemCallableStatement::getMetaData is not implemented");
} catch (...) {
    rethrowAsSqlException();
}

// ---- getters

const Value& RemCallableStatement::outValue(int index) {
    // Every getter reads through here, so wasNull describes the last getter call rather than the
    // last execution.
    const Value& value = parameter(index);
    lastWasNull = value.getType() == Type::Null;
    return value;
}

SQLContext* RemCallableStatement::context() {
    return requireConnection()->getSQLContext();
}

bool RemCallableStatement::wasNull() {
    return lastWasNull;
}

const char* RemCallableStatement::getString(int index) try {
    const Value& value = outValue(index);
    if (lastWasNull)
        return nullptr;
    // The text is held in textBuffer, so the returned pointer's contents are replaced by the next
    // getString on this statement; a null gives nullptr, not an empty string.
    return value.getString(&textBuffer, context(), false);
} catch (...) {
    rethrowAsSqlException();
}

bool RemCallableStatement::getBoolean(int index) try {
    const Value& value = outValue(index);
    // Null reads as false, and the numeric getters below return zero for null; only wasNull tells
    // it apart from a real false or zero.
    return !lastWasNull && value.getBoolean();
} catch (...) {
    rethrowAsSqlException();
}

int8_t RemCallableStatement::getByte(int index) try {
    const Value& value = outValue(index);
    return lastWasNull ? 0 : value.getByte();
} catch (...) {
    rethrowAsSqlException();
}

int16_t RemCallableStatement::getShort(int index) try {
    const Value& value = outValue(index);
    return lastWasNull ? 0 : value.getSmallInt(0);
} catch (...) {
    rethrowAsSqlException();
}

int32_t RemCallableStatement::getInt(int index) try {
    const Value& value = outValue(index);
    return lastWasNull ? 0 : value.getInteger(0);
} catch (...) {
    rethrowAsSqlException();
}

int64_t RemCallableStatement::getLong(int index) try {
    const Value& value = outValue(index);
    return lastWasNull ? 0 : value.convertToInteger(0, Type::BigInt, false);
} catch (...) {
    rethrowAsSqlException();
}

float RemCallableStatement::getFloat(int index) try {
    const Value& value = outValue(index);
    return lastWasNull ? 0.0f : static_cast<float>(value.getDouble());
} catch (...) {
    rethrowAsSqlException();
}

double RemCallableStatement::getDouble(int index) try {
    const Value& value = outValue(index);
    return lastWasNull ? 0.0 : value.getDouble();
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::Bytes RemCallableStatement::getBytes(int index) try {
    const Value& value = outValue(index);
    if (lastWasNull)
        return Kelvo::Bytes{0, nullptr};
    const char* bytes = nullptr;
    uint64_t length = value.getBinary(&bytes);
    // Lengths above INT32_MAX raise a Conversion PlatformException, which the handler turns into
    // an SQLError.
    if (length > INT32_MAX)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to int32");
    return Kelvo::Bytes{static_cast<uint32_t>(length), bytes};
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::Date* RemCallableStatement::getDate(int index) try {
    const Value& value = outValue(index);
    // The temporal, Blob and Clob getters always return a newly allocated object, never nullptr; a
    // null gives a zero value here and in getTime and getTimestamp.
    if (lastWasNull)
        return new DateImpl(int64_t{0});
    return new DateImpl(value.getDate(context()));
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::Time* RemCallableStatement::getTime(int index) try {
    const Value& value = outValue(index);
    if (lastWasNull)
        return new TimeImpl(context(), 0, 0, 0);
    return new TimeImpl(value.getTime(context()));
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::Timestamp* RemCallableStatement::getTimestamp(int index) try {
    const Value& value = outValue(index);
    // A null reads as the epoch, as a null date does: all-zero calendar
    // fields (month 0, day 0) are no time at all.
    if (lastWasNull)
        return new TimestampImpl(TimeValue{0, 0});
    return new TimestampImpl(value.getTimestamp(context()));
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::Blob* RemCallableStatement::getBlob(int index) try {
    const Value& value = outValue(index);
    // A null gives an empty BlobImpl, and in getClob an empty ClobImpl, so callers check wasNull
    // rather than the pointer.
    if (lastWasNull)
        return new BlobImpl();
    return new BlobImpl(value);
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::Clob* RemCallableStatement::getClob(int index) try {
    const Value& value = outValue(index);
    if (lastWasNull)
        return new ClobImpl();
    return new ClobImpl(context(), value);
} catch (...) {
    rethrowAsSqlException();
}
