/*
 * Checks that split_jwt decodes the first two of three dot-separated base64url segments and
 * returns nothing for a malformed token.
 */
#include "core/crypto/jwt_segments.hpp"

#include <gtest/gtest.h>

namespace quorv::core::crypto {
namespace {

TEST(JwtSegments, DecodesHeaderAndPayloadOfThreeSegments) {
    // {"alg":"HS256","typ":"JWT"} . {"exp":1} . a signature that is not checked
    const auto segments = split_jwt("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJleHAiOjF9.c2ln");
    ASSERT_TRUE(segments);
    EXPECT_EQ(segments->header, R"({"alg":"HS256","typ":"JWT"})");
    EXPECT_EQ(segments->payload, R"({"exp":1})");
}

// Covers wrong segment counts, padding, a '+' and a blank. The lone "c" shows that the signature
// must be decodable too, although it is not verified.
TEST(JwtSegments, RejectsAnythingButThreeUnpaddedSegments) {
    for (const char* token : {"", "abc", "eyJhIjoxfQ.eyJleHAiOjF9", "eyJhIjoxfQ.eyJleHAiOjF9.c2ln.c2ln",
                              "eyJhIjoxfQ==.eyJleHAiOjF9.c2ln", "eyJhIjoxfQ.eyJleHAi+jF9.c2ln", "eyJhIjoxfQ.eyJleHAiOjF9.c",
                              "eyJhIjoxfQ.eyJl eHAiOjF9.c2ln"}) {
        EXPECT_FALSE(split_jwt(token)) << token;
    }
}

}  // namespace
}  // namespace quorv::core::crypto
