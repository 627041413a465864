#pragma once
// One request of the C library and its reply, as a handle over the C++
// library's message (same buffer, framing and value encoding). Texts from the
// application pass through the connection's converter on the way out. The
// operations throw; the connection's exchange and the C entry points catch.

#include <cstdint>
#include <memory>

#include "Foundation/Uuid.h"
#include "kelclient.h"

class EncodedInputStream;
class EncodedOutputStream;
class RemMessage;
class Socket;
struct Kelvo_RemI18n;

struct Kelvo_RemMessageState {
    RemMessage* message;       // owned: buffer, request encoder and reply decoder
    Kelvo_RemI18n* converter;  // the connection's, not owned; null: texts are UTF-8
    int32_t useCount;          // 1 at creation
    int32_t protocolVersion;   // the connection's when the message was made
};

struct Kelvo_RemMessage {
    Kelvo_RemMessageState* state;
    void (*send)(Kelvo_RemMessage* self, Socket* socket, void* listener);
    void (*receive)(Kelvo_RemMessage* self, Socket* socket);
    void (*putInt)(Kelvo_RemMessage* self, int32_t value);
    void (*putLong)(Kelvo_RemMessage* self, int64_t value);
    void (*putString)(Kelvo_RemMessage* self, const char* text);
    kelvo_bool_t (*getBoolean)(Kelvo_RemMessage* self);
    int32_t (*getInt)(Kelvo_RemMessage* self);
    int64_t (*getLong)(Kelvo_RemMessage* self);
    // A pointer into the reply (not NUL-terminated) and its length; null and 0 for a null value.
    int32_t (*getString)(Kelvo_RemMessage* self, const char** text);
    int32_t (*addRef)(Kelvo_RemMessage* self);
    kelvo_bool_t (*isUtf8)(Kelvo_RemMessage* self);
    // New UTF-8 text (Kelvo_free it), the text itself without converter.
    char* (*toDatabase)(Kelvo_RemMessage* self, const char* text);
    kelvo_bool_t (*atEnd)(Kelvo_RemMessage* self);
    EncodedInputStream* (*getInputStream)(Kelvo_RemMessage* self);
    EncodedOutputStream* (*getOutputStream)(Kelvo_RemMessage* self);
};

// A message that begins with the request code.
Kelvo_RemMessage* _Kelvo_RemMessage_create(Kelvo_Connection* connection, int32_t requestCode);
// Drops one use; the last one destroys the message. Null does nothing.
void _Kelvo_RemMessage_release(Kelvo_RemMessage* message) noexcept;

// Holds one use of a message.
using Kelvo_RemMessageHolder =
    std::unique_ptr<Kelvo_RemMessage, decltype(&_Kelvo_RemMessage_release)>;
inline Kelvo_RemMessageHolder _Kelvo_RemMessage_hold(Kelvo_RemMessage* message) {
    return Kelvo_RemMessageHolder(message, &_Kelvo_RemMessage_release);
}

// The reads that the other handles use beside the table.
char* _Kelvo_RemMessage_getStringCopy(Kelvo_RemMessage* message);  // Kelvo_free it; "" for null
void _Kelvo_RemMessage_skip(Kelvo_RemMessage* message);
RemMessage& _Kelvo_RemMessage_remMessage(Kelvo_RemMessage* message);
