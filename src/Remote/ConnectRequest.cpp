// ConnectRequest: the "Connect" element sent to a broker and then to the engine.
#include "Remote/ConnectRequest.h"

#include <cstring>
#include <memory>

#include "Foundation/Exception.h"
#include "Foundation/XmlParse.h"
#include "Platform/CryptoSocket.h"

ConnectRequest::ConnectRequest(TLSContext* context, const char* service) : tlsContext(context) {
    // These two are set first, so they lead the element's attributes in that order.
    setAttribute("Service", service);
    setAttribute("connection_protocol", 1);
}

ConnectRequest::~ConnectRequest() = default;

void ConnectRequest::setAttribute(const char* name, const char* value) {
    // A null value is stored as empty text. Setting a name again replaces the value and keeps its
    // place in the order.
    String text(value ? value : "");
    for (auto& attribute : attributes)
        if (attribute.first.equals(name)) {
            attribute.second = text;
            return;
        }
    attributes.emplace_back(String(name), text);
}

void ConnectRequest::setAttribute(const char* name, int64_t value) {
    // The value is written in decimal.
    setAttribute(name, String::fromFormat("%lld", static_cast<long long>(value)).getString());
}

const char* ConnectRequest::getAttribute(const char* name) const {
    for (const auto& attribute : attributes)
        if (attribute.first.equals(name))
            return attribute.second.getString();
    return nullptr;
}

CryptoSocket* ConnectRequest::connect(const char* connectString, const char* defaultHost,
                                      bool verifyHostname, int brokerPort) {
    // Only the first '@' splits. "sales@db1:48010" gives database "sales" and host "db1:48010".
    // With no '@', the whole string is the database and the host is defaultHost, or empty when
    // that is null.
    const char* at = std::strchr(connectString, '@');
    String database =
        at ? String(static_cast<size_t>(at - connectString), connectString) : String(connectString);
    String host = at ? String(at + 1) : String(defaultHost ? defaultHost : "");
    setAttribute("Database", database.getString());

    // Cleared so that a reason from an earlier attempt can't outlive this one.
    tlsFailure = "";
    CryptoSocket* socket = nullptr;
    try {
        socket = new CryptoSocket(tlsContext);
        if (verifyHostname) {
            // The certificate names the host, not the port.
            const char* colon = std::strrchr(host.getString(), ':');
            // The port is cut off only when the host has exactly one colon: "db1:48010" is
            // verified as "db1". A name with two or more colons is used whole.
            bool portSuffix = colon && std::strchr(host.getString(), ':') == colon;
            socket->setVerificationHost(
                portSuffix ? String(static_cast<size_t>(colon - host.getString()), host.getString())
                                 .getString()
                           : host.getString());
        }
        socket->connect(host.getString(), brokerPort);
        format();
        send(socket);
    } catch (...) {
        // Every failure ends here as null. The TLS reason is copied before destroy, because the
        // socket is gone after it.
        if (socket) {
            tlsFailure = socket->getTLSFailure();
            socket->destroy();
        }
        return nullptr;
    }
    return socket;
}

XmlElement* ConnectRequest::readReply(Socket* socket) {
    // A broker answers with one small element: its word alone must not cost
    // the client megabytes of frame or millions of parsed elements.
    StackStream reply;
    // The length cap is set before reading, so an oversized frame fails instead of being buffered.
    socket->setMaxMessageLength(maxReplyLength);
    socket->readMessageInto(reply);
    unsigned char* holder = nullptr;
    unsigned char* bytes = reply.getContiguous(&holder);
    // The unique_ptr frees any block getContiguous allocated, even if the parse throws. A null
    // holder means nothing to free.
    std::unique_ptr<unsigned char, decltype(&std::free)> flat(holder, &std::free);
    XmlParse parser(reply.getLength(), reinterpret_cast<const char*>(bytes));
    parser.setMaximumElements(maxReplyElements);
    return parser.parse();
}

XmlElement* ConnectRequest::readReplyAndClose(CryptoSocket* broker) {
    // SocketCloser runs on return or on an exception from readReply.
    std::unique_ptr<CryptoSocket, SocketCloser> closing(broker);
    return readReply(broker);
}

int ConnectRequest::replyPort(const XmlElement& reply) {
    // Read strictly: a sign, blank, suffix or value past 16 bits must not
    // turn into some other port the client would then send its request to.
    const char* text = reply.getAttribute("Port");
    // A missing or empty attribute gives 0.
    if (!text || !*text)
        return 0;
    int port = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return 0;
        // The limit is checked at each digit, so long digit strings can't overflow int. "70000"
        // reaches 70000 at its fifth digit and gives 0, and "0" also gives 0, meaning no engine.
        port = port * 10 + (*c - '0');
        if (port > 65535)
            return 0;
    }
    return port;
}

void ConnectRequest::format() {
    XmlElement element(String("Connect"));
    for (const auto& attribute : attributes)
        element.addAttribute(attribute.first, attribute.second);
    // The text is rebuilt on each call, so a send after setAttribute carries the current
    // attributes.
    text.clear();
    element.print(0, &text);
}

void ConnectRequest::send(Socket* socket) {
    socket->send(text);
    // Flushed so the whole frame leaves now instead of waiting in the output buffer.
    socket->flushOutput();
}
