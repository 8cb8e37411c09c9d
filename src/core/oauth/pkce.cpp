/*
 * Makes random tokens and PKCE pairs as unpadded URL-safe text, with b64url as the last step of
 * every value.
 */
#include "core/oauth/pkce.hpp"

#include "core/crypto/base64.hpp"
#include "core/crypto/random_bytes.hpp"
#include "core/crypto/sha256.hpp"

namespace quorv::core::oauth {

namespace {
// 32 bytes make 44 Base64 characters with one "=", hence 43, the shortest verifier RFC 7636
// allows.
constexpr std::size_t kVerifierBytes = 32;
}  // namespace

std::string b64url(std::string_view bytes) {
    std::string text = crypto::base64_encode(bytes, crypto::Alphabet::UrlSafe);
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

std::string pkce_challenge(std::string_view verifier) { return b64url(crypto::sha256(verifier)); }

PkcePair make_pkce() {
    PkcePair pair;
    pair.verifier = random_token(kVerifierBytes);
    // The digest covers the verifier's 43 characters, not the 32 bytes behind them.
    pair.challenge = pkce_challenge(pair.verifier);
    return pair;
}

std::string random_token(std::size_t count) { return b64url(crypto::random_bytes(count)); }

}  // namespace quorv::core::oauth
