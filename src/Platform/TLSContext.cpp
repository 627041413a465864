// TLSContext: whether TLS and SRP may be used, and which certificates are trusted.
#include "Platform/TLSContext.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <list>
#include <string>
#include <vector>

#include "Foundation/Exception.h"
#include "Foundation/Sync.h"
#include "Platform/NetLog.h"
#include "TransformLib/TLSException.h"

namespace {

// Standard base64, as certificates are passed through properties.
bool decodeBase64(const char* text, std::string& out) {
    const size_t length = strlen(text);
    // Sized from the whole text with room to spare; decoding works on the blank-free copy, which
    // is never longer.
    std::vector<unsigned char> buffer(length / 4 * 3 + 4);
    std::string compact;
    for (const char* p = text; *p; ++p)
        if (*p != '\n' && *p != '\r' && *p != ' ' && *p != '\t')
            compact += *p;
    // EVP_DecodeBlock takes only whole four-character groups, so an empty or ragged text is
    // refused.
    if (compact.empty() || compact.size() % 4)
        return false;
    const int decoded =
        EVP_DecodeBlock(buffer.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                        static_cast<int>(compact.size()));
    if (decoded < 0)
        return false;
    // EVP_DecodeBlock counts each trailing '=' as a decoded zero byte; one or two such bytes are
    // taken back off the length.
    size_t padding = 0;
    if (compact.size() >= 2 && compact[compact.size() - 1] == '=')
        padding = compact[compact.size() - 2] == '=' ? 2 : 1;
    out.assign(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(decoded) - padding);
    return true;
}

bool isDirectory(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

String certificateName(X509* certificate) {
    X509_NAME* subject = X509_get_subject_name(certificate);
    if (!subject)
        return String("<unknown>");
    // A subject without a common name gives an empty string rather than a failure.
    char common[256] = {};
    if (X509_NAME_get_text_by_NID(subject, NID_commonName, common, sizeof common) < 0)
        common[0] = 0;
    return String(common);
}

String certificateExpiry(X509* certificate) {
    String expires("<invalid>");
    if (const ASN1_TIME* notAfter = X509_get0_notAfter(certificate)) {
        BIO* bio = BIO_new(BIO_s_mem());
        if (bio && ASN1_TIME_print(bio, notAfter) == 1) {
            char* data = nullptr;
            const long length = BIO_get_mem_data(bio, &data);
            // Memory BIO data is not NUL-terminated, so its length is passed along with it.
            expires = String(static_cast<size_t>(length), data);
        }
        BIO_free(bio);
    }
    return expires;
}

String describeCertificate(X509* certificate) {
    return String::fromFormat("CN %s: expires %s\n", certificateName(certificate).getString(),
                              certificateExpiry(certificate).getString());
}

std::string pemText(const char* text) {
    std::string pem = text;
    // PEM text begins with its dashed BEGIN line, so only a text not starting with '-' is tried as
    // base64.
    if (text[0] != '-') {
        std::string decoded;
        if (decodeBase64(text, decoded))
            pem = decoded;
    }
    return pem;
}

X509InfoStack readCertificates(const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    // The stack owns the certificates it reads, so the BIO over pem can be freed at once.
    X509InfoStack entries(bio ? PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr) : nullptr);
    BIO_free(bio);
    return entries;
}

TLSContext* TLSContext::createClientContext() {
    auto* tls = new TLSContext;
    tls->client = true;
    return tls;
}

SSL_CTX* TLSContext::openContext() {
    // An engine context never makes one here; initEngine does, so this returns whatever it holds,
    // possibly null.
    if (context || !client)
        return context;
    context = SSL_CTX_new(TLS_client_method());
    if (!context)
        throw TLSException("TLS: Failed to create an SSL context");
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    return context;
}

TLSContext::~TLSContext() {
    SSL_CTX_free(context);
}

void TLSContext::setCipherSuites(const char* text) {
    std::list<std::string> items;
    std::string all = text ? text : "";
    size_t start = 0;
    // Scanning runs one past the last comma so the tail item is taken. Empty items between commas
    // are dropped, and a text with no items leaves both settings untouched.
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos)
            comma = all.size();
        if (comma > start)
            items.push_back(all.substr(start, comma - start));
        start = comma + 1;
    }
    if (items.empty())
        return;

    int mode = SrpNotAllowed;
    // LEGACY-SRP first means SRP only, anywhere later means fallback: "TLS,LEGACY-SRP" gives
    // SrpFallback with [TLS] left, and "LEGACY-SRP" alone gives SrpOnly with nothing left.
    for (auto it = items.begin(); it != items.end(); ++it)
        if (*it == "LEGACY-SRP") {
            mode = it == items.begin() ? SrpOnly : SrpFallback;
            items.erase(it);
            break;
        }
    bool enabled = false;
    // Only the lone item "TLS" turns TLS on, and only if a context can be had; any other leftover
    // item is a configuration error.
    if (items.size() == 1 && items.front() == "TLS")
        enabled = openContext() != nullptr;
    else if (!items.empty())
        throw PlatformException(PlatformKind::Configuration, "No valid cipher suites provided: %s",
                                text);
    // So "LEGACY-SRP,TLS" is refused, because it puts SRP first while TLS is also on.
    if (mode == SrpOnly && enabled)
        throw PlatformException(
            PlatformKind::Configuration,
            "Legacy SRP must be a fallback option. The provided cipher is not accepted: %s", text);
    // Both are stored only after every check passes, so a throw keeps the previous settings.
    srpMode = mode;
    tlsEnabled = enabled;
}

void TLSContext::setTrustedCertificates(const char* text) {
    if (!text || !*text)
        return;
    Sync guard(&lock, SyncTrace::TLSContextAddTrustedCerts);
    guard.lock(Exclusive);
    // For a client this makes the context. An engine context without certificates has none, so
    // trusting CAs there is refused.
    if (!openContext())
        throw PlatformException(PlatformKind::Configuration, "TLS is DISABLED");
    X509_STORE* store = SSL_CTX_get_cert_store(context);

    const X509InfoStack held = readCertificates(pemText(text));
    STACK_OF(X509_INFO)* entries = held.get();
    // An unreadable text and one with no certificate entries both fail here.
    if (!entries || sk_X509_INFO_num(entries) == 0)
        throw TLSException("TLS: Failed to parse Domain CA Certificates");

    int added = 0;
    for (int i = 0; i < sk_X509_INFO_num(entries); ++i) {
        X509* certificate = sk_X509_INFO_value(entries, i)->x509;
        if (!certificate)
            throw TLSException("Failed to parse Domain CA certificate");
        const ASN1_TIME* notAfter = X509_get0_notAfter(certificate);
        // A negative X509_cmp_current_time means the expiry is past. Expired CAs are logged and
        // skipped, while one without an expiry is logged but still added.
        if (notAfter && X509_cmp_current_time(notAfter) < 0) {
            NetLog::error("TLS: Domain CA expired: %s",
                          describeCertificate(certificate).getString());
            continue;
        }
        if (!notAfter)
            NetLog::error("Domain CA has no valid expiration date!");
        // Each CA goes into the verification store and into the CA names sent to peers when their
        // certificate is requested. CAs added before a later throw stay in both.
        if (X509_STORE_add_cert(store, certificate) != 1)
            throw TLSException("TLS: Failed to add Domain CA to our trust store: %s",
                               describeCertificate(certificate).getString());
        if (SSL_CTX_add_client_CA(context, certificate) != 1)
            throw TLSException("TLS: Failed to add Domain CA to the TLS client list: %s",
                               describeCertificate(certificate).getString());
        ++added;
    }
    // Thrown when every entry was expired.
    if (!added)
        throw TLSException("No valid Domain CA certificates provided!");
    // The engine's own chain must verify against the store as it now stands.
    verifyChain();
}

void TLSContext::loadTrustStore(const char* location) {
    Sync guard(&lock, SyncTrace::TLSContextLoadLocation);
    guard.lock(Exclusive);
    // A directory is passed as the hashed CA path, anything else as a CA file. A missing context
    // or a failed load throws.
    const bool directory = isDirectory(location);
    if (!openContext() || SSL_CTX_load_verify_locations(context, directory ? nullptr : location,
                                                        directory ? location : nullptr) != 1)
        throw TLSException("TLS: Failed to load location %s", location);
}

SSL* TLSContext::getSSL() {
    Sync guard(&lock, SyncTrace::TLSContextGetSSL);
    guard.lock(Exclusive);
    // The lock keeps lazy creation of the context from running twice; the result is null when no
    // context can be had.
    return openContext() ? SSL_new(context) : nullptr;
}
