/*
 * Hashes a byte string in one OpenSSL call, treating a digest length other than 32 as a failure
 * just like an error return.
 */
#include "core/crypto/sha256.hpp"

#include <openssl/evp.h>

#include "core/crypto/crypto_error.hpp"

namespace quorv::core::crypto {

std::string sha256(std::string_view bytes) {
    std::string digest(32, '\0');
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(digest.data()), &length, EVP_sha256(),
                   nullptr) != 1 ||
        length != digest.size())
        throw CryptoError("SHA-256 failed");
    return digest;
}

}  // namespace quorv::core::crypto
