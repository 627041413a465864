// Opening a C connection: each broker of the connect string in turn, the
// engine socket, the open request and the SRP login.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "CDriver/CDriver.h"
#include "CDriver/KelvoConnection.h"
#include "CDriver/KelvoOptions.h"
#include "CDriver/KelvoRemI18n.h"
#include "CDriver/KelvoRemMessage.h"
#include "Foundation/AsciiCase.h"
#include "Foundation/Exception.h"
#include "Foundation/ProcessIds.h"
#include "Foundation/SQLError.h"
#include "Foundation/Sync.h"
#include "Foundation/Thread.h"
#include "Foundation/XmlElement.h"
#include "Platform/CryptoSocket.h"
#include "Remote/ConnectRequest.h"
#include "Remote/SessionTimeZone.h"
#include "Remote/LoginSettings.h"
#include "Remote/ProcessConnection.h"
#include "Remote/Protocol.h"
#include "Remote/RemI18n.h"
#include "Remote/RemMessage.h"
#include "Remote/SrpLogin.h"
#include "TransformLib/RemotePassword.h"
#include "Types/SQLContext.h"

using CDriver::Blame;
using CDriverErrors::Id;

namespace {

using OptionsHolder = std::unique_ptr<Kelvo_Options, decltype(&Kelvo_Options_free)>;

bool isPasswordName(const char* name) {
    return AsciiCase::equal(name, "password");
}

bool isMoveOnCode(int32_t code) {
    return code == SqlCode::AuthenticationFailed || code == SqlCode::DatabaseOpenFailed ||
           code == SqlCode::NotConnected;
}

OptionsHolder newOptions() {
    Kelvo_Options* options = Kelvo_Options_create();
    if (!options)
        throw std::bad_alloc();
    return OptionsHolder(options, &Kelvo_Options_free);
}

// The entries from the front of the list to its back.
std::vector<const Kelvo_OptionsEntry*> entriesOf(Kelvo_Options* options) {
    std::vector<const Kelvo_OptionsEntry*> entries;
    for (const Kelvo_OptionsEntry* entry = _Kelvo_Options_first(options); entry;
         entry = entry->next)
        entries.push_back(entry);
    return entries;
}

// Text bound for the broker or the engine, in UTF-8.
class WireText {
public:
    explicit WireText(Kelvo_RemI18n* converter) : converter(converter) {}

    String operator()(const char* text) const {
        if (!text || converter->isUtf8(converter))
            return String(text ? text : "");
        std::unique_ptr<char, decltype(&Kelvo_free)> utf8(
            converter->toDatabase(converter, text, static_cast<int32_t>(std::strlen(text))),
            &Kelvo_free);
        if (!utf8) {
            const CDriverErrors::Entry& failure = CDriverErrors::entry(Id::ToDatabase);
            throw SQLEngine::SQLError(failure.code, "%s", failure.format);
        }
        return String(utf8.get());
    }

    // A password: converted the same way, but never through the traced path
    // that writes the text to the log.
    String secret(const char* text) const {
        if (!text || converter->isUtf8(converter))
            return String(text ? text : "");
        std::unique_ptr<char, decltype(&Kelvo_free)> utf8(
            converter->converter->convertSecretToUtf8(text), &Kelvo_free);
        return String(utf8.get());
    }

private:
    Kelvo_RemI18n* converter;
};

// One open attempt on one piece of the connect string.
class OpenAttempt {
public:
    OpenAttempt(Kelvo_Connection* connection, Kelvo_ConnectionState& state, Kelvo_Options* given,
                const char* password)
        : connection(connection),
          state(state),
          given(given),
          password(password),
          wire(state.converter.get()) {}

    int32_t run(const char* piece);

private:
    int32_t attempt(const char* piece);
    int32_t fail(Id id, const char* piece = nullptr);

    Kelvo_Connection* connection;
    Kelvo_ConnectionState& state;
    Kelvo_Options* given;  // the caller's options with the user, without any password
    const char* password;  // never stored, never sent
    WireText wire;
};

int32_t OpenAttempt::fail(Id id, const char* piece) {
    state.dropSocket();
    CDriver::record(id, Blame{connection, nullptr}, piece);
    return CDriver::codeOf(id);
}

int32_t OpenAttempt::run(const char* piece) {
    Sync sync(&state.lock, SyncTrace::RemConnectionOpenDatabase);
    sync.lock(Exclusive);
    state.authenticating = false;
    state.connectString = piece;
    try {
        return attempt(piece);
    } catch (...) {
        state.dropSocket();
        try {
            throw;
        } catch (const PlatformException& exception) {
            // As the C++ open: a link that fails, or a reply that does not
            // decode, is SqlCode::NotConnected, and the next broker is tried.
            CDriver::recordText(SqlCode::NotConnected, Blame{connection, nullptr}, nullptr,
                                exception.getMessage());
            return SqlCode::NotConnected;
        } catch (const SQLEngine::SQLError&) {
            if (state.authenticating)
                return fail(Id::AuthenticationFailedAfter);
            return CDriver::recordCurrentException(Blame{connection, nullptr});
        } catch (...) {
            return fail(Id::OpenInternal);
        }
    }
}

int32_t OpenAttempt::attempt(const char* piece) {
    state.socket.reset(new CryptoSocket(state.tlsContext.get()));

    OptionsHolder copy = newOptions();
    copy->copyFrom(copy.get(), given);
    state.options = std::move(copy);

    // As the C++ library: absent or empty, the host's zone; the session's
    // zone is the one the options name and the server is told, so that both
    // read local times alike. A zone nobody knows would show every time in
    // UTC without a word.
    const char* zone = given->get(given, "TimeZone");
    String zoneName = SessionTimeZone::sessionName(zone);
    if (!state.sqlContext->setTimeZone(zoneName.getString()))
        return fail(Id::UnknownTimeZone, zoneName.getString());
    if (!zone || std::strcmp(zone, zoneName.getString()) != 0)
        state.options->set(state.options.get(), "TimeZone", zoneName.getString());

    ConnectRequest request(state.tlsContext.get(), "SQL2");
    String user("");
    String ciphers(LoginSettings::defaultCiphers);
    bool ciphersGiven = false;
    int brokerPort = 0;
    // The reserved names match without regard to case, as the list itself does.
    for (const Kelvo_OptionsEntry* entry : entriesOf(state.options.get())) {
        const char* value = entry->value ? entry->value : "";
        if (AsciiCase::equal(entry->name, "user")) {
            user = value;
        } else if (AsciiCase::equal(entry->name, "schema")) {
            request.setAttribute("Schema", wire(value).getString());
        } else if (AsciiCase::equal(entry->name, "ciphers")) {
            ciphers = value;
            ciphersGiven = true;
        } else if (AsciiCase::equal(entry->name, "agent-port")) {
            brokerPort = static_cast<int>(std::strtol(value, nullptr, 10));
        } else {
            request.setAttribute(wire(entry->name).getString(), wire(value).getString());
        }
    }
    state.user = user;
    request.setAttribute("User", wire(user.getString()).getString());
    request.setAttribute("Thread", static_cast<int64_t>(getCurrentThreadId()));
    request.setAttribute("Ciphers", wire(ciphers.getString()).getString());

    CryptoSocket* broker =
        request.connect(wire(piece).getString(), nullptr, false,
                        brokerPort > 0 ? brokerPort : ConnectRequest::defaultBrokerPort);
    if (!broker)
        return fail(Id::NoBroker, piece);
    std::unique_ptr<XmlElement> reply;
    try {
        reply.reset(ConnectRequest::readReplyAndClose(broker));
    } catch (const XmlException& exception) {
        // A broker that answers with something other than XML is no usable
        // broker: SqlCode::NotConnected as in the C++ open, and the next one is tried.
        state.dropSocket();
        CDriver::recordText(SqlCode::NotConnected, Blame{connection, nullptr}, nullptr,
                            exception.getMessage());
        return SqlCode::NotConnected;
    }
    String address(reply->getAttribute("Address", ""));
    int enginePort = ConnectRequest::replyPort(*reply);
    String engineCiphers(reply->getAttribute("Ciphers", ciphers.getString()));
    if (enginePort == 0 || address.length() == 0)
        return fail(Id::NoEngine, piece);

    try {
        state.socket->connect(address.getString(), enginePort);
        request.format();
        request.send(state.socket.get());
    } catch (const PlatformException& exception) {
        state.dropSocket();
        CDriver::recordText(SqlCode::NotConnected, Blame{connection, nullptr}, nullptr,
                            exception.getMessage());
        return SqlCode::NotConnected;
    }

    RemotePassword srp;
    Kelvo_RemMessageHolder open =
        _Kelvo_RemMessage_hold(_Kelvo_RemMessage_create(connection, Protocol::OpenDatabase));
    open->putInt(open.get(), Protocol::ClientProtocolVersion);
    open->putString(open.get(), piece);
    std::vector<const Kelvo_OptionsEntry*> pairs = entriesOf(state.options.get());
    open->putInt(open.get(), static_cast<int32_t>(pairs.size()) + 1 + (ciphersGiven ? 0 : 1));
    for (const Kelvo_OptionsEntry* entry : pairs) {
        open->putString(open.get(), entry->name);
        open->putString(open.get(), entry->value);
    }
    open->putString(open.get(), "ClientEncoding");
    open->putString(open.get(), connection->getActiveEncoding(connection));
    if (!ciphersGiven) {
        open->putString(open.get(), "ciphers");
        open->putString(open.get(), engineCiphers.getString());
    }
    open->putInt(open.get(), 0);
    open->putString(open.get(), srp.getClientKey().getString());

    int32_t status = _Kelvo_Connection_sendAndReceive(connection, nullptr, open.get(), false);
    if (status != 0) {
        state.dropSocket();
        // A refused open request reports the login's SQLSTATE, whatever the reply carried.
        Kelvo_Error_setSqlState(SQLEngine::sqlStateForCode(SqlCode::AuthenticationFailed));
        return status;
    }
    RemMessage& reply3 = _Kelvo_RemMessage_remMessage(open.get());
    state.protocolVersion = open->getInt(open.get());
    String account = String::caseMap(wire(user.getString()).getString(), 0);
    String secret = wire.secret(password);
    SrpLogin::keySocket(reply3, state.protocolVersion, *state.socket, srp, account.getString(),
                        secret.getString(),
                        ciphersGiven ? ciphers.getString() : engineCiphers.getString());

    Kelvo_RemMessageHolder proof =
        _Kelvo_RemMessage_hold(_Kelvo_RemMessage_create(connection, Protocol::Authenticate));
    proof->putString(proof.get(), LoginSettings::proofText);
    state.authenticating = true;
    // Under a key that does not match, a refusal deciphers into noise that may
    // begin like a status 0, but never into a reply of exactly one value.
    if (_Kelvo_Connection_sendAndReceive(connection, nullptr, proof.get(), false) != 0 ||
        !proof->atEnd(proof.get()))
        return fail(Id::AuthenticationFailed);
    state.socket->disableEncryption();

    SrpLogin::OpenReplyTail tail = SrpLogin::readOpenReplyTail(reply3, state.protocolVersion);
    state.databaseId = tail.databaseId;
    state.engineOpaqueValue = tail.engineOpaqueValue;
    state.effectiveVersion = tail.effectiveVersion;
    state.lastCommitsOpaqueValue = tail.lastCommitsOpaqueValue;
    state.lastCommits = ProcessConnection::attach(state.databaseId, tail.tableSize);
    return 0;
}

// The caller's options as the attempts read them: every entry but a
// password, any spelling of "user" as "user", then the user argument. The
// caller's own list is left unchanged.
OptionsHolder attemptOptions(Kelvo_Options* options, const char* user) {
    OptionsHolder given = newOptions();
    if (options) {
        std::vector<const Kelvo_OptionsEntry*> entries = entriesOf(options);
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            const char* name = (*it)->name;
            if (isPasswordName(name))
                continue;
            given->set(given.get(), AsciiCase::equal(name, "user") ? "user" : name, (*it)->value);
        }
    }
    given->set(given.get(), "user", user);
    return given;
}

}  // namespace

void* _Kelvo_Connect_getConnectionInfo(const ConnectRequest*) noexcept {
    CDriver::record(Id::NotImplemented, Blame{}, "_Kelvo_Connect_getConnectionInfo");
    return nullptr;
}

int32_t _Kelvo_Connection_openDatabase(Kelvo_Connection* self, const char* connectString,
                                       const char* user, const char* password,
                                       Kelvo_Options* options) {
    Kelvo_ConnectionState* state = _Kelvo_Connection_state(self);
    if (!state) {
        CDriver::record(Id::NullHandle, Blame{self, nullptr}, "openDatabase");
        return CDriver::codeOf(Id::NullHandle);
    }
    return CDriver::guardStatus(Blame{self, nullptr}, [&] {
        Thread::getThread("_Kelvo_Connection_openDatabase");
        if (state->socket) {
            CDriver::record(Id::AlreadyOpen, Blame{self, nullptr});
            return CDriver::codeOf(Id::AlreadyOpen);
        }
        OptionsHolder given = attemptOptions(options, user);
        // The password argument wins; otherwise any spelling of "password" in the options.
        const char* secret = password;
        if (!secret && options)
            for (const Kelvo_OptionsEntry* entry : entriesOf(options))
                if (isPasswordName(entry->name) && entry->value) {
                    secret = entry->value;
                    break;
                }

        std::vector<String> pieces;
        const char* whole = connectString ? connectString : "";
        for (const char *start = whole, *p = whole;; ++p)
            if (*p == ',' || *p == 0) {
                pieces.emplace_back(static_cast<size_t>(p - start), start);
                if (*p == 0)
                    break;
                start = p + 1;
            }
        OpenAttempt attempt(self, *state, given.get(), secret ? secret : "");
        int32_t result = 0;
        for (const String& piece : pieces) {
            try {
                result = attempt.run(piece.getString());
            } catch (const SQLEngine::SQLError&) {
                result = CDriver::recordCurrentException(Blame{self, nullptr});
            } catch (...) {
                CDriver::record(Id::BrokerUnknown, Blame{self, nullptr}, piece.getString());
                return CDriver::codeOf(Id::BrokerUnknown);
            }
            if (!isMoveOnCode(result))
                break;
        }
        return result;
    });
}
