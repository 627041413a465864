#pragma once
// The "Connect" element that asks a broker for a transaction engine, and is
// sent again as the first frame to that engine.

#include <memory>
#include <utility>
#include <vector>

#include "Foundation/StackStream.h"
#include "Foundation/StringClass.h"
#include "Foundation/XmlElement.h"

class CryptoSocket;
class Socket;
class TLSContext;

class ConnectRequest {
public:
    ConnectRequest(TLSContext* tlsContext, const char* service);
    ~ConnectRequest();
    ConnectRequest(const ConnectRequest&) = delete;
    ConnectRequest& operator=(const ConnectRequest&) = delete;

    void setAttribute(const char* name, const char* text);
    void setAttribute(const char* name, int64_t value);

    // Splits "database@host[:port]" at its first at sign, sets "Database",
    // connects to the broker (brokerPort unless the host names one) and
    // sends the element. Null when anything fails.
    CryptoSocket* connect(const char* connectString, const char* defaultHost, bool verifyHostname,
                          int brokerPort = defaultBrokerPort);
    // Why TLS to the broker failed in the last connect that gave null
    // (CryptoSocket::getTLSFailure); empty when TLS was not what failed.
    const String& getTLSFailure() const { return tlsFailure; }
    // One frame parsed as XML; the caller owns the root element. XmlException
    // when the text is not XML or has more elements than a broker's reply;
    // PlatformException when the frame is longer than one.
    static XmlElement* readReply(Socket* socket);
    // readReply, then the broker socket is closed and destroyed whatever happened.
    static XmlElement* readReplyAndClose(CryptoSocket* broker);
    static constexpr uint64_t maxReplyLength = 65536;
    static constexpr int maxReplyElements = 256;
    // The engine port a broker's reply names: its "Port" text when that is
    // 1-65535 written in digits alone, else 0 (the reply names no engine).
    static int replyPort(const XmlElement& reply);
    void format();
    void send(Socket* socket);

    using Attributes = std::vector<std::pair<String, String>>;
    // In the order first set; setting again replaces in place.
    const Attributes& getAttributes() const noexcept { return attributes; }
    const char* getAttribute(const char* name) const;

    static constexpr int defaultBrokerPort = 48004;

private:
    Attributes attributes;   // of the "Connect" element, in order
    TLSContext* tlsContext;  // not owned; given to every socket opened
    StackStream text;        // the element's XML text, formatted before each send
    String tlsFailure;       // see getTLSFailure
};
