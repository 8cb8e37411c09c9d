/*
 * Pins three rules of the account form: which addresses look like an email, which passwords are
 * long enough, and which nickname is proposed from an address. The email rule is driven by two
 * parameterized suites: one pairs each address with its expected answer, the other lists addresses
 * that must all be refused. The password and nickname rules are checked with single calls around
 * their boundaries.
 */
#include "core/accountform/form_checks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace form = quorv::core::accountform;

namespace {

struct EmailCase {
    const char* email;
    bool accepted;
};

class EmailCheck : public ::testing::TestWithParam<EmailCase> {};

TEST_P(EmailCheck, NeedsADotAfterTheLastAtSign) {
    EXPECT_EQ(form::looks_like_email(GetParam().email), GetParam().accepted) << GetParam().email;
}

// std::string_view keeps the NUL that a C string would end at.
class EmailControlCheck : public ::testing::TestWithParam<std::string> {};

TEST_P(EmailControlCheck, RefusesAnAddressHoldingAControlSeparatorOrFormatCharacter) {
    EXPECT_FALSE(form::looks_like_email(GetParam())) << GetParam();
}

using namespace std::string_literals;
// Some literals are split in two because a hex escape takes every hex digit that follows: "\x85b"
// would read the b as part of the escape.
INSTANTIATE_TEST_SUITE_P(Addresses, EmailControlCheck,
                         ::testing::Values("a\0b@example.com"s, "a\x01\x07\x1b[31m\x7f@example.com"s,
                                           "a@example.com\r\n"s, "\tc@example.com"s, "a@exam\nple.com"s,
                                           "a\xc2\x85" "b@example.com"s, "a@example.com\xc2\x9f"s,
                                           "jo\xe2\x80\xa8" "ann@example.com"s, "jo@exam\xe2\x80\xa9ple.com"s,
                                           "\xef\xbb\xbfjo@example.com"s, "jo@example.com\xe2\x80\xae"s));

// The rule asks for no more than the dot, so "a@b." and "@." pass although the parts around it are
// empty.
INSTANTIATE_TEST_SUITE_P(Addresses, EmailCheck,
                         ::testing::Values(EmailCase{"", false}, EmailCase{"player", false},
                                           EmailCase{"a@b", false}, EmailCase{"a.b@c", false},
                                           EmailCase{"a@b.", true}, EmailCase{"a@b.c", true},
                                           EmailCase{"x@y.z@com", false}, EmailCase{"x@y@z.com", true},
                                           EmailCase{"玩家@例子.中国", true}, EmailCase{"@.", true},
                                           EmailCase{"zoë\xc2\xa0@example.com", true}));

TEST(PasswordCheck, CountsCharactersNotBytes) {
    EXPECT_FALSE(form::long_enough_password(""));
    EXPECT_FALSE(form::long_enough_password("12345"));
    EXPECT_TRUE(form::long_enough_password("123456"));
    // Five Chinese characters are 15 bytes but still too short; six pass.
    EXPECT_FALSE(form::long_enough_password("密码太短了"));
    EXPECT_TRUE(form::long_enough_password("密码足够长了"));
}

TEST(ProposedNickname, TheDefaultOrNothingGivesTheAddressLocalPart) {
    EXPECT_EQ(form::proposed_nickname("Player", "jo.ann@example.com"), "jo.ann");
    EXPECT_EQ(form::proposed_nickname("", "jo@x@example.com"), "jo");
    EXPECT_EQ(form::proposed_nickname("player", "jo@example.com"), "player");
    EXPECT_EQ(form::proposed_nickname("小明", "jo@example.com"), "小明");
}

}  // namespace
