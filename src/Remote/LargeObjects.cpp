// BlobImpl and ClobImpl: large objects held wholly in client memory.
#include "Remote/BlobImpl.h"
#include "Remote/ClobImpl.h"

#include "Foundation/SQLError.h"
#include "Foundation/StringClass.h"
#include "Remote/PublicBoundary.h"
#include "Types/Value.h"

using SQLEngine::SQLError;

namespace {

// The setters check for a negative length here; the append paths rely on LobBuffer::append, which
// makes the same check.
void checkLength(int32_t length) {
    if (length < 0)
        throw SQLError(SqlCode::InvalidValue, "invalid large object length %d", length);
}

}  // namespace

BlobImpl::BlobImpl(const Value& value) {
    const char* bytes = nullptr;
    // A null value becomes empty content: with length 0, assign keeps no buffer and never reads
    // bytes, which stays null.
    uint64_t length = value.getType() == Type::Null ? 0 : value.getBinary(&bytes);
    content.assign(length, bytes, false);
}

// The count is held in a local before delete, so the object is never touched once it is gone.
int32_t BlobImpl::release() {
    int32_t count = --referenceCount;
    if (count == 0)
        delete this;
    return count;
}

// Failures of copyOut, such as a negative position or count, go through rethrowAsSqlException, as
// in every method here that can throw.
void BlobImpl::getBytes(int32_t position, int32_t count, void* buffer) try {
    content.copyOut(position, count, buffer);
} catch (...) {
    rethrowAsSqlException();
}

void BlobImpl::setBytes(int32_t length, const void* bytes) try {
    checkLength(length);
    content.assign(static_cast<uint64_t>(length), static_cast<const char*>(bytes), false);
} catch (...) {
    rethrowAsSqlException();
}

void BlobImpl::appendBytes(int32_t length, const void* bytes) try {
    content.append(length, static_cast<const char*>(bytes));
} catch (...) {
    rethrowAsSqlException();
}

ClobImpl::ClobImpl(SQLContext* context, const Value& value) {
    if (value.getType() == Type::Null)
        return;
    String text;
    value.getString(&text, context, false);
    // Text content is stored with a zero byte after it, so data() can serve as a terminated
    // string; blob content is stored without one.
    content.assign(text.length(), text.getString(), true);
}

int32_t ClobImpl::release() {
    int32_t count = --referenceCount;
    if (count == 0)
        delete this;
    return count;
}

int32_t ClobImpl::getCharLength() try {
    // Characters are counted over the UTF-8 bytes; empty content is answered directly, since its
    // buffer may be null.
    return content.length() == 0 ? 0 : String::utf8Length(content.length(), content.data());
} catch (...) {
    rethrowAsSqlException();
}

void ClobImpl::getBytes(int32_t position, int32_t count, void* buffer) try {
    content.copyOut(position, count, buffer);
} catch (...) {
    rethrowAsSqlException();
}

void ClobImpl::setString(int32_t length, const char* text) try {
    checkLength(length);
    content.assign(static_cast<uint64_t>(length), text, true);
} catch (...) {
    rethrowAsSqlException();
}

void ClobImpl::appendString(int32_t length, const char* text) try {
    content.append(length, text);
} catch (...) {
    rethrowAsSqlException();
}
