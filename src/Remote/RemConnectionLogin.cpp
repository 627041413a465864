// Opening a connection: the broker request, the engine socket, the open
// request, and the login by TLS or by SRP with the negotiated stream cipher.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Foundation/AsciiCase.h"
#include "Foundation/Exception.h"
#include "Foundation/Log.h"
#include "Foundation/ProcessIds.h"
#include "Foundation/SQLError.h"
#include "Foundation/ScopeGuard.h"
#include "Foundation/Sync.h"
#include "Foundation/Thread.h"
#include "Foundation/XmlElement.h"
#include "Platform/CryptoSocket.h"
#include "Platform/TLSContext.h"
#include "Remote/ConnectRequest.h"
#include "Remote/LoginSettings.h"
#include "Remote/ProcessConnection.h"
#include "Remote/Protocol.h"
#include "Remote/RemConnection.h"
#include "Remote/RemI18n.h"
#include "Remote/RemMessage.h"
#include "Remote/SessionTimeZone.h"
#include "Remote/SrpLogin.h"
#include "TransformLib/RemotePassword.h"

using SQLEngine::SQLError;

namespace {

// The login's reading of the connection properties.
struct LoginOptions {
    String password;  // never logged, never a broker attribute
    String user;
    // Replaced by the ciphers property when one is given; it is also the fallback when the broker
    // names no ciphers.
    String ciphers = LoginSettings::defaultCiphers;
    String trustStore;
    String trustedCertificates;
    bool ciphersGiven = false;
    bool verifyHostname = true;
    bool allowSRPFallback = false;
    bool hasTrustStore = false;
    bool hasTrustedCertificates = false;
};

// Any spelling of "password" is the password.
bool isPasswordName(const String& name) {
    return AsciiCase::equal(name.getString(), "password");
}

bool isMoveOnCode(int code) {
    // The failures after which openDatabase tries the next broker in the list; any other code ends
    // the search.
    return code == SqlCode::AuthenticationFailed || code == SqlCode::DatabaseOpenFailed ||
           code == SqlCode::NotConnected;
}

}  // namespace

// Text bound for the wire, in UTF-8 whatever the application's code page.
class RemConnectionLogin {
public:
    explicit RemConnectionLogin(RemConnection& connection) : connection(connection) {}

    // A secret (the password) converts without the conversion trace.
    String wireText(const char* text, bool secret = false) const {
        RemI18n* converter = connection.converter.get();
        // Null becomes an empty string, and in UTF-8 mode text passes through unconverted.
        if (!text || converter->isUtf8())
            return String(text ? text : "");
        // The converter's buffer is freed with std::free when the function returns, after the
        // String has been built from it.
        std::unique_ptr<char, decltype(&std::free)> utf8(
            secret ? converter->convertSecretToUtf8(text) : converter->convertLocalToUtf8(text),
            &std::free);
        return String(utf8.get());
    }

    void run(const char* piece, Kelvo::Properties* given);

private:
    void readOptions(LoginOptions& options, ConnectRequest& request);
    void srpLogin(RemMessage& open, RemotePassword& srp, const LoginOptions& options,
                  const String& offered);

    RemConnection& connection;
};

// Splits the connect string at commas: "a,b" gives a and b, "a," gives a and an empty piece, and
// an empty string gives one empty piece. All pieces but the last are tried in turn; the last is
// tried outside the loop, so its error reaches the caller as it is.
void RemConnection::openDatabase(const char* connectString, Kelvo::Properties* given) {
    Thread::getThread("RemConnection::openDatabase");
    if (socket)
        throw SQLError(SqlCode::DatabaseOpenFailed, "database already open");
    std::vector<String> pieces;
    String whole(connectString ? connectString : "");
    const char* start = whole.getString();
    for (const char* p = start;; ++p)
        if (*p == ',' || *p == 0) {
            pieces.emplace_back(static_cast<size_t>(p - start), start);
            if (*p == 0)
                break;
            start = p + 1;
        }
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        try {
            openDatabaseAt(pieces[i].getString(), given);
            return;
        } catch (const SQLError& error) {
            // Only move-on codes fall through to the next piece; others reach the caller at once.
            if (!isMoveOnCode(error.getSqlcode()))
                throw;
            Log::debug(LogCategory::Services, "Broker on \"%s\" failed - Error thrown: \"%s\"\n",
                       pieces[i].getString(), error.getText());
        } catch (...) {
            // Anything other than an SQLError is logged and rethrown without trying further
            // pieces.
            Log::debug(LogCategory::Services, "Broker on \"%s\" Unknown Error thrown\n",
                       pieces[i].getString());
            throw;
        }
    }
    openDatabaseAt(pieces.back().getString(), given);
}

void RemConnection::openDatabaseAt(const char* piece, Kelvo::Properties* given) {
    Sync sync(&lock, SyncTrace::RemConnectionOpenDatabase);
    sync.lock(Exclusive);
    // Reset for each attempt: srpLogin sets it when the proof goes out, and from then on any
    // SQLError of this attempt is reported as a bare authentication failure, hiding the engine's
    // text.
    authenticating = false;
    // Holds the piece being tried, which clone reopens later.
    connectString = piece;
    // Whatever fails below leaves no half-open socket behind.
    OnUnwind drop([this] { dropSocket(); });
    RemConnectionLogin login(*this);
    try {
        login.run(piece, given);
    } catch (const SQLError& error) {
        if (authenticating)
            throw SQLError(SqlCode::AuthenticationFailed, "Authentication failed");
        throw;
    } catch (const PlatformException& exception) {
        // Platform failures of the attempt count as NotConnected, a move-on code.
        throw SQLError(SqlCode::NotConnected, "%s", exception.getMessage());
    } catch (const XmlException& exception) {
        // A broker that answers with something other than XML is no usable broker.
        throw SQLError(SqlCode::NotConnected, "%s", exception.getMessage());
    }
}

void RemConnectionLogin::readOptions(LoginOptions& options, ConnectRequest& request) {
    // Password, user, ciphers and the TLS options stay with the client; schema and every other
    // property go to the broker as UTF-8 request attributes. Only the password name ignores case,
    // so a property spelled User becomes an attribute and leaves the user empty.
    for (const auto& [name, value] : connection.properties.entries()) {
        if (isPasswordName(name)) {
            options.password = value;
        } else if (name.equals("user")) {
            options.user = value;
        } else if (name.equals("schema")) {
            request.setAttribute("Schema", wireText(value).getString());
        } else if (name.equals("ciphers")) {
            options.ciphers = value;
            options.ciphersGiven = true;
        } else if (name.equals("allowSRPFallback")) {
            // Only "true" in any case enables the option: "yes" or "1" turns it off, which for
            // verifyHostname, on by default, turns host checking off.
            options.allowSRPFallback = String::equalsIgnoreCase(value.getString(), "true");
        } else if (name.equals("verifyHostname")) {
            options.verifyHostname = String::equalsIgnoreCase(value.getString(), "true");
        } else if (name.equals("trustStore")) {
            options.trustStore = value;
            options.hasTrustStore = true;
        } else if (name.equals("trustedCertificates")) {
            options.trustedCertificates = value;
            options.hasTrustedCertificates = true;
        } else {
            request.setAttribute(wireText(name).getString(), wireText(value).getString());
        }
    }
}

void RemConnectionLogin::run(const char* piece, Kelvo::Properties* given) {
    RemConnection& c = connection;
    PropertiesImpl& properties = c.properties;
    // Cleared and refilled from given on every call, so an attempt on the next piece starts from
    // the same properties.
    properties.clear();
    if (given)
        for (int i = 0, n = given->getCount(); i < n; ++i)
            properties.putValue(given->getName(i), given->getValue(i));

    // The session's zone is the one the property names and the server is
    // told, so that both read its local times alike.
    const char* zone = given ? given->find("TimeZone", nullptr) : nullptr;
    String zoneName = SessionTimeZone::sessionName(zone);
    // A missing TimeZone, or one that sessionName resolves to a different name, is replaced by the
    // resolved name; an unknown zone fails the open before any network traffic.
    if (!zone || std::strcmp(zone, zoneName.getString()) != 0)
        properties.putValue("TimeZone", zoneName.getString());
    if (!SessionTimeZone::isKnown(zoneName.getString()))
        throw SQLError(SqlCode::DatabaseOpenFailed, "Timezone %s is not recognized",
                       zoneName.getString());
    // Added after the copy, so it replaces any given value of that name.
    properties.putValue("clientProcessID",
                        String::fromFormat("%d", getCurrentProcessId()).getString());

    ConnectRequest request(c.tlsContext.get(), "SQL2");
    LoginOptions options;
    readOptions(options, request);
    c.user = options.user;

    bool tlsWanted = options.hasTrustStore || options.hasTrustedCertificates;
    try {
        // Without a trust store or trusted certificates, only LEGACY-SRP is allowed; with either,
        // TLS is required unless allowSRPFallback adds LEGACY-SRP as a second choice.
        c.tlsContext->setCipherSuites(!tlsWanted                 ? "LEGACY-SRP"
                                      : options.allowSRPFallback ? "TLS,LEGACY-SRP"
                                                                 : "TLS");
        if (c.tlsContext->isTLSEnabled()) {
            if (options.hasTrustedCertificates)
                c.tlsContext->setTrustedCertificates(options.trustedCertificates.getString());
            if (options.hasTrustStore)
                c.tlsContext->loadTrustStore(options.trustStore.getString());
        }
    } catch (const PlatformException& exception) {
        throw SQLError(SqlCode::NotConnected, "%s", exception.getMessage());
    }

    request.setAttribute("User", wireText(options.user.getString()).getString());
    request.setAttribute("Thread", static_cast<int64_t>(getCurrentThreadId()));
    request.setAttribute("Ciphers", wireText(options.ciphers.getString()).getString());

    CryptoSocket* broker =
        request.connect(wireText(piece).getString(), nullptr, options.verifyHostname);
    if (!broker && request.getTLSFailure().length())
        // Why TLS failed (a certificate that does not verify, say) is named.
        throw SQLError(SqlCode::DatabaseOpenFailed, "can't find broker for database \"%s\": %s",
                       piece, request.getTLSFailure().getString());
    if (!broker)
        throw SQLError(SqlCode::DatabaseOpenFailed, "can't find broker for database \"%s\"", piece);
    std::unique_ptr<XmlElement> reply;
    try {
        reply.reset(ConnectRequest::readReplyAndClose(broker));
    } catch (const PlatformException& exception) {
        throw SQLError(SqlCode::NotConnected, "%s", exception.getMessage());
    }

    String address(reply->getAttribute("Address", ""));
    int port = ConnectRequest::replyPort(*reply);
    // The broker names the engine's address and port and may name ciphers; when it names none, the
    // client's own list stands.
    String engineCiphers(reply->getAttribute("Ciphers", options.ciphers.getString()));
    // Port 0 or an empty address means the broker found no engine node.
    if (port == 0 || address.length() == 0)
        throw SQLError(SqlCode::NotConnected, "no Kelvo nodes are available for database \"%s\"",
                       piece);

    // The engine socket is stored on the connection at once, so the OnUnwind in openDatabaseAt
    // drops it if any later step fails.
    c.socket = new CryptoSocket(c.tlsContext.get());
    if (options.verifyHostname)
        c.socket->setVerificationHost(address.getString());
    try {
        c.socket->connect(address.getString(), port);
    } catch (const PlatformException& exception) {
        if (c.socket->getTLSFailure().length())
            throw SQLError(SqlCode::NotConnected, "%s: %s", exception.getMessage(),
                           c.socket->getTLSFailure().getString());
        throw SQLError(SqlCode::NotConnected, "%s", exception.getMessage());
    }
    request.format();
    request.send(c.socket);
    // TLS follows the socket's actual state, not the options: over TLS the password travels in the
    // open message; otherwise it is left out and SRP is used.
    bool tls = c.socket->isTLS();

    RemotePassword srp;
    RemMessage open(&c, Protocol::OpenDatabase);
    open.encodeInt(Protocol::ClientProtocolVersion, 0);
    open.putString(piece);
    int32_t pairs = 0;
    // pairs must equal the pairs written below: every property except, without TLS, the password,
    // plus ClientEncoding, plus ciphers when sent. Properties user, password, TimeZone and
    // clientProcessID over SRP without a ciphers property give 3 + 1 + 1 = 5.
    for (const auto& [name, value] : properties.entries())
        if (tls || !isPasswordName(name))
            ++pairs;
    // The map compares names without case; "ciphers" counts only in exactly that spelling.
    bool ciphersProperty = false;
    for (const auto& entry : properties.entries())
        if (entry.first.equals("ciphers"))
            ciphersProperty = true;
    // Ciphers are added only on SRP logins that lack an exact "ciphers" property, and they carry
    // the list the broker returned.
    bool sendCiphers = !ciphersProperty && !tls;
    pairs += 1 + (sendCiphers ? 1 : 0);
    open.encodeInt(pairs, 0);
    for (const auto& [name, value] : properties.entries()) {
        if (!tls && isPasswordName(name))
            continue;
        open.putString(name);
        if (isPasswordName(name))
            open.putSecretString(value);
        else
            open.putString(value);
    }
    open.putString("ClientEncoding");
    open.putString(c.converter->getActiveName());
    if (sendCiphers) {
        open.putString("ciphers");
        open.putString(engineCiphers);
    }
    open.encodeInt(0, 0);
    if (!tls) {
        // The SRP client key follows only without TLS; srpLogin later uses the same srp object.
        String a = srp.getClientKey();
        open.putString(a);
    }

    c.sendAndReceive(open);
    // Read first from the reply, because srpLogin and the tail below depend on it.
    c.serverProtocolVersion = open.getInt();
    // The engine is offered the same cipher list the open message carried, or the client's own
    // list when a ciphers property was sent.
    if (!tls)
        srpLogin(open, srp, options, sendCiphers ? engineCiphers : options.ciphers);
    c.socket->disableEncryption();

    SrpLogin::OpenReplyTail tail = SrpLogin::readOpenReplyTail(open, c.serverProtocolVersion);
    c.databaseId = tail.databaseId;
    // Tail fields are kept only when the server's protocol version includes them; with older
    // servers the connection's values stay untouched.
    if (c.serverProtocolVersion >= Protocol::Since::EngineOpaqueValue)
        c.engineOpaqueValue = tail.engineOpaqueValue;
    if (c.serverProtocolVersion >= Protocol::Since::EffectiveVersion)
        c.effectiveVersion = tail.effectiveVersion;
    if (c.serverProtocolVersion >= Protocol::Since::LastCommits)
        c.lastCommitsOpaqueValue = tail.lastCommitsOpaqueValue;
    // lastCommits is assigned last, so encodeCommitInfo and setLastCommit see it only after a
    // complete login.
    c.lastCommits = ProcessConnection::attach(c.databaseId, tail.tableSize);
}

void RemConnectionLogin::srpLogin(RemMessage& open, RemotePassword& srp,
                                  const LoginOptions& options, const String& offered) {
    RemConnection& c = connection;
    // The user name is converted to UTF-8 and case-mapped before keying; the password takes the
    // secret conversion.
    String account = String::caseMap(wireText(options.user.getString()).getString(), 0);
    SrpLogin::keySocket(open, c.serverProtocolVersion, *c.socket, srp, account.getString(),
                        wireText(options.password.getString(), true).getString(),
                        offered.getString());

    RemMessage proof(&c, Protocol::Authenticate);
    proof.putString(LoginSettings::proofText);
    // Set just before the proof is sent, so an SQLError from this request or any later step of the
    // attempt becomes Authentication failed.
    c.authenticating = true;
    c.sendAndReceive(proof);
    // The engine's acceptance is the status alone. Under a key that does not
    // match, its refusal deciphers into noise that may begin like a status 0,
    // but never into a reply of exactly one value.
    if (proof.remaining() != 0)
        throw SQLError(SqlCode::AuthenticationFailed, "Authentication failed");
}
