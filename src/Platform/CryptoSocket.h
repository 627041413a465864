#pragma once

#include <memory>

#include "Foundation/StringClass.h"
#include "Platform/Socket.h"

class CipherTransform;
class RemotePassword;
class SocketTransform;
class StreamTransform;
class TLSContext;
class Transform;

// The socket of every connection: connects through TLS when the context
// enables it (falling back to plain TCP when the SRP mode allows), and after
// an SRP login enciphers every frame payload with one stream cipher per
// direction. Frame lengths stay in clear.
class CryptoSocket : public Socket {
public:
    explicit CryptoSocket(TLSContext* context);
    ~CryptoSocket() override;

    void connect(const char* host, int port) override;
    // After connect threw "Connection to %s:%d failed" for want of the SRP
    // fallback: why TLS failed (the text logged). Empty otherwise.
    const String& getTLSFailure() const { return tlsFailure; }
    // The host name the server certificate must match (empty: no check).
    void setVerificationHost(const char* host) { verificationHost = host; }

    void setIVs(const String& outgoing, const String& incoming);
    const String& getOutgoingIV() const { return outgoingIV; }
    const String& getIncomingIV() const { return incomingIV; }

    // Selects the cipher the engine named. With `offered` (the comma-separated
    // list the client offered), a name that is not on it is refused.
    // "None" and "None-<cipher>" encipher only the login proof.
    void setCipher(const char* name, const char* offered = nullptr);
    // Keys both ciphers from the SRP shared secret; outgoing goes on.
    void enableOutgoingEncryption(RemotePassword& srp);
    // Keys both ciphers from a ready key source.
    void enableOutgoingEncryption(Transform& key);
    void enableIncomingEncryption();
    // Drops the ciphers when the name began with "None"; else keeps them.
    void disableEncryption();

    bool isTLS();
    bool hasEncryptor() const { return encryptor != nullptr; }
    // Enciphers a whole message into the caller's buffer (at least as long);
    // returns the message length.
    uint64_t encryptInto(Stream& message, uint8_t* buffer, uint64_t bufferLength);
    // Every byte a transform yields, as a String.
    static String readAll(Transform& source);

    // The accepting side (test peers): a new socket for the next connection
    // of a listening socket, then the server's TLS handshake over it, and the
    // check that the peer presented a valid certificate.
    static CryptoSocket* accept(Socket& listening, TLSContext* context);
    void startServerTLS();
    void requireValidPeerCertificate();
    const String& getCipherName() const { return cipherName; }
    bool isIncomingEncrypted() const { return incomingEnabled; }
    static bool isValidCipherName(const char* name);

    void send(Stream& message) override;
    void readMessage(uint8_t** buffer, uint64_t* length) override;
    bool readMessageInto(Stream& stream) override;
    void decryptInPlace(uint8_t* buffer, uint64_t length) override;
    uint64_t encryptInPlace(uint8_t* buffer, uint64_t length) override;
    bool isEncrypting() override { return outgoingEnabled; }

private:
    uint64_t roundUp(uint64_t length) const {
        return (length + blockSize - 1) / blockSize * blockSize;
    }
    // Begins an enciphered frame of `length` payload bytes; readDeciphered
    // then deciphers its bytes in order, in pieces of any size.
    void startEnciphered(uint64_t length);
    void readDeciphered(uint64_t length, uint8_t* destination);
    void dropCiphers();

    TLSContext* context;                            // not owned
    std::unique_ptr<CipherTransform> encryptor;     // outgoing cipher
    std::unique_ptr<CipherTransform> decryptor;     // incoming cipher
    std::unique_ptr<StreamTransform> streamSource;  // plaintext of the frame being sent
    std::unique_ptr<SocketTransform> socketSource;  // ciphertext of the frame being read
    String cipherName;                              // as the engine selected it
    String builtName;                               // the cipher actually built
    String verificationHost;                        // host the certificate must match
    String tlsFailure;                              // see getTLSFailure
    String outgoingIV;                              // client-to-engine IV
    String incomingIV;                              // engine-to-client IV
    uint64_t blockSize = 1;                         // the encryptor's block size
    bool keepCiphers = true;                        // false for "None" names
    bool outgoingEnabled = false;
    bool incomingEnabled = false;
};
