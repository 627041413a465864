#pragma once

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "Foundation/Mutex.h"
#include "Foundation/StringClass.h"
#include "Foundation/XmlElement.h"

// A connection's TLS configuration: whether TLS and/or the SRP login may be
// used (the cipher-suite text), and which certificates are trusted.
class TLSContext {
public:
    enum SrpMode { SrpNotAllowed = 0, SrpOnly = 1, SrpFallback = 2 };

    // What an engine (the accepting side) is configured with; texts are PEM,
    // or base64 of PEM.
    struct EngineConfiguration {
        String engineCertificates;    // the engine's certificate, then its chain
        String engineKey;             // the engine's private key
        String domainCACertificates;  // CAs that peers are checked against
        String cipherSuites;          // as for setCipherSuites
    };

    // The client form: TLS 1.2 or later, peers verified per connection. The
    // OpenSSL context is made when TLS is first asked for, so SRP logins never
    // pay for it.
    static TLSContext* createClientContext();
    // The accepting form (test peers); TLS stays off without certificates.
    static TLSContext* createEngineContext(const EngineConfiguration& configuration);
    ~TLSContext();
    TLSContext(const TLSContext&) = delete;
    TLSContext& operator=(const TLSContext&) = delete;

    // "TLS", "LEGACY-SRP" or "TLS,LEGACY-SRP" (empty items ignored).
    void setCipherSuites(const char* text);
    // CA certificates as PEM text, or base64 of PEM text.
    void setTrustedCertificates(const char* text);
    // A CA file or directory.
    void loadTrustStore(const char* location);
    // A new SSL object for one connection; the caller owns it.
    SSL* getSSL();
    // Checks the context's own certificate chain against its store; nothing
    // for a context without a certificate (every client context).
    void verifyChain();
    void initEngine(const EngineConfiguration& configuration);
    bool isChainExpired();
    void describe(String& out);
    void genState(XmlElement* holder);

    static const char* getDefaultCipherSuites() { return "TLS,LEGACY-SRP"; }

    bool isTLSEnabled() const { return tlsEnabled; }
    int getSrpMode() const { return srpMode; }

private:
    TLSContext() = default;
    // The OpenSSL context, made now for a client context that has none yet;
    // null for an engine context without certificates.
    SSL_CTX* openContext();

    Mutex lock{SyncTrace::PlatformTableSlotsAvailable};  // serialises use of the OpenSSL context
    SSL_CTX* context = nullptr;                          // owned; null when TLS is unavailable
                                                         // or not yet asked for by a client
    const ASN1_TIME* chainExpiresOn = nullptr;  // earliest expiry of the engine chain (borrowed)
    int srpMode = SrpFallback;                  // whether plain connections with SRP are allowed
    bool tlsEnabled = false;                    // TLS is to be used
    bool client = false;                        // openContext makes a client context
};

// "CN <common name>: expires <time>\n" for log lines.
String describeCertificate(X509* certificate);
// The common name of the subject ("<unknown>" without a subject), and the
// expiry as ASN1_TIME_print writes it ("<invalid>" when it cannot).
String certificateName(X509* certificate);
String certificateExpiry(X509* certificate);
// PEM text, or base64 of PEM text (used unchanged when it is not base64).
std::string pemText(const char* text);

// The certificates of a PEM text as an OpenSSL stack, freed with its entries.
struct X509InfoFree {
    void operator()(STACK_OF(X509_INFO) * entries) const noexcept {
        sk_X509_INFO_pop_free(entries, X509_INFO_free);
    }
};
using X509InfoStack = std::unique_ptr<STACK_OF(X509_INFO), X509InfoFree>;
// Null when the text holds no certificate OpenSSL can read.
X509InfoStack readCertificates(const std::string& pem);
