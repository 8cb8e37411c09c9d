#include "core/crypto/base64.hpp"

#include <gtest/gtest.h>

namespace quorv::core::crypto {
namespace {

TEST(Base64, EncodesBothAlphabetsWithPadding) {
    EXPECT_EQ(base64_encode("", Alphabet::Standard), "");
    EXPECT_EQ(base64_encode("f", Alphabet::Standard), "Zg==");
    EXPECT_EQ(base64_encode("fo", Alphabet::Standard), "Zm8=");
    EXPECT_EQ(base64_encode("foobar", Alphabet::Standard), "Zm9vYmFy");
    EXPECT_EQ(base64_encode("\xfb\xff\xbf", Alphabet::Standard), "+/+/");
    EXPECT_EQ(base64_encode("\xfb\xff\xbf", Alphabet::UrlSafe), "-_-_");
}

TEST(Base64, LenientDecodingFollowsPythonsRules) {
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Zm9vYmFy", "foobar"},
        {"Zm8=", "fo"},
        {"Zm8=trailing ignored", "fo"},  // complete padding ends the input
        {"Zm9v\nYmFy\n", "foobar"},       // characters outside the alphabet are skipped
        {"Zm8", std::nullopt},            // missing padding
        {"Zm9vY", std::nullopt},          // one digit past a group
        {"-_-_", ""},                     // not digits of the standard alphabet
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base64_decode_lenient(c.text), c.expected) << c.text;
    }
}

TEST(Base64, BlankTolerantUrlDecodingTakesBlanksAndShortPaddingOnly) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Zm9vYmFy", "foobar"},
        {"-_-_", "\xfb\xff\xbf"},
        {"", ""},
        {"Zm8=", "fo"},
        {"Zm8", "fo"},  // the padding may be left out
        {"Zg==", "f"},
        {"Zg=", "f"},   // or be short
        {" Zm9v\tYm\r\nFy\f", "foobar"},
        {"Zm8 =\n", "fo"},
        {"Zh==", "f"},  // unused low bits are not checked
        {"Zm8==", std::nullopt},  // more padding than the group lacks
        {"Zm9v=", std::nullopt},
        {"Zm8=trailing", std::nullopt},
        {"Zm8=Zg==", std::nullopt},
        {"Zm9vY", std::nullopt},  // one digit past a group
        {"Zm\x0b8", std::nullopt},  // a vertical tab is no blank here
        {"Zm\0" "8"sv, std::nullopt},
        {"Zm+8", std::nullopt},   // the standard alphabet's digits are not taken
        {"Zm/8", std::nullopt},
        {"Zm.8", std::nullopt},
        {"Zm\xc3\xa9" "8", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base64url_decode_blank_tolerant(c.text), c.expected) << c.text;
    }
}

TEST(Base64, UnpaddedUrlDecodingIsStrict) {
    EXPECT_EQ(base64url_decode_unpadded("Zm8"), "fo");
    EXPECT_EQ(base64url_decode_unpadded("-_-_"), "\xfb\xff\xbf");
    EXPECT_EQ(base64url_decode_unpadded(""), "");
    EXPECT_EQ(base64url_decode_unpadded("Zm8="), std::nullopt);
    EXPECT_EQ(base64url_decode_unpadded("Zm+8"), std::nullopt);
    EXPECT_EQ(base64url_decode_unpadded("Zm9vY"), std::nullopt);
    EXPECT_EQ(base64url_decode_unpadded("Zm 8"), std::nullopt);
}

}  // namespace
}  // namespace quorv::core::crypto
