#pragma once

#include <openssl/ssl.h>


#include "Foundation/Mutex.h"
#include "Foundation/StringClass.h"

// A connection's TLS configuration: whether TLS and/or the SRP login may be
// used (the cipher-suite text), and which certificates are trusted.
class TLSContext
{
public:
    enum SrpMode { SrpNotAllowed = 0, SrpOnly = 1, SrpFallback = 2 };

    // The client form: TLS 1.2 or later, peers verified per connection.
    static TLSContext* createClientContext();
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
    void verifyChain();

    static const char* getDefaultCipherSuites() { return "TLS,LEGACY-SRP"; }

    bool isTLSEnabled() const { return tlsEnabled; }
    int getSrpMode() const { return srpMode; }

private:
    TLSContext() = default;

    Mutex lock{SyncTrace::PlatformTableSlotsAvailable};  // serialises use of the OpenSSL context
    SSL_CTX* context = nullptr;     // owned; null when TLS is unavailable
    int srpMode = SrpFallback;      // whether plain connections with SRP are allowed
    bool tlsEnabled = false;        // TLS is to be used
};

// "CN <common name>: expires <time>\n" for log lines.
String describeCertificate(X509* certificate);
