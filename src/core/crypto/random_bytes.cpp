/*
 * Fills a string with random bytes from OpenSSL.
 */
#include "core/crypto/random_bytes.hpp"

#include <openssl/rand.h>

#include <climits>

#include "core/crypto/crypto_error.hpp"

namespace quorv::core::crypto {

std::string random_bytes(std::size_t count) {
    std::string bytes(count, '\0');
    // The INT_MAX test comes first, so the cast to int cannot change the count.
    if (count > INT_MAX || RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        throw CryptoError("the random generator failed");
    return bytes;
}

}  // namespace quorv::core::crypto
