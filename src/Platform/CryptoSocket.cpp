// CryptoSocket: every connection's socket, over TLS or plain TCP, with stream ciphers.
#include "Platform/CryptoSocket.h"

#include <cstring>
#include <memory>
#include <string>

#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "Foundation/ScopeGuard.h"
#include "Platform/NetLog.h"
#include "Platform/SocketTransform.h"
#include "Platform/StreamAccess.h"
#include "Platform/StreamTransform.h"
#include "Platform/TLSContext.h"
#include "Platform/TLSTransport.h"
#include "TransformLib/Ciphers.h"
#include "TransformLib/RemotePassword.h"
#include "TransformLib/SecretKeySource.h"
#include "TransformLib/SecurityLog.h"

namespace {

// Checks an internal condition; a false one goes to Error::assertionFailed with the condition's
// text, this file and the caller's line.
void require(bool condition, const char* text, int line) {
    if (!condition)
        Error::assertionFailed(text, __FILE__, line);
}

// True when name equals one comma-separated entry of list exactly; for "AES" against
// "RC4,AES256,AES", the entry "AES256" fails on length and "AES" matches.
bool isListed(const char* name, const char* list) {
    const std::string all = list;
    size_t start = 0;
    // The <= lets an empty entry after a trailing comma be checked too.
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos)
            comma = all.size();
        if (all.compare(start, comma - start, name) == 0 && strlen(name) == comma - start)
            return true;
        start = comma + 1;
    }
    return false;
}

}  // namespace

// The context is not owned; with a null one, connect goes straight to plain TCP.
CryptoSocket::CryptoSocket(TLSContext* context) : context(context) {}

CryptoSocket::~CryptoSocket() {
    // Close while the cipher sources still exist.
    close();
}

bool CryptoSocket::isTLS() {
    return getTransport() && getTransport()->isTLS();
}

// Address resolution sits outside the try, so its failure is thrown as it is rather than falling
// back to plain TCP.
void CryptoSocket::connect(const char* host, int port) {
    // Cleared so getTLSFailure reports only this attempt.
    tlsFailure = "";
    String failure;  // why TLS failed
    if (context && context->isTLSEnabled()) {
        const SocketAddress address = SocketAddress::resolve(host, static_cast<uint16_t>(port));
        std::unique_ptr<TLSTransport> tls;
        try {
            tls = std::make_unique<TLSTransport>(context);
            // An empty verification host skips addHost, so the certificate's name goes unchecked.
            if (verificationHost.length() && !tls->addHost(verificationHost.getString()))
                throw PlatformException(PlatformKind::Text,
                                        "TLS: Unable to add host %s for verification",
                                        verificationHost.getString());
            tls->connect(address);
            // tls keeps ownership until setTransport takes it, so a throw from connect or open
            // leaves it for the catch to close.
            open();
            setTransport(tls.release());
            return;
        } catch (const PlatformException& e) {
            failure = e.getMessage();
            if (NetLog::infoEnabled()) {
                const String name = address.getHostName();
                if (*e.getMessage())
                    NetLog::info("TLS connection to %s failed: %s", name.getString(),
                                 e.getMessage());
                else
                    NetLog::info("TLS connection to %s failed", name.getString());
            }
            if (tls)
                tls->close();
        }
    }
    // Also reached when TLS is not enabled, in which case failure and so tlsFailure stay empty.
    if (context && context->getSrpMode() == TLSContext::SrpNotAllowed) {
        tlsFailure = failure;
        throw PlatformException(PlatformKind::Text, "Connection to %s:%d failed", host ? host : "",
                                port);
    }
    // The plain TCP fallback, also the only path without a context.
    Socket::connect(host, port);
}

// The unique_ptr deletes the new socket if accepting throws; on success the caller owns it.
CryptoSocket* CryptoSocket::accept(Socket& listening, TLSContext* context) {
    auto socket = std::make_unique<CryptoSocket>(context);
    socket->Socket::accept(listening);
    return socket.release();
}

void CryptoSocket::startServerTLS() {
    // The plain unique_ptr destroys the transport taken here if the check below throws, and the
    // emptied TCP shell once the handshake succeeds.
    std::unique_ptr<Transport> plain(releaseTransport());
    auto* tcp = dynamic_cast<TcpTransport*>(plain.get());
    if (!tcp || tcp->isTLS())
        throw PlatformException(PlatformKind::Text,
                                "TLS: the connection is not a plain TCP connection");
    std::unique_ptr<TLSTransport> tls;
    // A failed handshake closes whichever transport holds the handle by then.
    OnUnwind closeBoth([&] {
        if (tls)
            tls->close();
        tcp->close();
    });
    tls = std::make_unique<TLSTransport>(std::move(*tcp), context);
    tls->accept();
    // Installed only after the handshake, so a failed handshake never leaves a TLS transport on
    // the socket.
    setTransport(tls.release());
}

// A plain transport is not checked at all.
void CryptoSocket::requireValidPeerCertificate() {
    if (auto* tls = dynamic_cast<TLSTransport*>(getTransport()))
        tls->verifyPeer();
}

// IVs set here before setCipher are kept; setCipher only generates the ones still empty.
void CryptoSocket::setIVs(const String& outgoing, const String& incoming) {
    outgoingIV = outgoing;
    incomingIV = incoming;
}

bool CryptoSocket::isValidCipherName(const char* name) {
    if (!name)
        return false;
    if (strcmp(name, "None") == 0)
        return true;
    if (strncmp(name, "None-", 5) == 0)
        return Ciphers::isSupportedCipher(name + 5);
    return Ciphers::isSupportedCipher(name);
}

// "None" builds RC4, "None-X" builds X, and both clear keepCiphers so disableEncryption drops them
// after login. The offered check uses the name as selected, so "None-AES" must appear as such in
// the offered list.
void CryptoSocket::setCipher(const char* name, const char* offered) {
    cipherName = name;
    const char* built = name;
    if (strncmp(name, "None", 4) == 0) {
        if (name[4] == 0)
            built = "RC4";
        else if (name[4] == '-')
            built = name + 5;
        else
            throw PlatformException(PlatformKind::Cipher, "Invalid cipher %s selected", name);
        keepCiphers = false;
    }
    // The engine may only pick from what the client offered.
    if (offered && !isListed(name, offered))
        throw PlatformException(PlatformKind::Cipher, "Invalid cipher %s selected", name);
    // Only one set of ciphers may exist; dropCiphers makes room for another.
    require(!encryptor, "!encryptor", __LINE__);
    builtName = built;

    // The stream source feeds the encryptor the plaintext of the frame being sent; the socket
    // source feeds the decryptor ciphertext from this socket.
    streamSource = std::make_unique<StreamTransform>();
    socketSource = std::make_unique<SocketTransform>(this);
    encryptor.reset(Ciphers::createCipher(built, streamSource.get(), CipherTransform::Encrypt));
    decryptor.reset(Ciphers::createCipher(built, socketSource.get(), CipherTransform::Decrypt));
    if (!encryptor || !decryptor) {
        dropCiphers();
        throw PlatformException(PlatformKind::Cipher, "Invalid cipher %s selected", name);
    }
    // roundUp pads to this size; with 16, a 20-byte payload travels as 32.
    blockSize = encryptor->getBlockSize();
    if (!outgoingIV.length())
        outgoingIV = encryptor->generateIV();
    if (!incomingIV.length())
        incomingIV = decryptor->generateIV();
}

// Both ciphers are keyed from the built cipher's name and srp.S, but only outgoing turns on;
// incoming waits for enableIncomingEncryption.
void CryptoSocket::enableOutgoingEncryption(RemotePassword& srp) {
    require(!outgoingEnabled, "!outgoingEncryptionEnabled", __LINE__);
    require(encryptor && decryptor, "encryptor && decryptor", __LINE__);
    SecretKeySource key(builtName.getString(), srp.S);
    encryptor->initialize(key.get(), outgoingIV);
    decryptor->initialize(key.get(), incomingIV);
    outgoingEnabled = true;
    SecurityLog::debug("Enabling outgoing %s encryption to node %s", cipherName.getString(),
                       getAddressText().getString());
}

void CryptoSocket::enableOutgoingEncryption(Transform& key) {
    require(!outgoingEnabled, "!outgoingEncryptionEnabled", __LINE__);
    require(encryptor && decryptor, "encryptor && decryptor", __LINE__);
    encryptor->initialize(key, outgoingIV);
    decryptor->initialize(key, incomingIV);
    outgoingEnabled = true;
}

// A no-op before setCipher, so incoming frames stay plain.
void CryptoSocket::enableIncomingEncryption() {
    if (!decryptor)
        return;
    incomingEnabled = true;
    SecurityLog::debug("Enabling incoming %s encryption from node %s", cipherName.getString(),
                       getAddressText().getString());
}

void CryptoSocket::disableEncryption() {
    if (keepCiphers)
        return;
    SecurityLog::debug("Disabling encryption with node %s", getAddressText().getString());
    dropCiphers();
}

// Block size goes back to 1 so roundUp leaves lengths as they are.
void CryptoSocket::dropCiphers() {
    encryptor.reset();
    decryptor.reset();
    streamSource.reset();
    socketSource.reset();
    outgoingEnabled = incomingEnabled = false;
    blockSize = 1;
}

// Writes the plaintext length in clear, then the payload enciphered and padded to the block size.
// A frame that fits the free output space is enciphered in place; a larger one goes through the
// output buffer in bufferSize chunks, each written before the next is made.
void CryptoSocket::send(Stream& message) {
    if (!outgoingEnabled) {
        Socket::send(message);
        return;
    }
    requireBuffers();
    const uint64_t length = StreamAccess::length(message);
    writeLength(length);
    streamSource->setStream(&message);
    // The cipher restarts for each frame, as startEnciphered does on the reading side, so the two
    // ends stay aligned frame by frame.
    encryptor->reset();
    uint64_t n = roundUp(length);
    if (n < outputFree()) {
        if (readFully(*encryptor, n, output.get() + outputFill) != n)
            throw PlatformException(PlatformKind::Network, "encryptor length error");
        outputFill += n;
    } else {
        while (n) {
            if (outputFill)
                writeBuffered();
            const uint64_t chunk = std::min(bufferSize, n);
            const uint64_t got = readFully(*encryptor, chunk, output.get());
            if (got < chunk)
                throw PlatformException(PlatformKind::Network, "encryptor length error");
            // The last chunk stays buffered and is written by a later flush.
            outputFill = got;
            n -= got;
        }
    }
    streamSource->setStream(nullptr);
}

// Unlike send, no padding is added: exactly the message length is enciphered.
uint64_t CryptoSocket::encryptInto(Stream& message, uint8_t* buffer, uint64_t bufferLength) {
    require(outgoingEnabled, "outgoingEncryptionEnabled", __LINE__);
    const uint64_t length = StreamAccess::length(message);
    require(length <= bufferLength, "stream->getMessageLength() <= bufferLength", __LINE__);
    streamSource->setStream(&message);
    encryptor->reset();
    const uint64_t done = readFully(*encryptor, length, buffer);
    streamSource->setStream(nullptr);
    if (done != length)
        throw PlatformException(PlatformKind::Network, "encryptor length error");
    return length;
}

// The text's length is what the transform actually yielded, so a short source gives a shorter
// text, and zero gives an empty one.
String CryptoSocket::readAll(Transform& source) {
    const uint64_t length = source.getLength();
    String text;
    if (length) {
        char* bytes = text.getBuffer(length);
        text.setLength(readFully(source, length, reinterpret_cast<uint8_t*>(bytes)));
    }
    return text;
}

void CryptoSocket::startEnciphered(uint64_t length) {
    decryptor->reset();
    // The socket source reads the rounded-up count, so the padding is consumed along with the
    // frame.
    socketSource->setLength(roundUp(length));
}

void CryptoSocket::readDeciphered(uint64_t length, uint8_t* destination) {
    readFully(*decryptor, length, destination);
}

bool CryptoSocket::readMessageInto(Stream& stream) {
    if (!incomingEnabled)
        return Socket::readMessageInto(stream);
    // Enciphered frames are read only with non-blocking mode off.
    require(getNbState() == nbDisabled, "getNbState() == nbDisabled", __LINE__);
    StreamAccess::clear(stream);
    const uint64_t length = readLength();
    checkLength(length);
    // An empty frame reads nothing and leaves the stream empty.
    if (length == 0)
        return true;
    // A message cut short leaves an empty stream, not a partial one.
    OnUnwind clear([&] { StreamAccess::clear(stream); });
    startEnciphered(length);
    appendGrowing(stream, length,
                  [this](uint64_t n, uint8_t* destination) { readDeciphered(n, destination); });
    return true;
}

void CryptoSocket::readMessage(uint8_t** buffer, uint64_t* length) {
    if (!incomingEnabled) {
        Socket::readMessage(buffer, length);
        return;
    }
    require(getNbState() == nbDisabled, "getNbState() == nbDisabled", __LINE__);
    const uint64_t size = readLength();
    checkLength(size);
    startEnciphered(size);
    *buffer = readGrowingBlock(
        size, [this](uint64_t n, uint8_t* destination) { readDeciphered(n, destination); });
    *length = size;
}

void CryptoSocket::decryptInPlace(uint8_t* buffer, uint64_t length) {
    if (!incomingEnabled)
        return;
    decryptor->reset();
    decryptor->transform(length, buffer);
}

// Enciphers only when padding would not grow the buffer: with blocks of 16, a length of 32 is
// enciphered and 32 returned, while 20 rounds to 32, so the buffer is left as it is and 20
// returned.
uint64_t CryptoSocket::encryptInPlace(uint8_t* buffer, uint64_t length) {
    if (!outgoingEnabled)
        return length;
    encryptor->reset();
    const uint64_t rounded = roundUp(length);
    if (rounded <= length)
        encryptor->transform(rounded, buffer);
    return rounded <= length ? rounded : length;
}
