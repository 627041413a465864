// The C library's request and reply handle over the C++ library's message.
#include "CDriver/KelvoRemMessage.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "CDriver/CDriver.h"
#include "CDriver/CDriverErrors.h"
#include "CDriver/KelvoConnection.h"
#include "CDriver/KelvoRemI18n.h"
#include "Foundation/Error.h"
#include "Foundation/RefPtr.h"
#include "Foundation/SQLError.h"
#include "Remote/RemMessage.h"

namespace {

// Every accessor below goes through this check, which asserts that the handle, its state and its
// message are still there, that is, not yet released.
RemMessage& message(Kelvo_RemMessage* self) {
    ASSERT_MSG(self && self->state && self->state->message, "a released request message");
    return *self->state->message;
}

// The third argument is ignored.
void send(Kelvo_RemMessage* self, Socket* socket, void*) {
    ASSERT(socket != nullptr);
    message(self).send(socket);
}

void receive(Kelvo_RemMessage* self, Socket* socket) {
    ASSERT(socket != nullptr);
    message(self).receive(socket);
}

void putInt(Kelvo_RemMessage* self, int32_t value) {
    message(self).encodeInt(value, 0);
}

// Uses the same encodeInt as putInt, so the encoded form depends on the value, not on the C type
// it came from.
void putLong(Kelvo_RemMessage* self, int64_t value) {
    message(self).encodeInt(value, 0);
}

// A message without a converter counts as UTF-8, so putString sends its texts unchanged.
kelvo_bool_t isUtf8(Kelvo_RemMessage* self) {
    if (!self)
        return 0;
    Kelvo_RemI18n* converter = self->state->converter;
    return !converter || converter->isUtf8(converter);
}

// Without a converter this returns the caller's own text rather than a new block. putString calls
// it only when a converter exists and is not UTF-8, so the block it frees is always the
// converter's output.
char* toDatabase(Kelvo_RemMessage* self, const char* text) {
    if (!self || !text)
        return nullptr;
    Kelvo_RemI18n* converter = self->state->converter;
    if (!converter)
        return const_cast<char*>(text);
    return converter->toDatabase(converter, text, static_cast<int32_t>(std::strlen(text)));
}

void putString(Kelvo_RemMessage* self, const char* text) {
    // A null text goes straight to the message's putString.
    if (!text || isUtf8(self)) {
        message(self).putString(text);
        return;
    }
    // A text that does not convert is not sent at all: the converter has
    // recorded SqlCode::CharacterConversionFailed and the request fails with it.
    std::unique_ptr<char, decltype(&Kelvo_free)> utf8(toDatabase(self, text), &Kelvo_free);
    // The exception stops the request from being built, so no partly converted message is sent.
    if (!utf8) {
        const CDriverErrors::Entry& failure = CDriverErrors::entry(CDriverErrors::Id::ToDatabase);
        throw SQLEngine::SQLError(failure.code, "%s", failure.format);
    }
    message(self).putString(utf8.get());
}

kelvo_bool_t getBoolean(Kelvo_RemMessage* self) {
    return message(self).getBoolean();
}

int32_t getInt(Kelvo_RemMessage* self) {
    return message(self).getInt();
}

int64_t getLong(Kelvo_RemMessage* self) {
    return message(self).getLong();
}

int32_t getString(Kelvo_RemMessage* self, const char** text) {
    uint64_t length = 0;
    message(self).getString(text, &length);
    // A string longer than INT32_MAX bytes raises a conversion PlatformException instead of
    // returning a truncated length.
    if (length > INT32_MAX)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to int32");
    return static_cast<int32_t>(length);
}

// Each addRef needs its own matching _Kelvo_RemMessage_release; unlike release, there is no null
// check here.
int32_t addRef(Kelvo_RemMessage* self) {
    return ++self->state->useCount;
}

// True once every byte of the received message has been decoded.
kelvo_bool_t atEnd(Kelvo_RemMessage* self) {
    return message(self).remaining() == 0;
}

EncodedInputStream* getInputStream(Kelvo_RemMessage* self) {
    return &message(self);
}

EncodedOutputStream* getOutputStream(Kelvo_RemMessage* self) {
    return &message(self);
}

}  // namespace

Kelvo_RemMessage* _Kelvo_RemMessage_create(Kelvo_Connection* connection, int32_t requestCode) {
    auto* handle = CDriver::allocateHandle<Kelvo_RemMessage>();
    // Until the handle is returned, the unique_ptr owns it, so a throw from createState frees it.
    std::unique_ptr<Kelvo_RemMessage, decltype(&Kelvo_free)> owner(handle, &Kelvo_free);
    Kelvo_RemI18n* converter = _Kelvo_Connection_getConverter(connection);
    int32_t version = connection ? connection->getProtocolVersion(connection) : 0;
    // The C++ message gets no converter: texts reach it converted already.
    auto remMessage = RefPtr<RemMessage>::adopt(new RemMessage(nullptr, version, requestCode));
    // The state is built first, and its pointer is then copied into the full record assigned
    // below; useCount starts at 1 for the creator.
    handle->state = CDriver::createState<Kelvo_RemMessageState>(
        Kelvo_RemMessageState{remMessage.get(), converter, 1, version});
    remMessage.detach();  // the state holds the reference now
    *handle =
        Kelvo_RemMessage{handle->state, send,   receive,        putInt,         putLong, putString,
                         getBoolean,    getInt, getLong,        getString,      addRef,  isUtf8,
                         toDatabase,    atEnd,  getInputStream, getOutputStream};
    return owner.release();
}

void _Kelvo_RemMessage_release(Kelvo_RemMessage* message) noexcept {
    if (!message || !message->state)
        return;
    // The message is freed only when the count reaches 0: after create (1) and addRef (2), the
    // first release returns at 1 and the second frees everything.
    if (--message->state->useCount >= 1)
        return;
    message->state->message->release();
    CDriver::destroyState(message->state);
    Kelvo_free(message);
}

char* _Kelvo_RemMessage_getStringCopy(Kelvo_RemMessage* self) {
    const char* text = nullptr;
    int32_t length = self->getString(self, &text);
    // A null string also yields a new block, an empty one, so the caller always has something to
    // Kelvo_free.
    return text ? CDriver::copyText(text, static_cast<size_t>(length)) : CDriver::copyText("", 0);
}

void _Kelvo_RemMessage_skip(Kelvo_RemMessage* self) {
    // Decodes the next value and discards it.
    message(self).decode();
}

RemMessage& _Kelvo_RemMessage_remMessage(Kelvo_RemMessage* self) {
    // Gives C++ code the underlying message, so it can read a reply directly.
    return message(self);
}
