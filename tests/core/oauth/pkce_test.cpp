// The PKCE pair and the state: lengths, alphabet, the S256 relation, and freshness.
#include "core/oauth/pkce.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quorv::core::oauth {
namespace {

bool url_safe(const std::string& text) {
    // Nothing outside the alphabet also holds for an empty text, so the callers check the length
    // separately.
    return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
           std::string::npos;
}

TEST(B64url, DropsEveryPaddingCharacter) {
    EXPECT_EQ(b64url(""), "");
    EXPECT_EQ(b64url("f"), "Zg");
    EXPECT_EQ(b64url("fo"), "Zm8");
    EXPECT_EQ(b64url("foo"), "Zm9v");
    // These bytes produce the two characters in which this alphabet differs from plain Base64, "-"
    // for "+" and "_" for "/".
    EXPECT_EQ(b64url("\xfb\xff\xbf\xfe"), "-_-__g");
    // Each character carries 6 bits: 256 bits need 43 characters and 128 bits need 22.
    EXPECT_EQ(b64url(std::string(32, '\0')).size(), 43u);
    EXPECT_EQ(b64url(std::string(16, '\0')).size(), 22u);
}

TEST(Pkce, ChallengeIsTheS256FormOfTheVerifier) {
    // The worked example of RFC 7636, appendix B.
    EXPECT_EQ(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const PkcePair pair = make_pkce();
    EXPECT_EQ(pair.verifier.size(), 43u);
    EXPECT_EQ(pair.challenge.size(), 43u);
    EXPECT_TRUE(url_safe(pair.verifier) && url_safe(pair.challenge));
    // Ties the generated pair together, which the fixed example alone would not.
    EXPECT_EQ(pair.challenge, pkce_challenge(pair.verifier));
}

TEST(Pkce, EveryPairAndStateIsFresh) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        seen.insert(make_pkce().verifier);
        const std::string state = random_token(kStateBytes);
        EXPECT_EQ(state.size(), 22u);
        EXPECT_TRUE(url_safe(state));
        seen.insert(state);
    }
    // 50 rounds add two values each. A repeated one would be stored once and lower the count.
    EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace quorv::core::oauth
