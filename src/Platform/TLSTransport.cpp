// TLSTransport: a TCP connection with a verified TLS session over it.
#include "Platform/TLSTransport.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <string>

#include "Foundation/Error.h"
#include "Platform/NetLog.h"
#include "Platform/NoSignalSocketBio.h"
#include "Platform/SocketErrors.h"
#include "Platform/TLSContext.h"
#include "TransformLib/TLSException.h"

namespace {

std::string openSslErrorText() {
    std::string text;
    unsigned long code;
    // Drains this thread's OpenSSL error queue, joining entries with "; ". The text is empty when
    // nothing was queued, and the queue is empty afterwards.
    while ((code = ERR_get_error()) != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty())
            text += "; ";
        text += buffer;
    }
    return text;
}

}  // namespace

TLSTransport::TLSTransport(TLSContext* context) : ssl(context->getSSL()) {
    // The SSL object comes from the context. An engine context without certificates yields none,
    // which is refused here.
    tls = true;
    if (!ssl)
        throw TLSException("TLS: Failed to create an SSL object");
}

TLSTransport::TLSTransport(TcpTransport&& connected, TLSContext* context)
    : TcpTransport(std::move(connected)), ssl(context->getSSL()) {
    tls = true;
    if (!ssl)
        throw TLSException("TLS: Failed to create an SSL object");
    // The already connected handle is wired in at once, whereas the first constructor waits for
    // connect.
    attach("TLSTransport: SSL_set_fd failed");
}

TLSTransport::~TLSTransport() {
    SSL_free(ssl);
}

void TLSTransport::attach(const char* failureText) {
    BIO* bio = newNoSignalSocketBio(static_cast<int>(handle));
    if (!bio)
        throw TLSException("%s", failureText);
    // The same BIO serves both reads and writes, and the SSL object takes ownership of it.
    SSL_set_bio(ssl, bio, bio);
}

bool TLSTransport::addHost(const char* hostName) {
    // Sets the name the peer's certificate must match during the handshake, so it has to come
    // before connect. A failure is logged and returned, not thrown.
    if (SSL_add1_host(ssl, hostName) == 1) {
        NetLog::debug("TLS Transport: SSL_add1_host(%s) OK", hostName);
        return true;
    }
    NetLog::info("TLS Transport: SSL_add1_host(%s) failed: %s", hostName,
                 openSslErrorText().c_str());
    return false;
}

void TLSTransport::connect(const SocketAddress& address) {
    TcpTransport::connect(address);
    // The socket BIO is attached after the TCP connect. SSL_VERIFY_PEER makes the handshake fail
    // when the server's chain, or a host set by addHost, does not verify against the context's
    // store.
    attach("connect: SSL_set_fd failed");
    SSL_set_connect_state(ssl);
    SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
    if (SSL_connect(ssl) != 1) {
        NetLog::debug("SSL_connect failed");
        throw TLSException("SSL_connect failed");
    }
    NetLog::debug("SSL_connect succeeded");
}

// Returns 1 to retry, 0 when the peer closed the session cleanly, and -1 on an error after
// errorHook runs. Any other SSL error code is a fatal assertion.
int64_t TLSTransport::classify(int result) {
    const int error = SSL_get_error(ssl, result);
    switch (error) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        return 1;
    case SSL_ERROR_ZERO_RETURN:
        NetLog::debug("TLS Transport: Peer closed connection (%d): %s", errno,
                      openSslErrorText().c_str());
        return 0;
    case SSL_ERROR_SSL:
        NetLog::debug("TLS Transport: SSL error: %s", openSslErrorText().c_str());
        errorHook();
        return -1;
    case SSL_ERROR_SYSCALL:
        NetLog::debug("TLS Transport: SYSCALL error (%d): %s", errno, openSslErrorText().c_str());
        errorHook();
        return -1;
    default:
        Error::assertionFailed("BUGCHECK", __FILE__, __LINE__, "TLS Transport: SSL error: %d",
                               error);
    }
}

int64_t TLSTransport::write(const void* bytes, int64_t length) {
    for (;;) {
        size_t written = 0;
        // errno is cleared so that a SYSCALL error logged by classify shows this call's errno.
        errno = 0;
        const int result = SSL_write_ex(ssl, bytes, static_cast<size_t>(length), &written);
        if (result == 1)
            return static_cast<int64_t>(written);
        // WANT_READ or WANT_WRITE loops to retry with the same bytes; otherwise 0 or -1 goes back
        // to the caller.
        const int64_t outcome = classify(result);
        if (outcome != 1)
            return outcome;
    }
}

int64_t TLSTransport::read(void* buffer, int64_t size) {
    for (;;) {
        size_t got = 0;
        errno = 0;
        const int result = SSL_read_ex(ssl, buffer, static_cast<size_t>(size), &got);
        if (result == 1)
            return static_cast<int64_t>(got);
        const int64_t outcome = classify(result);
        if (outcome != 1)
            return outcome;
    }
}

void TLSTransport::close() {
    NetLog::debug("TLS Transport: closing");
    // close_notify is sent only while the socket is open, and a failure is only logged.
    if (handle >= 0 && SSL_shutdown(ssl) < 0 && NetLog::infoEnabled())
        NetLog::info("TLS Transport: SSL_shutdown failed: %s", openSslErrorText().c_str());
    // Clearing the queue keeps errors from this shutdown out of later openSslErrorText calls.
    ERR_clear_error();
    TcpTransport::close();
}

void TLSTransport::accept() {
    SSL_set_accept_state(ssl);
    // On the accepting side, SSL_VERIFY_PEER asks the client for a certificate but does not fail
    // the handshake without one; verifyPeer can check for one afterwards.
    SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
    for (;;) {
        const int result = SSL_accept(ssl);
        if (result == 1) {
            NetLog::debug("TLS Transport: SSL_accept succeeded");
            return;
        }
        const int error = SSL_get_error(ssl, result);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE &&
            error != SSL_ERROR_WANT_ACCEPT) {
            NetLog::debug("TLS Transport: SSL_accept failed: %s", openSslErrorText().c_str());
            throw TLSException("SSL_accept incomplete");
        }
    }
}

void TLSTransport::verifyPeer() {
    X509* certificate = SSL_get1_peer_certificate(ssl);
    // SSL_get1_peer_certificate adds a reference, which X509_free releases; X509_free also takes
    // null.
    const bool valid = certificate && SSL_get_verify_result(ssl) == X509_V_OK;
    X509_free(certificate);
    if (!valid)
        throw TLSException("TLS: Peer did not provide a valid certificate");
}
