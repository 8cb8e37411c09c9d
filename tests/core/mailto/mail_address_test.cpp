// Mail addresses: what a typed recipient, subject or body can and cannot do to the address.
#include <gtest/gtest.h>

#include "core/mailto/mail_address.hpp"
#include "core/mailto/percent_encoding.hpp"

namespace quorv::core::mailto {
namespace {

TEST(PercentEncode, KeepsUnreservedAndAsciiOfTheKeptSetOnly) {
    EXPECT_EQ(percent_encode("Az09-._~", ""), "Az09-._~");
    // With nothing extra kept, the blank becomes %20 and not "+", which mail programs may show as
    // a plus.
    EXPECT_EQ(percent_encode("a b/c", ""), "a%20b%2Fc");
    EXPECT_EQ(percent_encode("a b/c", " /"), "a b/c");
    // "é" is C3 A9: bytes from 0x80 up are encoded even when `kept` holds them.
    EXPECT_EQ(percent_encode("\xC3\xA9", "\xC3\xA9"), "%C3%A9");
    // The explicit length keeps the zero byte in the text.
    EXPECT_EQ(percent_encode(std::string_view("\0\x7F", 2), ""), "%00%7F");
}

TEST(Recipient, CannotAddFieldsOrRecipients) {
    struct Case {
        const char* typed;
        const char* encoded;
    };
    // The "@" stays readable, while each character that could start a query, a field, a fragment
    // or a second recipient is encoded. Blanks and line ends are encoded, not trimmed.
    const Case cases[] = {
        {"ada@example.com", "ada@example.com"},
        {"a@b.c?bcc=x@y", "a@b.c%3Fbcc%3Dx@y"},
        {"a@b.c&body=x", "a@b.c%26body%3Dx"},
        {"a@b.c,x@y", "a@b.c%2Cx@y"},
        {"a@b.c#frag", "a@b.c%23frag"},
        {" a@b.c\n", "%20a@b.c%0A"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(encode_recipient(c.typed), c.encoded) << c.typed;
}

TEST(ControlsToBlanks, ReplacesC0DelAndC1AndKeepsOtherText) {
    // Each control becomes one blank, so "\r\n" gives two. The literal is split because "b" would
    // otherwise be read as part of the hex escape.
    EXPECT_EQ(controls_to_blanks("a\r\nBcc: x\t\x7F" "b"), "a  Bcc: x  b");
    // NEL takes two bytes in UTF-8 but gives a single blank. U+00A0 lies just past the C1 range,
    // which ends at U+009F, and stays.
    EXPECT_EQ(controls_to_blanks("\xC2\x85\xC2\xA0\xE6\x9D\xA5"), " \xC2\xA0\xE6\x9D\xA5");  // NEL, no-break space, 来
}

TEST(MailQuery, DesktopKeepsTheTextReadableButEncodesNumberSignAndSubjectControls) {
    // The line end turns into blanks in the subject only; the body keeps its own.
    EXPECT_EQ(mail_query("Hi #1\r\nBcc: x@y", "Line 1\nSee #2 & more = 100%?", Reader::Desktop),
              "subject=Hi %231  Bcc: x@y&body=Line 1\nSee %232 %26 more %3D 100%25%3F");
    // Both fields are written even when empty.
    EXPECT_EQ(mail_query("", "", Reader::Desktop), "subject=&body=");
}

TEST(MailQuery, IosEncodesEverythingButUnreserved) {
    EXPECT_EQ(mail_query("a b", "x\n/#", Reader::Ios), "subject=a%20b&body=x%0A%2F%23");
}

TEST(MailtoAddress, JoinsTheEncodedParts) {
    // The typed "?" becomes %3F, so the only real one is the one that starts the query.
    EXPECT_EQ(mailto_address("a@b.c?cc=e@f", "S", "B", Reader::Desktop), "mailto:a@b.c%3Fcc%3De@f?subject=S&body=B");
    EXPECT_EQ(mailto_address("", "S", "B", Reader::Ios), "mailto:?subject=S&body=B");
}

}  // namespace
}  // namespace quorv::core::mailto
