#include "Remote/ConnectRequest.h"

#include <cstring>

#include "Foundation/Exception.h"
#include "Foundation/XmlParse.h"
#include "Platform/CryptoSocket.h"

ConnectRequest::ConnectRequest(TLSContext* context, const char* service)
    : tlsContext(context)
{
    setAttribute("Service", service);
    setAttribute("connection_protocol", 1);
}

ConnectRequest::~ConnectRequest() = default;

void ConnectRequest::setAttribute(const char* name, const char* value)
{
    String text(value ? value : "");
    for (auto& attribute : attributes)
        if (attribute.first.equals(name)) {
            attribute.second = text;
            return;
        }
    attributes.emplace_back(String(name), text);
}

void ConnectRequest::setAttribute(const char* name, int64_t value)
{
    setAttribute(name, String::fromFormat("%lld", static_cast<long long>(value)).getString());
}

const char* ConnectRequest::getAttribute(const char* name) const
{
    for (const auto& attribute : attributes)
        if (attribute.first.equals(name))
            return attribute.second.getString();
    return nullptr;
}

CryptoSocket* ConnectRequest::connect(const char* connectString, const char* defaultHost, bool verifyHostname)
{
    const char* at = std::strchr(connectString, '@');
    String database = at ? String(static_cast<size_t>(at - connectString), connectString) : String(connectString);
    String host = at ? String(at + 1) : String(defaultHost ? defaultHost : "");
    setAttribute("Database", database.getString());

    CryptoSocket* socket = nullptr;
    try {
        socket = new CryptoSocket(tlsContext);
        if (verifyHostname) {
            // The certificate names the host, not the port.
            const char* colon = std::strrchr(host.getString(), ':');
            bool portSuffix = colon && std::strchr(host.getString(), ':') == colon;
            socket->setVerificationHost(portSuffix ? String(static_cast<size_t>(colon - host.getString()), host.getString()).getString()
                                                   : host.getString());
        }
        socket->connect(host.getString(), defaultBrokerPort);
        format();
        send(socket);
    } catch (...) {
        if (socket)
            socket->destroy();
        return nullptr;
    }
    return socket;
}

XmlElement* ConnectRequest::readReply(Socket* socket)
{
    StackStream reply;
    socket->readMessageInto(reply);
    unsigned char* holder = nullptr;
    unsigned char* bytes = reply.getContiguous(&holder);
    std::unique_ptr<unsigned char, decltype(&std::free)> flat(holder, &std::free);
    XmlParse parser(reply.getLength(), reinterpret_cast<const char*>(bytes));
    return parser.parse();
}

void ConnectRequest::format()
{
    XmlElement element(String("Connect"));
    for (const auto& attribute : attributes)
        element.addAttribute(attribute.first, attribute.second);
    text.clear();
    element.print(0, &text);
}

void ConnectRequest::send(Socket* socket)
{
    socket->send(text);
    socket->flushOutput();
}
