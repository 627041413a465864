#pragma once
// One request to a transaction engine and, after the exchange, its reply:
// values are written into the message's own buffer, the buffer goes out as
// one frame, and the reply frame is read back into the same buffer.

#include <cstdint>

#include "Encoding/EncodedInputStream.h"
#include "Foundation/StackStream.h"
#include "Foundation/StringClass.h"
#include "Remote/RemEncodedStream.h"

class RemConnection;
class RemI18n;
class Socket;

class RemMessage : public RemEncodedStream, public EncodedInputStream {
public:
    // Writes the request code; takes the connection's converter and protocol version.
    RemMessage(RemConnection* connection, int requestCode);
    // A message of no connection: text already UTF-8, version as given.
    RemMessage(RemI18n* converter, int32_t protocolVersion, int requestCode);
    ~RemMessage() override;
    RemMessage(const RemMessage&) = delete;
    RemMessage& operator=(const RemMessage&) = delete;

    // Text from the application: converted to UTF-8 unless in UTF-8 mode; null
    // writes the null value. Every text that reaches the wire goes this way.
    void putString(const char* text);
    // As putString, but never in the conversion trace: for passwords.
    void putSecretString(const char* text);
    void putString(const String& text) { putString(text.getString()); }
    bool isUtf8() const noexcept;
    // A new malloc'ed UTF-8 copy (free() it), or the text itself without a converter.
    char* toUtf8(const char* text) const;

    void send(Socket* socket);
    // Reads one frame; a failed read is SqlCode::NotConnected with the socket's text.
    void receive(Socket* socket);

    // Typed reads of the next reply value. Text accepts Utf8 or Null (an
    // absent text); anything else is PlatformKind::MalformedData.
    bool getString(const char** text, uint64_t* length);
    String getString();
    void getOpaque(const uint8_t** bytes, uint64_t* length);
    int32_t getInt();
    // The status that begins every reply; it must be an integer item.
    int32_t getStatus();
    int64_t getLong();
    bool getBoolean();
    // A count of items that follow, each at least bytesPerItem bytes long: a
    // count the rest of the reply cannot hold is SqlCode::PlatformError, raised before
    // the caller allocates anything for it.
    int32_t getCount(uint64_t bytesPerItem, const char* what);
    // The parameter count of a prepare reply: every parameter is a '?' of the
    // SQL text, so a count above the text's length is SqlCode::PlatformError, raised
    // before one value is allocated for it.
    int32_t getParameterCount(const char* sql);

    int addRef() noexcept { return ++referenceCount; }
    int release();

    Stream& getBufferStream() noexcept { return buffer; }

private:
    StackStream buffer;                  // the request while built, the reply once received
    unsigned char* flatReply = nullptr;  // contiguous copy of a reply of several segments
    RemI18n* converter;                  // the connection's converter, not owned; null: UTF-8
    int32_t referenceCount = 1;          // the message is deleted when it reaches 0
};
