#pragma once
#include <string>
#include <string_view>

namespace quorv::core::crypto {

// The 32-byte SHA-256 digest of `bytes`; throws CryptoError when the library fails.
std::string sha256(std::string_view bytes);

}  // namespace quorv::core::crypto
