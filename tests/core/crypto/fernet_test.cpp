/*
 * Checks Fernet keys and tokens against a fixed vector, by round trips and with damaged input.
 * Malformed keys fail in the constructor with InvalidFernetKey, while bad tokens fail in decrypt
 * with InvalidFernetToken.
 */
#include "core/crypto/fernet.hpp"

#include <gtest/gtest.h>

#include "core/crypto/base64.hpp"

namespace quorv::core::crypto {
namespace {

// The published reference vector of the Fernet scheme.
constexpr const char* kKey = "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=";
constexpr const char* kToken =
    "gAAAAAAdwJ6wAAECAwQFBgcICQoLDA0ODy021cpGVWKZ_eEwCGM4BLLF_5CV9dOPmrhuVUPgJobwOz7JcbmrR64jVmpU4IwqDA==";
// Passed to encrypt together with a fixed IV, so that the token is reproducible.
constexpr std::uint64_t kTime = 499162800;

// Built byte by byte because the first byte is NUL, which would end a C string.
std::string iv_0_to_15() {
    std::string iv;
    for (int i = 0; i < 16; ++i) iv += static_cast<char>(i);
    return iv;
}

TEST(Fernet, MatchesTheReferenceVectorBothWays) {
    const FernetKey key(kKey);
    EXPECT_EQ(key.encrypt("hello", kTime, iv_0_to_15()), kToken);
    EXPECT_EQ(key.decrypt(kToken), "hello");  // decades old: there is no age limit
}

// Without a time and an IV from the caller, equal texts must still give different tokens.
TEST(Fernet, RoundTripUsesFreshIvEachTime) {
    const FernetKey key(FernetKey::generate_text());
    const std::string first = key.encrypt("{\"a\":1}");
    const std::string second = key.encrypt("{\"a\":1}");
    EXPECT_NE(first, second);
    EXPECT_EQ(key.decrypt(first), "{\"a\":1}");
    EXPECT_EQ(key.decrypt(second), "{\"a\":1}");
    EXPECT_EQ(key.decrypt(key.encrypt("")), "");
}

// 32 bytes are ten groups of three and two bytes over: 40 characters, then three more and one '='.
TEST(Fernet, GeneratedKeysAre44CharactersOf32Bytes) {
    const std::string text = FernetKey::generate_text();
    EXPECT_EQ(text.size(), 44u);
    EXPECT_EQ(text.back(), '=');
    EXPECT_EQ(base64url_decode_blank_tolerant(text)->size(), 32u);
    EXPECT_NE(text, FernetKey::generate_text());
}

// The near misses are one '=' too many and text after the padding.
TEST(Fernet, RejectsMalformedKeys) {
    for (const char* bad : {"", "short", "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4==", "not a key at all, not even close!!!!!!!!!!!",
                            "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=\n and a note after it"}) {
        EXPECT_THROW(FernetKey{bad}, InvalidFernetKey) << bad;
    }
    // The reference skips a line end and takes a key without its padding.
    EXPECT_EQ(FernetKey(std::string(kKey) + "\n").decrypt(kToken), "hello");
    EXPECT_EQ(FernetKey("cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4").decrypt(kToken), "hello");
}

TEST(Fernet, RejectsWrongKeysAndAlteredTokens) {
    const FernetKey key(kKey);
    EXPECT_THROW(static_cast<void>(FernetKey(FernetKey::generate_text()).decrypt(kToken)), InvalidFernetToken);

    std::string body = *base64url_decode_blank_tolerant(kToken);
    // One byte each from the version, the timestamp, the IV, the ciphertext and the HMAC.
    for (std::size_t position : {std::size_t{0}, std::size_t{5}, std::size_t{20}, std::size_t{30}, body.size() - 1}) {
        std::string altered = body;
        altered[position] = static_cast<char>(altered[position] ^ 0x01);
        // Encoded again after the change, so the base64 is valid and the refusal comes from the
        // token's content.
        EXPECT_THROW(static_cast<void>(key.decrypt(base64_encode(altered, Alphabet::UrlSafe))), InvalidFernetToken)
            << "byte " << position;
    }
    // The last entry is valid base64 but holds just 9 bytes.
    for (const char* garbage : {"", "gA", "not base64 ***", "gAAAAAAdwJ6w"}) {
        EXPECT_THROW(static_cast<void>(key.decrypt(garbage)), InvalidFernetToken) << garbage;
    }
}

}  // namespace
}  // namespace quorv::core::crypto
