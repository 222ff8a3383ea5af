/*
 * Builds throwaway TLS material with OpenSSL: an authority, a server certificate signed by it, and
 * a second self-signed authority unrelated to both. The constructor makes the folder first, then
 * the keys and certificates in memory, then writes them out as PEM. The authority has to exist
 * before the server certificate, which takes its issuer name and signature from it. The destructor
 * removes the folder, so the paths handed out are good no longer than the object.
 */
#include "TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace travo::test {

namespace {

namespace fs = std::filesystem;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("making the test certificates: ") + what);
}

Key newKey()
{
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    require(key != nullptr, "key");
    return key;
}

// The context tells OpenSSL which certificates are subject and issuer while it parses the text
// value. X509_add_ext stores a copy, so the extension made here is still ours to free.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Signed by the issuer, or by itself when there is none.
Certificate newCertificate(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                           long serial)
{
    Certificate certificate(X509_new(), X509_free);
    require(certificate != nullptr, "certificate");
    X509* c = certificate.get();
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    // Validity starts a minute in the past, so a handshake right after creation does not come too
    // early, and ends 86400 seconds, one day, from now.
    X509_gmtime_adj(X509_getm_notBefore(c), -60);
    X509_gmtime_adj(X509_getm_notAfter(c), 24 * 3600);
    X509_set_pubkey(c, key);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // The name pointer refers into the certificate itself. A self-signed certificate copies its
    // own subject here, so the CN must already have been added.
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name);
    if (issuer) {
        addExtension(c, issuer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(c, issuer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(c, issuer, NID_ext_key_usage, "serverAuth");
    } else {
        addExtension(c, c, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(c, c, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    // X509_sign returns the signature's size, or 0 on failure.
    require(X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
    return certificate;
}

void writeCertificate(const std::string& path, X509* certificate)
{
    FILE* file = std::fopen(path.c_str(), "w");
    require(file != nullptr, "certificate file");
    PEM_write_X509(file, certificate);
    std::fclose(file);
}

void writeKey(const std::string& path, EVP_PKEY* key)
{
    FILE* file = std::fopen(path.c_str(), "w");
    require(file != nullptr, "key file");
    // With no cipher given the key is written unencrypted, so loading it needs no passphrase.
    PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
}

} // namespace

TestCertificates::TestCertificates()
{
    std::string pattern = (fs::temp_directory_path() / "travo-tls-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
    // string then holds the real path.
    require(mkdtemp(pattern.data()) != nullptr, "folder");
    directory_ = pattern;
    caFile_ = directory_ + "/ca.pem";
    certFile_ = directory_ + "/server.pem";
    keyFile_ = directory_ + "/server.key";
    strangerCaFile_ = directory_ + "/stranger-ca.pem";

    Key caKey = newKey();
    Certificate ca = newCertificate("Travo test CA", caKey.get(), nullptr, nullptr, 1);
    Key serverKey = newKey();
    Certificate server = newCertificate("127.0.0.1", serverKey.get(), ca.get(), caKey.get(), 2);
    Key strangerKey = newKey();
    Certificate stranger = newCertificate("Someone else", strangerKey.get(), nullptr, nullptr, 3);
    writeCertificate(caFile_, ca.get());
    writeCertificate(certFile_, server.get());
    writeKey(keyFile_, serverKey.get());
    writeCertificate(strangerCaFile_, stranger.get());
}

TestCertificates::~TestCertificates()
{
    // The error_code overload reports a failed removal through its argument, which keeps the
    // destructor from throwing.
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
}

} // namespace travo::test
