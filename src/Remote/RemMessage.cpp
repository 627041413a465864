// RemMessage: one request to an engine and, after the exchange, its reply.
#include "Remote/RemMessage.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Platform/Socket.h"
#include "Remote/RemConnection.h"
#include "Remote/RemI18n.h"

RemMessage::RemMessage(RemConnection* connection, int requestCode)
    : RemMessage(connection->getConverter(), connection->getProtocolVersion(), requestCode) {}

// The request code is encoded first, so it is the first item of every request built this way.
RemMessage::RemMessage(RemI18n* i18n, int32_t version, int requestCode)
    : RemEncodedStream(&buffer), converter(i18n) {
    protocolVersion = version;
    encodeInt(requestCode, 0);
}

RemMessage::~RemMessage() {
    std::free(flatReply);
}

// The count starts at 1. The call that brings it to 0 deletes the message and returns 0, so the
// caller must not touch the message after that.
int RemMessage::release() {
    int count = --referenceCount;
    if (count == 0)
        delete this;
    return count;
}

// Without a converter, text is taken to be UTF-8 already.
bool RemMessage::isUtf8() const noexcept {
    return !converter || converter->isUtf8();
}

// Ownership depends on the converter. With one, the result is a new buffer the caller frees;
// without one, it is the argument itself and must not be freed.
char* RemMessage::toUtf8(const char* text) const {
    return converter ? converter->convertLocalToUtf8(text) : const_cast<char*>(text);
}

void RemMessage::putString(const char* text) {
    if (!text) {
        // A null text is written as a zero-length, null-data string item.
        encodeString(0, nullptr);
        return;
    }
    if (isUtf8()) {
        // The text passes unchanged, with its length measured by strlen, so an embedded NUL ends
        // it.
        encodeString(std::strlen(text), text);
        return;
    }
    // The unique_ptr frees the converted buffer on every way out, including when encodeString
    // throws.
    std::unique_ptr<char, decltype(&std::free)> utf8(converter->convertLocalToUtf8(text),
                                                     &std::free);
    encodeString(std::strlen(utf8.get()), utf8.get());
}

void RemMessage::putSecretString(const char* text) {
    // A null text or UTF-8 mode needs no conversion, so no trace can occur and putString does the
    // work.
    if (!text || isUtf8()) {
        putString(text);
        return;
    }
    std::unique_ptr<char, decltype(&std::free)> utf8(converter->convertSecretToUtf8(text),
                                                     &std::free);
    encodeString(std::strlen(utf8.get()), utf8.get());
}

void RemMessage::send(Socket* socket) {
    socket->send(buffer);
    // The flush pushes the whole frame out before the caller waits for the reply.
    socket->flushOutput();
}

void RemMessage::receive(Socket* socket) {
    // The previous reply's data and its contiguous copy are dropped before reading, so nothing of
    // the old reply survives into the new one.
    buffer.clear();
    std::free(flatReply);
    flatReply = nullptr;
    try {
        socket->readMessageInto(buffer);
    } catch (const PlatformException& exception) {
        throw SQLEngine::SQLError(SqlCode::NotConnected, "%s", exception.getMessage());
    }
    // A reply held in several segments is copied into flatReply, which the next receive or the
    // destructor frees. An empty reply decodes from a null payload of length zero.
    const unsigned char* payload = buffer.getLength() ? buffer.getContiguous(&flatReply) : nullptr;
    setBuffer(payload, buffer.getLength());
}

// A Null item returns false with a null text and zero length. A Utf8 item returns a pointer to the
// decoder's data, not a copy.
bool RemMessage::getString(const char** text, uint64_t* textLength) {
    EsType found = decode();
    if (found == EsType::Null) {
        *text = nullptr;
        *textLength = 0;
        return false;
    }
    if (found != EsType::Utf8)
        throw PlatformException(PlatformKind::MalformedData,
                                "call to peekString when current type is %d", esTypeToInt(found));
    *text = reinterpret_cast<const char*>(data);
    *textLength = length;
    return true;
}

String RemMessage::getString() {
    const char* text = nullptr;
    uint64_t textLength = 0;
    // Null and an empty text both give an empty String.
    if (!getString(&text, &textLength))
        return String();
    return String(static_cast<size_t>(textLength), text);
}

void RemMessage::getOpaque(const uint8_t** bytes, uint64_t* bytesLength) {
    EsType found = decode();
    if (found != EsType::Opaque)
        throw PlatformException(PlatformKind::MalformedData,
                                "call to peekOpaque when current type is %d", esTypeToInt(found));
    *bytes = data;
    *bytesLength = length;
}

int32_t RemMessage::getInt() {
    decode();
    return int32Value;
}

int32_t RemMessage::getStatus() {
    // Another item kind would leave the integer field at its last value,
    // which could read as success.
    EsType found = decode();
    if (found != EsType::Int32 && found != EsType::Int64)
        throw PlatformException(PlatformKind::MalformedData,
                                "reply status is not an integer (type %d)", esTypeToInt(found));
    // Both integer kinds are accepted; for either, the 32-bit field is returned.
    return int32Value;
}

int64_t RemMessage::getLong() {
    decode();
    return int64Value;
}

bool RemMessage::getBoolean() {
    decode();
    return booleanValue;
}

int32_t RemMessage::getParameterCount(const char* sql) {
    int64_t count = getLong();
    size_t textLength = sql ? std::strlen(sql) : 0;
    // Each parameter is a '?' in the text, so the text length caps the count. For "a=? b=?" (7
    // chars), 7 passes and 8 is refused.
    if (count < 0 || static_cast<uint64_t>(count) > textLength)
        throw SQLEngine::SQLError(
            SqlCode::PlatformError,
            "Invalid data stream: %lld parameters for a statement of %zu characters",
            static_cast<long long>(count), textLength);
    return static_cast<int32_t>(count);
}

int32_t RemMessage::getCount(uint64_t bytesPerItem, const char* what) {
    // Read at full width, so that no wide count passes as a small one.
    int64_t count = getLong();
    // A bytesPerItem of 0 is treated as 1. With 40 bytes remaining and 4 per item, counts up to 10
    // pass and 11 is refused.
    if (count < 0 || static_cast<uint64_t>(count) > remaining() / (bytesPerItem ? bytesPerItem : 1))
        throw SQLEngine::SQLError(
            SqlCode::PlatformError, "Invalid data stream: %lld %s in a reply of %llu bytes",
            static_cast<long long>(count), what, static_cast<unsigned long long>(remaining()));
    return static_cast<int32_t>(count);
}
