#pragma once
// Fernet tokens: 0x80 | big-endian 64-bit timestamp | 16-byte IV | AES-128-CBC (PKCS7)
// ciphertext | HMAC-SHA256 over everything before it, the whole in padded base64url.
// The key is 32 bytes in padded base64url: the signing half first, then the AES half.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorv::core::crypto {

class InvalidFernetKey : public std::invalid_argument {
public:
    InvalidFernetKey() : std::invalid_argument("Fernet key must be 32 url-safe base64-encoded bytes.") {}
};

// The token is malformed, was made under another key, or was altered.
class InvalidFernetToken : public std::runtime_error {
public:
    explicit InvalidFernetToken(const std::string& reason) : std::runtime_error(reason) {}
};

class FernetKey {
public:
    // Reads the key as the Python reference does (base64url_decode_blank_tolerant); throws
    // InvalidFernetKey.
    explicit FernetKey(std::string_view key_text);

    // 32 fresh random bytes as padded base64url: 44 ASCII characters.
    static std::string generate_text();

    // A token for `plaintext` made at `unix_time` with `iv` (16 bytes).
    [[nodiscard]] std::string encrypt(std::string_view plaintext, std::uint64_t unix_time, std::string_view iv) const;
    // The same with the current time and a random IV.
    [[nodiscard]] std::string encrypt(std::string_view plaintext) const;

    // The plaintext of a token, with no age limit; throws InvalidFernetToken.
    [[nodiscard]] std::string decrypt(std::string_view token) const;

private:
    [[nodiscard]] std::string verified_body(std::string_view token) const;

    std::string signing_key_;
    std::string encryption_key_;
};

}  // namespace quorv::core::crypto
