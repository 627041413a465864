// RemPreparedStatement: parameters, executions and batches of a prepared statement.
#include "Remote/RemPreparedStatement.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Foundation/RefPtr.h"
#include "Foundation/SQLError.h"
#include "Foundation/StackStream.h"
#include "Kelvo/Blob.h"
#include "Kelvo/Clob.h"
#include "Kelvo/Temporal.h"
#include "Remote/BatchUpdateExceptionImpl.h"
#include "Remote/HeapReply.h"
#include "Remote/Protocol.h"
#include "Remote/PublicBoundary.h"
#include "Remote/RemConnection.h"
#include "Remote/RemMessage.h"
#include "Remote/RemParameterMetaData.h"
#include "Remote/RemResultSet.h"
#include "Remote/RemResultSetMetaData.h"
#include "Types/ArbitraryDecimal.h"
#include "Types/Value.h"

using SQLEngine::SQLError;

Kelvo::ParameterMetaData::~ParameterMetaData() = default;

// Each parameter starts as a default Value; the array has exactly count entries and never grows.
RemPreparedStatement::RemPreparedStatement(RemConnection* owner, int32_t statementHandle,
                                           int32_t count, bool keys)
    : RemStatement(owner, statementHandle),
      parameterCount(count),
      parameters(std::make_unique<Value[]>(static_cast<size_t>(count))),
      generatedKeys(keys) {}

RemPreparedStatement::~RemPreparedStatement() {
    // An unsent batch request is released with the statement.
    discardBatch();
}

void RemPreparedStatement::setResultMetaData(std::unique_ptr<RemResultSetMetaData> description) {
    resultMetaData = std::move(description);
}

Value& RemPreparedStatement::parameter(int index) {
    // Numbers are 1-based: with 2 parameters, index 2 reads parameters[1], and 0 or 3 is
    // InvalidValue.
    if (index < 1 || index > parameterCount)
        throw SQLError(SqlCode::InvalidValue, "invalid parameter number (%d) for PreparedStatement",
                       index);
    return parameters[static_cast<size_t>(index - 1)];
}

// ---- parameter setters

void RemPreparedStatement::setString(int index, const char* text, int length) try {
    Value& value = parameter(index);
    // A null text makes the parameter null, whatever length is given.
    if (!text) {
        value.setNull();
        return;
    }
    if (length < 0)
        throw SQLError(SqlCode::InvalidValue, "invalid string length (%d) for parameter %d", length,
                       index);
    // The given length is used as is, so the text need not be NUL-terminated, and length 0 gives
    // an empty string rather than null.
    value.setStringInPlace(static_cast<uint64_t>(length), text);
} catch (...) {
    rethrowAsSqlException();
}

void RemPreparedStatement::setString(int index, const char* text) try {
    // strlen gives the length; a null text reaches the null branch above.
    setString(index, text, text ? static_cast<int>(std::strlen(text)) : 0);
} catch (...) {
    rethrowAsSqlException();
}

void RemPreparedStatement::setByte(int index, int8_t value) {
    // A byte is stored as a scale-0 integer, and setFloat below widens to double.
    parameter(index).setInteger(value, 0);
}
void RemPreparedStatement::setShort(int index, int16_t value) {
    parameter(index).setSmallInt(value, 0);
}
void RemPreparedStatement::setInt(int index, int32_t value, int scale) {
    parameter(index).setInteger(value, scale);
}
void RemPreparedStatement::setInt(int index, int32_t value) {
    parameter(index).setInteger(value, 0);
}
void RemPreparedStatement::setLong(int index, int64_t value, int scale) {
    parameter(index).setBigInt(value, scale);
}
void RemPreparedStatement::setLong(int index, int64_t value) {
    parameter(index).setBigInt(value, 0);
}
void RemPreparedStatement::setFloat(int index, float value) {
    parameter(index).setDouble(value);
}
void RemPreparedStatement::setDouble(int index, double value) {
    parameter(index).setDouble(value);
}
// The SQL type argument is ignored; the value is simply set to null.
void RemPreparedStatement::setNull(int index, int) {
    parameter(index).setNull();
}
void RemPreparedStatement::setBoolean(int index, bool value) {
    parameter(index).setBoolean(value);
}

void RemPreparedStatement::setBytes(int index, int32_t length, const void* bytes) try {
    Value& value = parameter(index);
    // A null pointer is accepted only with length 0, which gives empty bytes.
    if (length < 0 || (length > 0 && !bytes))
        throw SQLError(SqlCode::InvalidValue, "invalid byte length (%d) for parameter %d", length,
                       index);
    value.setBytes(static_cast<uint64_t>(length), static_cast<const char*>(bytes));
} catch (...) {
    rethrowAsSqlException();
}

void RemPreparedStatement::setDate(int index, Kelvo::Date* date) try {
    Value& value = parameter(index);
    if (!date)
        return value.setNull();
    // The date is stored as its milliseconds tagged with scale 3.
    value.setScaledDate(TimeValue{date->getMilliseconds(), 3});
} catch (...) {
    rethrowAsSqlException();
}

void RemPreparedStatement::setTime(int index, Kelvo::Time* time) try {
    Value& value = parameter(index);
    if (!time)
        return value.setNull();
    value.setTime(time->getMilliseconds());
} catch (...) {
    rethrowAsSqlException();
}

void RemPreparedStatement::setTimestamp(int index, Kelvo::Timestamp* timestamp) try {
    Value& value = parameter(index);
    if (!timestamp)
        return value.setNull();
    value.setTimestamp(timestamp->getSeconds(), timestamp->getNanos());
} catch (...) {
    rethrowAsSqlException();
}

void RemPreparedStatement::setBlob(int index, Kelvo::Blob* blob) try {
    Value& value = parameter(index);
    if (!blob)
        return value.setNull();
    // A non-positive length gives empty bytes, and nothing is read from the blob. Otherwise the
    // whole blob from offset 0 is copied into the value's own storage.
    int32_t length = blob->length();
    char* storage = value.allocateBytes(static_cast<uint64_t>(length > 0 ? length : 0));
    if (length > 0)
        blob->getBytes(0, length, storage);
} catch (...) {
    rethrowAsSqlException();
}

void RemPreparedStatement::setClob(int index, Kelvo::Clob* clob) try {
    Value& value = parameter(index);
    if (!clob)
        return value.setNull();
    int32_t length = clob->length();
    // The same applies to text: the clob's bytes are copied into storage the value allocates.
    char* storage = value.allocateString(static_cast<uint64_t>(length > 0 ? length : 0));
    if (length > 0)
        clob->getBytes(0, length, storage);
} catch (...) {
    rethrowAsSqlException();
}

void RemPreparedStatement::setBigDecimal(int index, const void* decimal) try {
    // A null pointer gives zero.
    parameter(index).setNumeric(static_cast<const ArbitraryDecimal*>(decimal));
} catch (...) {
    rethrowAsSqlException();
}

void RemPreparedStatement::clearParameters() {
    // Every parameter becomes null; the count and the array stay.
    for (int32_t i = 0; i < parameterCount; ++i)
        parameters[static_cast<size_t>(i)].setNull();
}

// ---- requests

void RemPreparedStatement::writeParameters(RemEncodedStream& out, RemMessage& message) {
    RemConnection* owner = requireConnection();
    // The decimal encoding depends on the connection's protocol version, and one choice holds for
    // the whole row.
    bool sizedDecimals = owner->getProtocolVersion() >= Protocol::Since::SizedDecimals;
    SQLContext* context = owner->getSQLContext();
    // The row starts with the parameter count, then one encoded value per parameter.
    out.encodeInt(parameterCount, 0);
    for (int32_t i = 0; i < parameterCount; ++i) {
        const Value& value = parameters[static_cast<size_t>(i)];
        Type type = value.getType();
        bool text = type == Type::String || type == Type::Char || type == Type::VarChar;
        // Only character types are converted; every other type, and any text in UTF-8 mode, is
        // encoded as stored.
        if (!text || message.isUtf8()) {
            value.encode(&out, sizedDecimals, context);
            continue;
        }
        size_t length = 0;
        // This branch runs only when isUtf8 is false, which means a converter exists. toUtf8
        // therefore returns a new buffer that the unique_ptr may free.
        std::unique_ptr<char, decltype(&std::free)> converted(
            message.toUtf8(value.getCString(&length)), &std::free);
        Value temporary;
        // The temporary only references the converted buffer, and it is encoded before that buffer
        // is freed at the end of the iteration.
        temporary.setStringReference(std::strlen(converted.get()), converted.get());
        temporary.encode(&out, sizedDecimals, context);
    }
}

// The execution header goes in this order: commit info (only from the LastCommits version on),
// then the statement handle, then the parameters.
void RemPreparedStatement::beginExecution(RemMessage& message) {
    RemConnection* owner = requireConnection();
    if (owner->getProtocolVersion() >= Protocol::Since::LastCommits)
        owner->encodeCommitInfo(message);
    message.encodeInt(getHandle(), 0);
    writeParameters(message, message);
}

// The tail is read in order: update count, last commit, then the generated-keys result set when
// the statement was prepared for keys. Without keys, null is recorded as the current result set.
void RemPreparedStatement::readExecutionTail(RemMessage* reply) {
    RemConnection* owner = requireConnection();
    readUpdateCount(*reply);
    readLastCommit(*reply);
    RemResultSet* keys = generatedKeys ? owner->createResultSet(reply, getHandle(), true) : nullptr;
    owner->setCurrentResultSet(this, keys);
}

bool RemPreparedStatement::execute() try {
    RemConnection* owner = requireConnection();
    // The message is reference counted; RefPtr releases it when the function leaves, also on an
    // exception.
    RefPtr<RemMessage> reply = heapReply(owner, Protocol::ExecutePrepared);
    beginExecution(*reply);
    owner->sendAndReceive(*reply);
    // In this reply only, a has-result-set flag comes before the common tail.
    int32_t hasResultSet = reply->getInt();
    readExecutionTail(reply.get());
    return hasResultSet != 0;
} catch (...) {
    rethrowAsSqlException();
}

int RemPreparedStatement::executeUpdate() try {
    RemConnection* owner = requireConnection();
    RefPtr<RemMessage> reply = heapReply(owner, Protocol::ExecutePreparedUpdate);
    beginExecution(*reply);
    owner->sendAndReceive(*reply);
    readExecutionTail(reply.get());
    return storedUpdateCount();
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSet* RemPreparedStatement::executeQuery() try {
    RemConnection* owner = requireConnection();
    RefPtr<RemMessage> reply = heapReply(owner, Protocol::ExecutePreparedQuery);
    beginExecution(*reply);
    bool namesCached = columnNamesCached;
    // The flag tells the engine whether column names are already known; createResultSet reads
    // names only when they are not.
    reply->encodeInt(namesCached ? 1 : 0, 0);
    owner->sendAndReceive(*reply);
    // A null result set is passed back to the caller as null.
    RemResultSet* result = owner->createResultSet(reply.get(), getHandle(), !namesCached);
    if (!result)
        return nullptr;
    int32_t columns = result->getColumnCount();
    if (!namesCached) {
        // The cache is filled once, from the first query's result, and reused by every later
        // execution.
        columnNameCache.assign(static_cast<size_t>(columns), String());
        for (int32_t i = 0; i < columns; ++i)
            columnNameCache[static_cast<size_t>(i)] = result->getColumnName(i);
        columnNamesCached = true;
    } else {
        // The cache holds the first result's columns; a later result with
        // more has no names for the rest.
        int32_t cached = static_cast<int32_t>(columnNameCache.size());
        for (int32_t i = 0; i < columns && i < cached; ++i)
            result->setColumnName(i, columnNameCache[static_cast<size_t>(i)]);
    }
    return result;
} catch (...) {
    rethrowAsSqlException();
}

// ---- batches

void RemPreparedStatement::discardBatch() noexcept {
    pendingBatch.reset();
}

uint64_t RemPreparedStatement::getPendingBatchLength() const noexcept {
    // This is the byte length of the request built so far: header plus staged rows, or 0 when no
    // batch is pending.
    return pendingBatch ? pendingBatch->getBufferStream().getLength() : 0;
}

void RemPreparedStatement::addBatch() try {
    RemConnection* owner = requireConnection();
    // The first addBatch after construction or after executeBatch starts a new request and writes
    // its header once.
    if (!pendingBatch) {
        auto message = RefPtr<RemMessage>::adopt(new RemMessage(owner, Protocol::ExecuteBatch));
        if (owner->getProtocolVersion() >= Protocol::Since::LastCommits)
            owner->encodeCommitInfo(*message);
        message->encodeInt(getHandle(), 0);
        // Row count and previous results are reset only here, when a new request starts.
        batchRowCount = 0;
        pendingBatch = std::move(message);
        batchResults.clear();
    }
    // The row is staged first: a value that cannot be written (text that is
    // not UTF-8, say) must not leave half a row in the request.
    StackStream staged;
    RemEncodedStream row(&staged);
    // The staging stream takes the request's protocol version, so the row is encoded just as it
    // would be directly.
    row.protocolVersion = pendingBatch->protocolVersion;
    // The pending request supplies the UTF-8 mode and converter that writeParameters consults.
    writeParameters(row, *pendingBatch);
    pendingBatch->getBufferStream().putStream(&staged, true);
    // The count rises only after the row was fully written and appended.
    ++batchRowCount;
} catch (...) {
    rethrowAsSqlException();
}

int* RemPreparedStatement::executeBatch() try {
    RemConnection* owner = requireConnection();
    // A negative row count is treated as none.
    size_t rows = static_cast<size_t>(batchRowCount > 0 ? batchRowCount : 0);
    // Every entry is defined, also when no row is pending and none is sent.
    batchResults.assign(rows > 0 ? rows : 1, 0);
    if (!pendingBatch)
        return batchResults.data();
    std::vector<BatchUpdateExceptionImpl::BatchError> errors(rows);
    // Whatever happens from here, the request is spent: its buffer holds the
    // end marker, and after the exchange the reply. The next addBatch starts
    // a fresh request.
    RefPtr<RemMessage> message = std::move(pendingBatch);
    // After the rows come the end marker -1 and the row count.
    message->encodeInt(-1, 0);
    message->encodeInt(batchRowCount, 0);
    owner->sendAndReceive(*message);
    int32_t firstFailed = -1;
    for (size_t row = 0; row < rows; ++row) {
        // Each row's reply begins with its update count. A failed row also carries an error code
        // and message, which are read before the next row.
        int32_t count = message->getInt();
        batchResults[row] = count;
        if (count != Protocol::BatchRow::Failed)
            continue;
        errors[row].code = message->getInt();
        errors[row].message = message->getString();
        if (firstFailed < 0)
            firstFailed = static_cast<int32_t>(row);
    }
    // The tail is read as in readExecutionTail, after all row results.
    readLastCommit(*message);
    RemResultSet* keys =
        generatedKeys ? owner->createResultSet(message.get(), getHandle(), true) : nullptr;
    owner->setCurrentResultSet(this, keys);
    // The exception is thrown only after every row, the commit and the keys were read. The results
    // array is then complete, and firstFailed is the 0-based index of the first failing row.
    if (firstFailed >= 0)
        throw BatchUpdateExceptionImpl(batchRowCount, firstFailed, batchResults.data(), errors);
    return batchResults.data();
} catch (...) {
    rethrowAsSqlException();
}

void RemPreparedStatement::clearBatch() {
    // Parameters become null; a pending batch request is kept.
    clearParameters();
}

int RemPreparedStatement::getBatchCount() {
    // This counts rows since the current or last request began; it keeps its value after
    // executeBatch until the next addBatch starts a new request.
    return batchRowCount;
}

// ---- metadata

Kelvo::ParameterMetaData* RemPreparedStatement::getParameterMetaData() try {
    // Parameter metadata is requested once and then answered from the cache for the statement's
    // life.
    if (!parameterMetaData) {
        RemConnection* owner = requireConnection();
        RemMessage message(owner, Protocol::GetParameterMetaData);
        message.encodeInt(getHandle(), 0);
        owner->sendAndReceive(message);
        // The constructor reads everything it needs from the reply before the stack message goes.
        parameterMetaData = std::make_unique<RemParameterMetaData>(this, message);
    }
    return parameterMetaData.get();
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSetMetaData* RemPreparedStatement::getMetaData() try {
    // This is null unless setResultMetaData supplied a description.
    return resultMetaData.get();
} catch (...) {
    rethrowAsSqlException();
}

// ---- forms that take SQL text

namespace {

[[noreturn]] void textNotAccepted() {
    // The text-taking forms with key arguments are refused as invalid calls.
    throw SQLError(SqlCode::InvalidCall, "Cannot execute PreparedStatement with SQL parameter.");
}

[[noreturn]] void preparedNotImplemented(const char* name) {
    // The plain text-taking forms are refused as not implemented.
    throw SQLError(SqlCode::NotImplemented, "PreparedStatement::%s is not implemented", name);
}

}  // namespace

Kelvo::ResultSet* RemPreparedStatement::executeQuery(const char*) {
    preparedNotImplemented("executeQuery");
}
int RemPreparedStatement::executeUpdate(const char*) {
    preparedNotImplemented("executeUpdate");
}
bool RemPreparedStatement::execute(const char*) {
    preparedNotImplemented("execute");
}
Kelvo::ResultSet* RemPreparedStatement::search(const char*) {
    preparedNotImplemented("search");
}
int RemPreparedStatement::executeUpdate(const char*, const char* const*, int) {
    textNotAccepted();
}
int RemPreparedStatement::executeUpdate(const char*, const int*, int) {
    textNotAccepted();
}
int RemPreparedStatement::executeUpdate(const char*, int) {
    textNotAccepted();
}
bool RemPreparedStatement::execute(const char*, const char* const*, int) {
    textNotAccepted();
}
bool RemPreparedStatement::execute(const char*, const int*, int) {
    textNotAccepted();
}
bool RemPreparedStatement::execute(const char*, int) {
    textNotAccepted();
}
void RemPreparedStatement::addBatch(const char*) {
    // Unlike the forms above, this one goes through notImplemented.
    notImplemented("addBatch");
}
