#pragma once
// The values of an OAuth 2.0 authorization request made by a public client: the PKCE pair
// (RFC 7636, method S256) and the anti-forgery state, all fresh from the secure generator.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorv::core::oauth {

// URL-safe Base64 (RFC 4648) with every trailing "=" removed.
std::string b64url(std::string_view bytes);

struct PkcePair {
    std::string verifier;   // 43 characters: 32 random bytes
    std::string challenge;  // 43 characters: the digest of the verifier
};

// The S256 challenge of a verifier: b64url of SHA-256 of its bytes.
std::string pkce_challenge(std::string_view verifier);

PkcePair make_pkce();

// `count` random bytes as b64url; the state of a flow takes 16 (22 characters).
std::string random_token(std::size_t count);

inline constexpr std::size_t kStateBytes = 16;

}  // namespace quorv::core::oauth
