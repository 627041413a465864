// RemResultSet: a forward-only cursor over a result set the engine holds open.
#include "Remote/RemResultSet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Foundation/AsciiCase.h"
#include "Foundation/Exception.h"
#include "Foundation/RefPtr.h"
#include "Foundation/SQLError.h"
#include "Foundation/Sync.h"
#include "Foundation/Thread.h"
#include "Remote/BlobImpl.h"
#include "Remote/ClobImpl.h"
#include "Remote/CloseOnLastRelease.h"
#include "Remote/Protocol.h"
#include "Remote/PublicBoundary.h"
#include "Remote/RemConnection.h"
#include "Remote/RemI18n.h"
#include "Remote/RemMessage.h"
#include "Remote/RemResultSetMetaData.h"
#include "Types/Value.h"

using SQLEngine::SQLError;

Kelvo::ResultSet::~ResultSet() = default;

namespace {

int32_t checkedInt32(uint64_t size) {
    // This check guards text lengths handed back as int32; anything above INT32_MAX raises
    // Conversion.
    if (size > INT32_MAX)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to int32");
    return static_cast<int32_t>(size);
}

}  // namespace

RemResultSet::RemResultSet(RemConnection* owner, int32_t resultHandle, int32_t ownerStatement,
                           RemMessage* message, bool namesExpected)
    : connection(owner), handle(resultHandle), statementHandle(ownerStatement) {
    int32_t count = 0;
    // Without a message there are no columns: an empty result set whose arrays are all empty.
    if (message) {
        // Read at full width, so that no wide count passes as a small one.
        int64_t wireCount = message->getLong();
        // Every column needs at least a one-byte item for its name or its
        // value: a count the reply cannot hold is refused before allocating.
        if (wireCount < 0 || static_cast<uint64_t>(wireCount) > message->remaining())
            throw PlatformException(PlatformKind::MalformedData,
                                    "Invalid data stream: %lld columns in a reply of %llu bytes",
                                    static_cast<long long>(wireCount),
                                    static_cast<unsigned long long>(message->remaining()));
        // From here the count is at most the reply's remaining bytes, so the arrays below stay
        // bounded by the reply's size.
        count = static_cast<int32_t>(wireCount);
    }
    columnNames = std::make_unique<String[]>(static_cast<size_t>(count));
    values = std::make_unique<Value[]>(static_cast<size_t>(count));
    textCache = std::make_unique<CachedText[]>(static_cast<size_t>(count));
    formattedTexts = std::make_unique<String[]>(static_cast<size_t>(count));
    // Names are read only when expected; otherwise they stay empty until set.
    if (message && namesExpected)
        for (int32_t i = 0; i < count; ++i)
            columnNames[static_cast<size_t>(i)] = message->getString();
    columnCount = count;
    if (message) {
        // The reply is held by reference, since rows that follow in the same reply are read by
        // next.
        message->addRef();
        reply = message;
    }
}

RemResultSet::~RemResultSet() {
    // Values are dropped before the replies, whose data they point into.
    values.reset();
    columnNames.reset();
    textCache.reset();
    formattedTexts.reset();
    metaData.reset();
    if (reply)
        reply->release();
    if (rowReply)
        rowReply->release();
    releaseLobs();
    // A connection reference taken by close is released last.
    if (holdsConnection)
        connection->release();
}

void RemResultSet::addRef() {
    ++referenceCount;
}

int32_t RemResultSet::release() {
    return closeOnLastRelease(this, referenceCount, destroying);
}

void RemResultSet::detach() noexcept {
    // After detaching, next returns false and close returns early, because connection is null and
    // handle is 0.
    connection = nullptr;
    handle = 0;
}

void RemResultSet::releaseLobs() noexcept {
    // Each lob is released once and both lists are emptied, so the next getBlob or getClob makes a
    // new object.
    for (auto& [number, blob] : blobs)
        blob->release();
    for (auto& [number, clob] : clobs)
        clob->release();
    blobs.clear();
    clobs.clear();
}

void RemResultSet::close() try {
    Thread::getThread("RemResultSet::close");
    int32_t closing = 0;
    {
        Sync sync(&lock, SyncTrace::RemResultSetClose);
        sync.lock(Exclusive);
        // The handle is swapped to 0 under the lock, so only one close finds it non-zero and sends
        // CloseResultSet.
        closing = handle;
        handle = 0;
    }
    RemConnection* owner = connection;
    // A detached result set has nothing to tell, and holdsConnection means close already ran.
    if (!owner || holdsConnection)
        return;
    if (closing != 0 && owner->isConnected()) {
        try {
            RemMessage message(owner, Protocol::CloseResultSet);
            message.encodeInt(closing, 0);
            // The request is sent without waiting for a reply.
            owner->sendAsync(message);
        } catch (const SQLError&) {
            // Closing never fails because of the network.
        }
    }
    // Once out of the connection's table nothing would detach this result
    // set when the connection goes; a counted reference keeps its converter
    // and date context there for the getters of the last row.
    owner->addRef();
    holdsConnection = true;
    // May release the last reference and delete this result set.
    owner->removeResultSet(this, closing);
} catch (...) {
    rethrowAsSqlException();
}

bool RemResultSet::next() try {
    // Negative handles mark empty result sets, so they, closed ones and detached ones return false
    // without asking the engine.
    if (handle <= 0 || !connection)
        return false;
    // The texts of the last row go stale with the new stamp; their storage is kept.
    ++rowNumber;
    textArena.clear();
    releaseLobs();
    // A reply that still has data, such as the one the result set was built from, is read first.
    // Otherwise Next is requested until a reply with data arrives.
    while (!reply || reply->remaining() == 0) {
        if (reply)
            reply->release();
        reply = nullptr;
        auto message = RefPtr<RemMessage>::adopt(new RemMessage(connection, Protocol::Next));
        message->encodeInt(handle, 0);
        connection->sendAndReceive(*message);
        reply = message.detach();
    }
    // Each row begins with an integer flag; 0 means no more rows.
    if (reply->getInt() == 0)
        return false;
    // The values point into the reply they were read from: keep it alive.
    if (rowReply != reply) {
        reply->addRef();
        if (rowReply)
            rowReply->release();
        rowReply = reply;
    }
    for (int32_t i = 0; i < columnCount; ++i)
        values[static_cast<size_t>(i)].readFromStream(reply);
    return true;
} catch (...) {
    rethrowAsSqlException();
}

bool RemResultSet::wasNull() {
    return lastWasNull;
}

void RemResultSet::checkIndex(int index) const {
    // Column numbers are 1-based.
    if (index < 1 || index > columnCount)
        throw SQLError(SqlCode::InvalidValue, "invalid column number (%d) for ResultSet", index);
}

const Value& RemResultSet::locateColumn(int index) {
    checkIndex(index);
    const Value& value = values[static_cast<size_t>(index - 1)];
    // Every getter that goes through here updates wasNull.
    lastWasNull = value.getType() == Type::Null;
    return value;
}

SQLContext* RemResultSet::context() const {
    return connection ? connection->getSQLContext() : nullptr;
}

// There are three paths: conversion to the local code page, a terminated copy of the value's bytes
// in the arena, or text formatted by the value. The pointer stays valid until the next row.
const char* RemResultSet::getString(int index, int32_t* length) try {
    checkIndex(index);
    CachedText& cached = textCache[static_cast<size_t>(index - 1)];
    // A cached text is reused only within the same row.
    if (cached.row == rowNumber && cached.text) {
        if (length)
            *length = cached.length;
        return cached.text;
    }
    const Value& value = locateColumn(index);
    if (lastWasNull) {
        if (length)
            *length = 0;
        // A null column returns "" with length 0 and is not cached.
        return "";
    }
    String& formatted = formattedTexts[static_cast<size_t>(index - 1)];
    Type type = value.getType();
    bool character = type == Type::String || type == Type::Char || type == Type::VarChar;
    if (character && connection && !connection->isUtf8()) {
        int32_t bytes = 0;
        int32_t units = 0;
        char* local = connection->getConverter()->convertUtf8ToLocal(
            value.getBufferData(), static_cast<int64_t>(value.getBufferLength()), &bytes, &units);
        // The converted bytes are kept in the column's String, and the malloc'ed buffer is freed
        // at once.
        formatted.assign(static_cast<size_t>(bytes), local);
        std::free(local);
        // The length answered counts UTF-16 units, on every call of the row.
        cached = {rowNumber, formatted.getString(), units};
        if (length)
            *length = units;
        return cached.text;
    }
    // Metadata is fetched on first need here, which may send a request.
    Kelvo::ResultSetMetaData* description = metaData ? metaData.get() : getMetaData();
    if (character && !value.getEnum()) {
        // The value's own bytes are the text: a terminated copy, no String.
        const int32_t bytes = checkedInt32(value.getBufferLength());
        cached = {rowNumber, textArena.copy(value.getBufferData(), static_cast<size_t>(bytes)),
                  bytes};
    } else {
        // If the value has fewer decimals than declared, the missing ones are requested: declared
        // scale 4 and own scale 2 ask getDecimalString for 2 more.
        int32_t declaredScale = description->getScale(index);
        int32_t ownScale = value.getScale();
        if (ownScale < declaredScale)
            value.getDecimalString(&formatted, declaredScale - ownScale, context(), false);
        else
            value.getString(&formatted, context(), false);
        cached = {rowNumber, formatted.getString(), checkedInt32(formatted.length())};
    }
    if (length)
        *length = cached.length;
    return cached.text;
} catch (...) {
    rethrowAsSqlException();
}

// block and used continue from the last copy. The strict ">" leaves room for the NUL: with 6 bytes
// left, a length of 5 fits and a length of 6 moves on.
const char* RemResultSet::TextArena::copy(const char* bytes, size_t length) {
    constexpr size_t blockSize = 64 * 1024;
    for (; block < blocks.size(); ++block, used = 0) {
        if (sizes[block] - used > length) {
            char* text = blocks[block].get() + used;
            std::memcpy(text, bytes, length);
            text[length] = 0;
            used += length + 1;
            return text;
        }
    }
    // A new block holds at least 64 KiB, or one text plus its NUL: a length of 100000 gets a
    // 100001-byte block.
    const size_t size = std::max(blockSize, length + 1);
    blocks.push_back(std::make_unique<char[]>(size));
    sizes.push_back(size);
    used = 0;
    // The loop left block equal to the old block count, which is the new block's index, so the
    // retry fits there.
    return copy(bytes, length);
}

const char* RemResultSet::getString(int index) {
    return getString(index, nullptr);
}

const char* RemResultSet::getString(const char* name) {
    return getString(findColumn(name), nullptr);
}

bool RemResultSet::getBoolean(int index) try {
    return locateColumn(index).getBoolean();
} catch (...) {
    rethrowAsSqlException();
}
int8_t RemResultSet::getByte(int index) try { return locateColumn(index).getByte(); } catch (...) {
    rethrowAsSqlException();
}
int16_t RemResultSet::getShort(int index) try {
    return locateColumn(index).getSmallInt(0);
} catch (...) {
    rethrowAsSqlException();
}
int32_t RemResultSet::getInt(int index) try {
    return locateColumn(index).getInteger(0);
} catch (...) {
    rethrowAsSqlException();
}
int64_t RemResultSet::getLong(int index) try {
    // The value is converted to a BigInt integer at scale 0.
    return locateColumn(index).convertToInteger(0, Type::BigInt, false);
} catch (...) {
    rethrowAsSqlException();
}
float RemResultSet::getFloat(int index) try {
    // The double is narrowed to float.
    return static_cast<float>(locateColumn(index).getDouble());
} catch (...) {
    rethrowAsSqlException();
}
double RemResultSet::getDouble(int index) try {
    return locateColumn(index).getDouble();
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::Bytes RemResultSet::getBytes(int index) try {
    const Value& value = locateColumn(index);
    const char* bytes = nullptr;
    // The bytes are not copied; they point at the value's data, which lives until the next row.
    uint64_t length = value.getBinary(&bytes);
    // The length must fit the uint32 of Kelvo::Bytes.
    if (length > UINT32_MAX)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to uint32");
    return Kelvo::Bytes{static_cast<uint32_t>(length), bytes};
} catch (...) {
    rethrowAsSqlException();
}

bool RemResultSet::getBoolean(const char* name) {
    return getBoolean(findColumn(name));
}
int8_t RemResultSet::getByte(const char* name) {
    return getByte(findColumn(name));
}
int16_t RemResultSet::getShort(const char* name) {
    return getShort(findColumn(name));
}
int32_t RemResultSet::getInt(const char* name) {
    return getInt(findColumn(name));
}
int64_t RemResultSet::getLong(const char* name) {
    return getLong(findColumn(name));
}
float RemResultSet::getFloat(const char* name) {
    return getFloat(findColumn(name));
}
double RemResultSet::getDouble(const char* name) {
    return getDouble(findColumn(name));
}
Kelvo::Bytes RemResultSet::getBytes(const char* name) {
    return getBytes(findColumn(name));
}
Kelvo::Blob* RemResultSet::getBlob(const char* name) {
    return getBlob(findColumn(name));
}
Kelvo::Clob* RemResultSet::getClob(const char* name) {
    return getClob(findColumn(name));
}

Kelvo::Blob* RemResultSet::getBlob(int index) try {
    checkIndex(index);
    // Within a row, repeated calls for a column return the same object; next releases them all.
    for (auto& [number, blob] : blobs)
        if (number == index)
            return blob;
    // The blob is built from the column's value, and locateColumn also sets wasNull.
    auto* blob = new BlobImpl(locateColumn(index));
    blobs.insert(blobs.begin(), {index, blob});
    return blob;
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::Clob* RemResultSet::getClob(int index) try {
    checkIndex(index);
    for (auto& [number, clob] : clobs)
        if (number == index)
            return clob;
    const Value& value = locateColumn(index);
    // The clob also takes the connection's date context, null when detached.
    auto* clob = new ClobImpl(context(), value);
    clobs.insert(clobs.begin(), {index, clob});
    return clob;
} catch (...) {
    rethrowAsSqlException();
}

Kelvo::ResultSetMetaData* RemResultSet::getMetaData() try {
    // Metadata is made once and kept.
    if (metaData)
        return metaData.get();
    // Without an open handle and connection, metadata is built locally, without a request.
    if (handle > 0 && connection) {
        RemMessage message(connection, Protocol::GetResultSetMetaData);
        message.encodeInt(handle, 0);
        connection->sendAndReceive(message);
        metaData = std::make_unique<RemResultSetMetaData>(this, message);
    } else {
        metaData = std::make_unique<RemResultSetMetaData>(this);
    }
    return metaData.get();
} catch (...) {
    rethrowAsSqlException();
}

int RemResultSet::findColumn(const char* name) {
    // The match is ASCII case-insensitive, and the first of duplicate names wins. A null name is
    // looked up as empty; when names were not read, every name is empty and such a lookup gives
    // column 1.
    const char* wanted = name ? name : "";
    for (int32_t i = 0; i < columnCount; ++i)
        if (AsciiCase::equal(columnNames[static_cast<size_t>(i)].getString(), wanted))
            return i + 1;
    throw SQLError(SqlCode::InvalidValue, "invalid ResultSet column name \"%s\"", wanted);
}

bool RemResultSet::isRemote() {
    // This always answers true.
    return true;
}
