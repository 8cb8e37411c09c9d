#pragma once
// A self-signed certificate for 127.0.0.1, made fresh for a test: the server side's TLS
// context, and the certificate in a PEM file a client can trust as its CA bundle.
#include <boost/asio/ssl/context.hpp>

#include <filesystem>
#include <string>

namespace quorv::test {

class LoopbackCertificate {
public:
    LoopbackCertificate();
    ~LoopbackCertificate();
    LoopbackCertificate(const LoopbackCertificate&) = delete;
    LoopbackCertificate& operator=(const LoopbackCertificate&) = delete;

    [[nodiscard]] std::string pem_file() const { return pem_file_.string(); }
    boost::asio::ssl::context& server_context() { return server_context_; }

private:
    std::filesystem::path pem_file_;
    boost::asio::ssl::context server_context_;
};

}  // namespace quorv::test
