#pragma once
// The part of an SRP login both client libraries share: the engine's values
// in the open reply key the socket's stream ciphers, and the rest of the open
// reply describes the database.

#include <cstdint>

#include "Foundation/Uuid.h"

class CryptoSocket;
class RemMessage;
class RemotePassword;

namespace SrpLogin {

// Reads B, the salt and (from protocol version 23) the engine's cipher and
// both initialisation vectors (else RC4), computes the client secret for the
// upper-cased UTF-8 account and the password, and turns on both directions
// of the socket's cipher. `offered` is the cipher list sent to the engine.
void keySocket(RemMessage& open, int32_t protocolVersion, CryptoSocket& socket, RemotePassword& srp,
               const char* account, const char* password, const char* offered);

// What the open reply says after the login values.
struct OpenReplyTail {
    Uuid databaseId;
    int32_t engineOpaqueValue = 0;        // version 15 on; the engine's, meaning unknown here
    int32_t effectiveVersion = 0;         // version 16 on
    int32_t lastCommitsOpaqueValue = -1;  // version 17 on, ahead of the table size; likewise
    int32_t tableSize = 128;              // last-commit table size; version 17 on
};
OpenReplyTail readOpenReplyTail(RemMessage& open, int32_t protocolVersion);

}  // namespace SrpLogin
