/*
 * Makes and opens Fernet tokens with OpenSSL. Both directions use the two key halves that the
 * constructor splits off. Encryption runs AES-CBC first and then signs everything written so far;
 * decryption goes the other way, through verified_body, so no ciphertext reaches the cipher before
 * its HMAC has matched. Bad input surfaces as InvalidFernetKey, InvalidFernetToken or
 * std::invalid_argument, a failing library as CryptoError.
 */
#include "core/crypto/fernet.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>
#include <memory>

#include "core/crypto/base64.hpp"
#include "core/crypto/cipher_context.hpp"
#include "core/crypto/crypto_error.hpp"
#include "core/crypto/random_bytes.hpp"

namespace quorv::core::crypto {

namespace {

constexpr unsigned char kVersion = 0x80;
constexpr std::size_t kHalfKeySize = 16;
constexpr std::size_t kIvSize = 16;
constexpr std::size_t kMacSize = 32;
// This comes to 25 bytes: the IV starts at offset 9 and the ciphertext at offset 25.
constexpr std::size_t kHeaderSize = 1 + 8 + kIvSize;

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string hmac_sha256(std::string_view key, std::string_view data) {
    std::string mac(kMacSize, '\0');
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytes_of(data), data.size(),
             reinterpret_cast<unsigned char*>(mac.data()), &length) == nullptr || length != kMacSize)
        throw CryptoError("HMAC-SHA256 failed");
    return mac;
}

// AES-128-CBC with PKCS7 padding; nullopt when decryption finds bad padding.
std::optional<std::string> aes_cbc(bool encrypt, std::string_view key, std::string_view iv, std::string_view input) {
    CipherContext context(EVP_CIPHER_CTX_new());
    // OpenSSL gets bare pointers without lengths and reads 16 bytes from each, so callers must
    // pass a full key and IV.
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, bytes_of(key), bytes_of(iv), encrypt ? 1 : 0) != 1)
        throw CryptoError("AES-128-CBC set-up failed");
    // Padding adds 1 to 16 bytes, so a 16-byte plaintext becomes 32; one extra block is enough.
    std::string output(input.size() + kIvSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    int final_written = 0;
    if (EVP_CipherUpdate(context.get(), out, &written, bytes_of(input), static_cast<int>(input.size())) != 1)
        throw CryptoError("AES-128-CBC failed");
    if (EVP_CipherFinal_ex(context.get(), out + written, &final_written) != 1) {
        // When decrypting, a failed final step is put down to the input, bad padding or a partial
        // block, and reported as nullopt for the caller to turn into a token error.
        if (encrypt) throw CryptoError("AES-128-CBC failed");
        return std::nullopt;
    }
    output.resize(static_cast<std::size_t>(written + final_written));
    return output;
}

std::uint64_t now_seconds() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

}  // namespace

FernetKey::FernetKey(std::string_view key_text) {
    const std::optional<std::string> key = base64url_decode_blank_tolerant(key_text);
    // The length is checked on the decoded bytes, so both halves have exactly 16.
    if (!key || key->size() != 2 * kHalfKeySize) throw InvalidFernetKey();
    signing_key_ = key->substr(0, kHalfKeySize);
    encryption_key_ = key->substr(kHalfKeySize);
}

std::string FernetKey::generate_text() {
    return base64_encode(random_bytes(2 * kHalfKeySize), Alphabet::UrlSafe);
}

std::string FernetKey::encrypt(std::string_view plaintext, std::uint64_t unix_time, std::string_view iv) const {
    if (iv.size() != kIvSize) throw std::invalid_argument("a Fernet IV has 16 bytes");
    std::string body;
    body.reserve(kHeaderSize + plaintext.size() + kIvSize + kMacSize);
    body += static_cast<char>(kVersion);
    // The highest byte goes first: time 258 ends in the bytes 1 and 2.
    for (int shift = 56; shift >= 0; shift -= 8) body += static_cast<char>((unix_time >> shift) & 0xff);
    body += iv;
    // The result can be dereferenced unchecked because aes_cbc throws, and does not return
    // nullopt, when encrypting.
    body += *aes_cbc(true, encryption_key_, iv, plaintext);
    // The MAC has to come last, since it covers the version, time, IV and ciphertext; it is
    // computed in full before body grows.
    body += hmac_sha256(signing_key_, body);
    return base64_encode(body, Alphabet::UrlSafe);
}

std::string FernetKey::encrypt(std::string_view plaintext) const {
    return encrypt(plaintext, now_seconds(), random_bytes(kIvSize));
}

std::string FernetKey::verified_body(std::string_view token) const {
    std::optional<std::string> data = base64url_decode_blank_tolerant(token);
    if (!data) throw InvalidFernetToken("the token is not base64url");
    if (data->empty() || static_cast<unsigned char>((*data)[0]) != kVersion)
        throw InvalidFernetToken("the token has no Fernet version byte");
    // Anything shorter than a header, one cipher block and the tag fails the checks below.
    if (data->size() < kHeaderSize + kMacSize) throw InvalidFernetToken("the token is too short");
    // The size check above keeps this subtraction from wrapping and leaves at least the 25 header
    // bytes that decrypt slices.
    const std::string_view signed_part(data->data(), data->size() - kMacSize);
    const std::string expected = hmac_sha256(signing_key_, signed_part);
    // The comparison takes the same time wherever the first difference lies, so timing does not
    // reveal how much of a MAC matched.
    if (CRYPTO_memcmp(expected.data(), data->data() + signed_part.size(), kMacSize) != 0)
        throw InvalidFernetToken("the token's signature does not match this key");
    data->resize(signed_part.size());
    return std::move(*data);
}

std::string FernetKey::decrypt(std::string_view token) const {
    const std::string body = verified_body(token);
    const std::string_view view(body);
    std::optional<std::string> plaintext =
        aes_cbc(false, encryption_key_, view.substr(1 + 8, kIvSize), view.substr(kHeaderSize));
    if (!plaintext) throw InvalidFernetToken("the token's padding is invalid");
    return std::move(*plaintext);
}

}  // namespace quorv::core::crypto
