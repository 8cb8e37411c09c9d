/*
 * Checks two text helpers for sign-in redirects: one cuts an address before its query or fragment,
 * where tickets and tokens travel, the other builds a redirect scheme from a client id by turning
 * its domain around.
 */
#include "core/oauth/redirect_text.hpp"

#include <gtest/gtest.h>

namespace quorv::core::oauth {
namespace {

TEST(AddressWithoutQuery, KeepsNothingFromTheFirstQueryOrFragmentMark) {
    struct Case {
        const char* address;
        const char* shown;
    };
    const Case cases[] = {
        {"quorvan:/appleauth?apple_login_ticket=t&state=s", "quorvan:/appleauth"},
        {"https://h/p#access_token=x?y", "https://h/p"},
        {"https://h/p?a#b", "https://h/p"},
        {"com.example.apps.1:/oauth2redirect", "com.example.apps.1:/oauth2redirect"},
        {"?code=x", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(address_without_query(c.address), c.shown) << c.address;
}

TEST(ReversedClientId, ReversesTheDomainAndKeepsTheIdentifier) {
    struct Case {
        const char* client_id;
        const char* scheme;
    };
    // The domain ending is taken off and put in front reversed. What remains keeps its order, so
    // "a.b" does not become "b.a".
    const Case cases[] = {
        {"123-abc.apps.example.com", "com.example.apps.123-abc"},
        {"123.apps.example.com.apps.example.com", "com.example.apps.123"},  // every occurrence goes
        {"plain-id", "com.example.apps.plain-id"},                           // no ending: used whole
        {"a.b.apps.example.com", "com.example.apps.a.b"},
        {"", "com.example.apps."},
    };
    for (const Case& c : cases) EXPECT_EQ(reversed_client_id(c.client_id, "apps.example.com"), c.scheme) << c.client_id;
    EXPECT_EQ(reversed_domain("single"), "single");
    // The empty label between the two dots is kept, so no dot is lost.
    EXPECT_EQ(reversed_domain("a..b"), "b..a");
}

}  // namespace
}  // namespace quorv::core::oauth
