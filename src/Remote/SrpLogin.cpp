// The SRP login steps both client libraries share: keying the socket, the open reply's tail.
#include "Remote/SrpLogin.h"

#include "Encoding/ProtocolVersions.h"
#include "Platform/CryptoSocket.h"
#include "Remote/RemMessage.h"
#include "TransformLib/RemotePassword.h"

namespace SrpLogin {

void keySocket(RemMessage& open, int32_t protocolVersion, CryptoSocket& socket, RemotePassword& srp,
               const char* account, const char* password, const char* offered) {
    // The open reply holds B and then the salt, so these two reads must come first and in this
    // order.
    String b = open.getString();
    String salt = open.getString();
    // An engine older than Protocol::Since::EngineChoosesCipher sends no cipher and no
    // initialisation vectors, so RC4 with both vectors empty is used.
    String cipher("RC4");
    String incomingIV;
    String outgoingIV;
    bool engineChose = protocolVersion >= Protocol::Since::EngineChoosesCipher;
    if (engineChose) {
        cipher = open.getString();
        const uint8_t* bytes = nullptr;
        uint64_t length = 0;
        open.getOpaque(&bytes, &length);
        // Each vector is built from the opaque value's reported length rather than a terminator,
        // so zero bytes inside it are kept.
        incomingIV = String(static_cast<size_t>(length), reinterpret_cast<const char*>(bytes));
        open.getOpaque(&bytes, &length);
        outgoingIV = String(static_cast<size_t>(length), reinterpret_cast<const char*>(bytes));
    }
    // The client secret must be computed before enableOutgoingEncryption, which is handed the same
    // srp object.
    srp.computeClientSecret(account, password, salt.getString(), b.getString());

    // setIVs takes the outgoing vector first, which is the reverse of the order in which the two
    // vectors were read.
    socket.setIVs(outgoingIV, incomingIV);
    // An engine that chooses may only choose among the ciphers offered to it.
    socket.setCipher(cipher.getString(), engineChose ? offered : nullptr);
    socket.enableOutgoingEncryption(srp);
    socket.enableIncomingEncryption();
}

OpenReplyTail readOpenReplyTail(RemMessage& open, int32_t protocolVersion) {
    OpenReplyTail tail;
    // decode() is called before uuid is read. Each later field is read only from the version that
    // sends it, and a field an older engine leaves out keeps its OpenReplyTail default.
    open.decode();
    tail.databaseId = open.uuid;
    if (protocolVersion >= Protocol::Since::EngineOpaqueValue)
        tail.engineOpaqueValue = open.getInt();
    if (protocolVersion >= Protocol::Since::EffectiveVersion)
        tail.effectiveVersion = open.getInt();
    // The last-commits value comes before the table size, so the two reads must stay in this
    // order.
    if (protocolVersion >= Protocol::Since::LastCommits) {
        tail.lastCommitsOpaqueValue = open.getInt();
        tail.tableSize = open.getInt();
    }
    return tail;
}

}  // namespace SrpLogin
