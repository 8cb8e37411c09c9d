/*
 * Compares sha256 with known digests, in base64 because it returns raw bytes, and checks the
 * digest size for a longer input.
 */
#include "core/crypto/sha256.hpp"

#include <gtest/gtest.h>

#include "core/crypto/base64.hpp"

namespace quorv::core::crypto {
namespace {

TEST(Sha256, MatchesTheStandardVectors) {
    EXPECT_EQ(base64_encode(sha256(""), Alphabet::Standard), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    EXPECT_EQ(base64_encode(sha256("abc"), Alphabet::Standard), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    EXPECT_EQ(sha256(std::string(1000, 'a')).size(), 32u);
}

}  // namespace
}  // namespace quorv::core::crypto
