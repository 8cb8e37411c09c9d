/*
 * Checks AES-GCM sealing against known vectors, then checks that opening fails once the data, the
 * IV or the key differs. The sealed string is the ciphertext with a 16-byte tag behind it, so
 * sealing an empty text yields 16 bytes.
 */
#include "core/crypto/aes_gcm.hpp"

#include <gtest/gtest.h>

namespace quorv::core::crypto {
namespace {

// Reads two hex digits per byte; an odd last digit is dropped.
std::string from_hex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

TEST(AesGcm, MatchesTheNistVectors) {
    const std::string key(16, '\0');
    const std::string iv(12, '\0');
    EXPECT_EQ(aes_gcm_seal(key, iv, ""), from_hex("58e2fccefa7e3061367f1d57a4e7455a"));
    const std::string sealed = aes_gcm_seal(key, iv, std::string(16, '\0'));
    EXPECT_EQ(sealed, from_hex("0388dace60b6a392f328c2b971b2fe78ab6e47d42cec13bdf53a67b21257bddf"));
    EXPECT_EQ(aes_gcm_open(key, iv, sealed), std::string(16, '\0'));
}

TEST(AesGcm, AnyChangedBitFailsTheTagCheck) {
    const std::string key(32, 'k');
    const std::string iv(12, 'i');
    const std::string sealed = aes_gcm_seal(key, iv, "{\"access\":\"a\"}");
    // Covers all 14 ciphertext bytes and the 16 tag bytes, each time on a fresh copy.
    for (std::size_t position = 0; position < sealed.size(); ++position) {
        std::string altered = sealed;
        altered[position] = static_cast<char>(altered[position] ^ 0x80);
        EXPECT_THROW(static_cast<void>(aes_gcm_open(key, iv, altered)), GcmTagMismatch) << position;
    }
    std::string other_iv = iv;
    other_iv[0] = 'j';
    EXPECT_THROW(static_cast<void>(aes_gcm_open(key, other_iv, sealed)), GcmTagMismatch);
    EXPECT_THROW(static_cast<void>(aes_gcm_open(std::string(32, 'x'), iv, sealed)), GcmTagMismatch);
    // Five bytes cannot hold a tag, which is reported as a bad argument.
    EXPECT_THROW(static_cast<void>(aes_gcm_open(key, iv, "short")), std::invalid_argument);
}

}  // namespace
}  // namespace quorv::core::crypto
