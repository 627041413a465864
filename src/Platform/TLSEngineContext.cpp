// The accepting ("engine") form of TLSContext: its own certificate chain and
// key, the check of that chain, and two diagnostic dumps. The client never
// uses it; test peers do.
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "Foundation/Sync.h"
#include "Platform/TLSContext.h"
#include "TransformLib/TLSException.h"

namespace {

String base64Pem(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    // Writes the certificate as PEM, then base64-encodes that PEM text, which is a form pemText
    // accepts back. Any failure gives an empty string.
    if (!bio || PEM_write_bio_X509(bio, certificate) != 1) {
        BIO_free(bio);
        return String();
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // EVP_EncodeBlock writes four characters for each started three bytes, plus a NUL.
    // length/3*4+8 covers that: 10 bytes need 16+1 and get 20.
    std::vector<unsigned char> encoded(static_cast<size_t>(length) / 3 * 4 + 8);
    const int size = EVP_EncodeBlock(encoded.data(), reinterpret_cast<unsigned char*>(data),
                                     static_cast<int>(length));
    BIO_free(bio);
    // The size EVP_EncodeBlock returns excludes the NUL.
    return String(static_cast<size_t>(size), reinterpret_cast<char*>(encoded.data()));
}

void addCertificateElement(XmlElement* parent, const char* name, X509* certificate) {
    // Each certificate becomes one child carrying its base64 PEM, its common name and its printed
    // expiry as attributes.
    XmlElement* element = parent->addChild(name);
    element->addAttribute("value", base64Pem(certificate));
    element->addAttribute("subjectName", certificateName(certificate));
    element->addAttribute("expirationDate", certificateExpiry(certificate));
}

}  // namespace

TLSContext* TLSContext::createEngineContext(const EngineConfiguration& configuration) {
    // The unique_ptr deletes the half-built context if initEngine throws.
    std::unique_ptr<TLSContext> tls(new TLSContext);
    tls->initEngine(configuration);
    return tls.release();
}

void TLSContext::initEngine(const EngineConfiguration& configuration) {
    // Counts the non-empty texts among the three. None leaves TLS off with no context, three go
    // on, and any other count is refused.
    const int given = (configuration.domainCACertificates.length() ? 1 : 0) +
                      (configuration.engineCertificates.length() ? 1 : 0) +
                      (configuration.engineKey.length() ? 1 : 0);
    if (given == 0)
        return;
    if (given != 3)
        throw PlatformException(
            PlatformKind::Configuration,
            "--domain-ca-cert, --engine-cert, --engine-key must all be provided");

    // A context from an earlier call is freed before a fresh one is made. TLS_method serves either
    // side and is held to TLS 1.2 or later.
    SSL_CTX_free(context);
    context = SSL_CTX_new(TLS_method());
    if (!context)
        throw TLSException("TLS: Failed to create an SSL context");
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);

    const X509InfoStack chain =
        readCertificates(pemText(configuration.engineCertificates.getString()));
    const int count = chain ? sk_X509_INFO_num(chain.get()) : 0;
    // The first PEM entry must be the engine's own certificate; every later entry is taken as its
    // chain.
    if (count == 0 || !sk_X509_INFO_value(chain.get(), 0)->x509)
        throw TLSException("Failed to parse Engine Certificates");

    X509* engine = sk_X509_INFO_value(chain.get(), 0)->x509;
    chainExpiresOn = X509_get0_notAfter(engine);
    if (!chainExpiresOn)
        throw TLSException(
            "TLS: Provided engine certificate does not have a valid expiration date.");
    // Each intermediate must carry an expiry and is added to the context with a reference of its
    // own. chainExpiresOn follows the earliest expiry seen so far.
    for (int i = 1; i < count; ++i) {
        X509* intermediate = sk_X509_INFO_value(chain.get(), i)->x509;
        const ASN1_TIME* expires = intermediate ? X509_get0_notAfter(intermediate) : nullptr;
        if (!expires)
            throw TLSException(
                "TLS: Provided engine certificate chain does not have a valid expiration date.");
        if (SSL_CTX_add1_chain_cert(context, intermediate) != 1)
            throw TLSException("TLS: Failed to add intermediate certificate (%d of %d) to chain", i,
                               count - 1);
        if (ASN1_TIME_compare(expires, chainExpiresOn) < 0)
            chainExpiresOn = expires;
    }
    if (SSL_CTX_use_certificate(context, engine) != 1)
        throw TLSException("TLS: Failed to use Engine Certificate");
    // The context holds its own references now; keep borrowing its copy.
    chainExpiresOn = X509_get0_notAfter(SSL_CTX_get0_certificate(context));
    // The minimum is taken again over the chain as the context holds it, so chainExpiresOn points
    // into certificates the context keeps.
    STACK_OF(X509)* extra = nullptr;
    SSL_CTX_get0_chain_certs(context, &extra);
    for (int i = 0; extra && i < sk_X509_num(extra); ++i)
        if (ASN1_TIME_compare(X509_get0_notAfter(sk_X509_value(extra, i)), chainExpiresOn) < 0)
            chainExpiresOn = X509_get0_notAfter(sk_X509_value(extra, i));

    // The key may also be PEM or base64 of PEM, and it is read with no password callback.
    const std::string keyText = pemText(configuration.engineKey.getString());
    BIO* keyBio = BIO_new_mem_buf(keyText.data(), static_cast<int>(keyText.size()));
    EVP_PKEY* key = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(keyBio);
    if (!key)
        throw TLSException("TLS: Failed to parse Engine Private Key");
    const int used = SSL_CTX_use_PrivateKey(context, key);
    // The context keeps its own reference, so this one is released whether or not the key was
    // taken.
    EVP_PKEY_free(key);
    if (used != 1)
        throw TLSException("TLS: Failed to use Engine Private Key");
    if (SSL_CTX_check_private_key(context) != 1)
        throw TLSException("TLS: Engine certificate public key does not match private key!");

    // The CAs must come after the certificate and key: setTrustedCertificates ends with
    // verifyChain, which checks the engine chain just loaded against them.
    setTrustedCertificates(configuration.domainCACertificates.getString());
    // setCipherSuites decides tlsEnabled. An empty cipherSuites text returns there early, leaving
    // tlsEnabled at its default of false.
    setCipherSuites(configuration.cipherSuites.getString());
}

void TLSContext::verifyChain() {
    X509* own = context ? SSL_CTX_get0_certificate(context) : nullptr;
    if (!own)
        return;
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    if (!store)
        throw TLSException("TLS: Failed to retrieve the Certificate Store");
    X509_STORE_CTX* check = X509_STORE_CTX_new();
    if (!check)
        throw TLSException("TLS: Failed to create a Certificate Store object");
    // The chain is borrowed from the context and given to the store check as untrusted
    // intermediates. Every failure frees the check object before throwing.
    STACK_OF(X509)* chain = nullptr;
    if (SSL_CTX_get0_chain_certs(context, &chain) != 1) {
        X509_STORE_CTX_free(check);
        throw TLSException("TLS: Failed to create a Certification Chain object");
    }
    if (X509_STORE_CTX_init(check, store, own, chain) != 1) {
        X509_STORE_CTX_free(check);
        throw TLSException("TLS: Failed to create a Certificate Store object");
    }
    // Partial chains: trusting an intermediate is enough.
    X509_STORE_CTX_set_flags(check, X509_V_FLAG_PARTIAL_CHAIN);
    const bool verified = X509_verify_cert(check) == 1;
    // The error is read before the check object is freed.
    const int error = X509_STORE_CTX_get_error(check);
    X509_STORE_CTX_free(check);
    if (!verified)
        throw TLSException("TLS: Failed to verify the certificate chain: %s",
                           X509_verify_cert_error_string(error));
}

bool TLSContext::isChainExpired() {
    // Callable only with TLS on and an engine chain loaded; if either is missing, an assertion
    // fails.
    if (!tlsEnabled)
        Error::assertionFailed("_tlsEnabled", __FILE__, __LINE__);
    if (!chainExpiresOn)
        Error::assertionFailed("chainExpiresOn != nullptr", __FILE__, __LINE__);
    // A negative comparison means the earliest expiry in the chain lies before now.
    return X509_cmp_current_time(chainExpiresOn) < 0;
}

void TLSContext::describe(String& out) {
    Sync guard(&lock, SyncTrace::TLSContextDump);
    guard.lock(Exclusive);
    if (!tlsEnabled) {
        out.append("TLS Support DISABLED\n");
        return;
    }
    out.append("TLS Support ENABLED:\n");
    out.append("  Domain CAs:\n");
    // One counter numbers all three sections, so two CAs, one intermediate and the engine
    // certificate print as #1 to #4.
    unsigned number = 0;
    // The store may also hold objects that are not certificates; X509_OBJECT_get0_X509 gives null
    // for those, so they are skipped.
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(SSL_CTX_get_cert_store(context));
    for (int i = 0; objects && i < sk_X509_OBJECT_num(objects); ++i)
        if (X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i))) {
            out.appendFormat("    Certificate #%u ", ++number);
            out.append(describeCertificate(certificate).getString());
        }
    if (!number)
        out.append("  No Domain CAs available.\n");
    out.append("  Intermediate Certificates:\n");
    STACK_OF(X509)* chain = nullptr;
    if (SSL_CTX_get0_chain_certs(context, &chain) != 1)
        out.append("  Invalid certificate chain\n");
    else if (!chain || sk_X509_num(chain) == 0)
        out.append("  No Intermediate Certificates available.\n");
    else
        for (int i = 0; i < sk_X509_num(chain); ++i) {
            out.appendFormat("    Certificate #%u ", ++number);
            out.append(describeCertificate(sk_X509_value(chain, i)).getString());
        }
    out.append("  Engine Certificate:\n");
    if (X509* own = SSL_CTX_get0_certificate(context)) {
        out.appendFormat("    Certificate #%u ", ++number);
        out.append(describeCertificate(own).getString());
    } else
        out.append("  No Engine Certificate available.\n");
    String expires("<invalid>");
    if (chainExpiresOn) {
        // Printed as certificateExpiry does it, but for the earliest expiry over the whole chain
        // rather than for one certificate.
        BIO* bio = BIO_new(BIO_s_mem());
        if (bio && ASN1_TIME_print(bio, chainExpiresOn) == 1) {
            char* data = nullptr;
            const long length = BIO_get_mem_data(bio, &data);
            expires = String(static_cast<size_t>(length), data);
        }
        BIO_free(bio);
    }
    out.appendFormat("Certificate chain will expire on %s\n", expires.getString());
}

void TLSContext::genState(XmlElement* holder) {
    Sync guard(&lock, SyncTrace::TLSContextGenState);
    guard.lock(Exclusive);
    // The TLSCertificates element is always added, and is left empty when there is no context.
    XmlElement* root = holder->addChild("TLSCertificates");
    if (!context)
        return;
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(SSL_CTX_get_cert_store(context));
    XmlElement* domain = nullptr;
    for (int i = 0; objects && i < sk_X509_OBJECT_num(objects); ++i)
        if (X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i))) {
            // DomainCAs is made only once a certificate is found, so a store without certificates
            // adds no empty element.
            if (!domain)
                domain = root->addChild("DomainCAs");
            addCertificateElement(domain, "DomainCA", certificate);
        }
    STACK_OF(X509)* chain = nullptr;
    if (SSL_CTX_get0_chain_certs(context, &chain) == 1 && chain && sk_X509_num(chain) > 0) {
        XmlElement* intermediates = root->addChild("IntermediateCertificates");
        for (int i = 0; i < sk_X509_num(chain); ++i)
            addCertificateElement(intermediates, "IntermediateCertificate",
                                  sk_X509_value(chain, i));
    }
    if (X509* own = SSL_CTX_get0_certificate(context))
        addCertificateElement(root, "EngineCertificate", own);
}
