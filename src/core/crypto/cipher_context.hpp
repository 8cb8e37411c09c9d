#pragma once
// An owned OpenSSL cipher context.
#include <openssl/evp.h>

#include <memory>

namespace quorv::core::crypto {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

}  // namespace quorv::core::crypto
