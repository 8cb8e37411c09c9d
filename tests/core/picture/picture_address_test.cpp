/*
 * Runs tables of strings through is_picture_address and has_scheme. The first decides whether an
 * address may be used for a given site, the second only whether a string is an address at all.
 */
#include "core/picture/picture_address.hpp"

#include <gtest/gtest.h>

namespace quorv::core::picture {
namespace {

struct AddressCase {
    const char* url;
    const char* site;
    bool taken;
};

TEST(PictureAddress, TakesTheSiteOriginAndHttpsAnywhere) {
    // An https address is taken with any site or none, though not with a space in it. An http one
    // needs the site's own scheme, host and port, where case in the scheme and a slash at the end
    // don't matter and a missing port equals 80. Schemes other than these two are refused even
    // when they match the site.
    const AddressCase cases[] = {
        {"https://site.example/media/a.png", "https://site.example", true},
        {"https://pictures.example/a.png", "https://site.example", true},
        {"https://pictures.example/a.png", "", true},
        {"http://127.0.0.1:8000/media/a.zip", "http://127.0.0.1:8000", true},
        {"HTTP://127.0.0.1:8000/media/a.zip", "http://127.0.0.1:8000/", true},
        {"http://site.example/a.png", "http://site.example:80", true},
        {"http://127.0.0.1:8001/media/a.zip", "http://127.0.0.1:8000", false},  // another port
        {"http://elsewhere.example/a.png", "http://site.example", false},
        {"http://site.example/a.png", "https://site.example", false},  // not the site's scheme
        {"http://site.example/a.png", "", false},
        {"ftp://site.example/a.png", "ftp://site.example", false},
        {"file:///etc/passwd", "http://site.example", false},
        {"data:image/png;base64,AAAA", "http://site.example", false},
        {"https://site.example/a b.png", "", false},
        {"/dev/zero", "http://site.example", false},
        {"", "", false},
    };
    for (const AddressCase& c : cases) EXPECT_EQ(is_picture_address(c.url, c.site), c.taken) << c.url;
}

TEST(PictureAddress, TellsAddressesFromFileNames) {
    EXPECT_TRUE(has_scheme("https://a.example/x.png"));
    EXPECT_TRUE(has_scheme("data:image/png;base64,AA"));
    EXPECT_TRUE(has_scheme("file:///x"));
    // A single letter before the colon is a drive, not a scheme.
    EXPECT_FALSE(has_scheme("C:\\avatars\\a.png"));
    EXPECT_FALSE(has_scheme("avatar_22.zip"));
    // A colon after a slash belongs to the path.
    EXPECT_FALSE(has_scheme("/home/me/a:b.png"));
    EXPECT_FALSE(has_scheme(":x"));
}

}  // namespace
}  // namespace quorv::core::picture
