/*
 * Makes a P-256 key and a certificate signed with it, in memory through OpenSSL. Both go as PEM
 * into the server context, while only the certificate is written to a temporary file, which the
 * destructor removes. A step that check() finds failed ends the construction with a runtime_error.
 */
#include "loopback_certificate.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace quorv::test {

namespace {

// The free function is a template argument, so the deleter holds no state. Its type must return
// void, which rules out BIO_free for Bio.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

void add_extension(X509* cert, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "extension");
    X509_add_ext(cert, extension, -1);
    // X509_add_ext() stores a copy, so this one still has to be freed.
    X509_EXTENSION_free(extension);
}

template <typename Write>
std::string pem(Write write) {
    Bio bio(BIO_new(BIO_s_mem()));
    check(bio && write(bio.get()), "PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // Copied out because data points into memory that the BIO frees on return.
    return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

LoopbackCertificate::LoopbackCertificate() : server_context_(boost::asio::ssl::context::tls_server) {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    Certificate cert(X509_new());
    // Version numbers start at zero: 2 means X.509 v3, which extensions require.
    check(cert && X509_set_version(cert.get(), 2), "certificate");
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starting five minutes in the past tolerates a slightly slow clock; the end is one day ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -300);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("quorvan test"), -1,
                               -1, 0);
    X509_set_issuer_name(cert.get(), name);
    // A client that connects to an IP address checks it against the IP entries of this extension.
    add_extension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1");
    add_extension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    // Signing comes last because the signature covers the fields and extensions set above.
    // X509_sign() returns the signature's size, hence the test for > 0.
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

    const std::string cert_pem = pem([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()) == 1; });
    const std::string key_pem = pem([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    server_context_.use_certificate(boost::asio::buffer(cert_pem), boost::asio::ssl::context::pem);
    server_context_.use_private_key(boost::asio::buffer(key_pem), boost::asio::ssl::context::pem);

    std::string path = (std::filesystem::temp_directory_path() / "quorv-ws-test-XXXXXX.pem").string();
    // Replaces the X's inside path itself; 4 is the length of ".pem", which stays as the suffix.
    const int fd = ::mkstemps(path.data(), 4);
    check(fd >= 0, "PEM file");
    pem_file_ = path;
    const bool written = ::write(fd, cert_pem.data(), cert_pem.size()) == static_cast<ssize_t>(cert_pem.size());
    ::close(fd);
    check(written, "PEM file");
}

LoopbackCertificate::~LoopbackCertificate() {
    std::error_code ignored;
    std::filesystem::remove(pem_file_, ignored);
}

}  // namespace quorv::test
