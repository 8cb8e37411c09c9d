#pragma once
#include <cstddef>
#include <string>

namespace quorv::core::crypto {

// Bytes from OpenSSL's cryptographically secure generator; throws CryptoError on failure.
std::string random_bytes(std::size_t count);

}  // namespace quorv::core::crypto
