#pragma once
// AES-GCM with a 128-bit tag and no associated data; the sealed form is the ciphertext
// followed by the tag, as Java's Cipher "AES/GCM/NoPadding" returns it from doFinal.
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorv::core::crypto {

inline constexpr std::size_t kGcmTagSize = 16;

// The tag does not match: wrong key, wrong IV, or altered data.
class GcmTagMismatch : public std::runtime_error {
public:
    GcmTagMismatch() : std::runtime_error("AES-GCM tag mismatch") {}
};

// `key` has 16, 24 or 32 bytes; `iv` is not empty.
std::string aes_gcm_seal(std::string_view key, std::string_view iv, std::string_view plaintext);

// Throws GcmTagMismatch, or std::invalid_argument when `sealed` is shorter than a tag.
std::string aes_gcm_open(std::string_view key, std::string_view iv, std::string_view sealed);

}  // namespace quorv::core::crypto
