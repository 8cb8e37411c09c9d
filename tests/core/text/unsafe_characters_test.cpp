/*
 * Checks which characters are refused in text, at three levels: single code points, whole UTF-8
 * strings, and names, where a softer rule applies. Names may keep joiners and tags that hold an
 * emoji or a script's letters together, though the general rule refuses those characters. At both
 * string levels, bytes that are not valid UTF-8 count as unsafe.
 */
#include "core/text/unsafe_characters.hpp"

#include <gtest/gtest.h>

#include <string>

namespace text = quorv::core::text;

namespace {

struct CharacterCase {
    char32_t c;
    bool unsafe;
};

class UnsafeCharacter : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(UnsafeCharacter, RefusesControlSeparatorAndFormatCharactersOnly) {
    // Prints the code point in hex on failure, since many of these characters cannot be seen.
    EXPECT_EQ(text::is_unsafe_character(GetParam().c), GetParam().unsafe) << std::hex << static_cast<unsigned long>(GetParam().c);
}

// Each range's edges, and the neighbours just outside them.
INSTANTIATE_TEST_SUITE_P(
    Edges, UnsafeCharacter,
    ::testing::Values(CharacterCase{0x00, true}, CharacterCase{0x1F, true}, CharacterCase{0x20, false},
                      CharacterCase{0x7E, false}, CharacterCase{0x7F, true}, CharacterCase{0x9F, true},
                      CharacterCase{0xA0, false}, CharacterCase{0xAD, true}, CharacterCase{0x200A, false},
                      CharacterCase{0x200B, true}, CharacterCase{0x200F, true}, CharacterCase{0x2010, false},
                      CharacterCase{0x2027, false}, CharacterCase{0x2028, true}, CharacterCase{0x2029, true},
                      CharacterCase{0x202E, true}, CharacterCase{0x3000, false}, CharacterCase{0xFEFF, true},
                      CharacterCase{0x9F8D, false}, CharacterCase{0x1F600, false}, CharacterCase{0xE0041, true}));

class UnsafeText : public ::testing::TestWithParam<std::string> {};

TEST_P(UnsafeText, FindsTheCharacterWhereverItStands) { EXPECT_TRUE(text::holds_unsafe_character(GetParam())); }

using namespace std::string_literals;
// The s suffix keeps the zero byte inside the first string; a plain C string would end there. Some
// literals are split because a hex escape takes in as many hex digits as follow, so the a of ann
// would become part of the escape.
INSTANTIATE_TEST_SUITE_P(Texts, UnsafeText,
                         ::testing::Values("a\0b"s, "ab\n"s, "\x1b[31m"s, "a\xc2\x85"s, "jo\xe2\x80\xa8"s "ann"s,
                                           "\xef\xbb\xbfx"s, "x\xf3\xa0\x81\x81"s,  // the tag U+E0041
                                           "a\xe2\x80"s, "a\xff" "b"s));            // no UTF-8

// Other scripts, emoji and the no-break space all pass, so the rule does not amount to ASCII only.
TEST(UnsafeText, KeepsPlainTextOfEveryScript) {
    for (const char* plain : {"", "avatar_5.zip", "https://example.com/media/a%20b.png?x=1",
                              "\xe7\x8e\xa9\xe5\xae\xb6 \xf0\x9f\x98\x80", "Zo\xc3\xab\xc2\xa0" "A"}) {
        EXPECT_FALSE(text::holds_unsafe_character(plain)) << plain;
    }
}

struct NameCase {
    // Shown when a case fails, as the strings themselves are hard to read.
    const char* what;
    std::string utf8;
    bool unsafe;
};

class NameText : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameText, KeepsTheJoinersAndTagsOfEmojiAndScriptsOnly) {
    EXPECT_EQ(text::holds_unsafe_name_character(GetParam().utf8), GetParam().unsafe) << GetParam().what;
}

// A joiner needs a fitting neighbour on both sides, so it is refused at either end, doubled,
// beside a space, or between Latin letters. Tags need the black flag before them, at least one tag
// of content, and the cancel tag at the end; leaving out one of these makes the name unsafe. The
// zero-width space and the direction override get no exception, not even between emoji.
INSTANTIATE_TEST_SUITE_P(
    Names, NameText,
    ::testing::Values(
        NameCase{"family emoji", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", false},
        NameCase{"rainbow flag", "\xf0\x9f\x8f\xb3\xef\xb8\x8f\xe2\x80\x8d\xf0\x9f\x8c\x88", false},
        NameCase{"Scotland's flag",
                 "\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xa2\xf3\xa0\x81\xb3\xf3\xa0\x81\xa3"
                 "\xf3\xa0\x81\xb4\xf3\xa0\x81\xbf",
                 false},
        NameCase{"Persian with a non-joiner", "\xd9\x85\xdb\x8c\xe2\x80\x8c\xd8\xae\xd9\x88\xd8\xa7\xd9\x87\xd9\x85", false},
        NameCase{"Devanagari with a joiner", "\xe0\xa4\x95\xe0\xa5\x8d\xe2\x80\x8d\xe0\xa4\xb7", false},
        NameCase{"Chinese", "\xe5\xbc\xa0\xe4\xbc\x9f", false},
        NameCase{"joiner between Latin letters", "Ann\xe2\x80\x8d" "Bee", true},
        NameCase{"joiner at the end", "\xf0\x9f\x91\xa8\xe2\x80\x8d", true},
        NameCase{"joiner at the start", "\xe2\x80\x8d\xf0\x9f\x91\xa8", true},
        NameCase{"two joiners", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xe2\x80\x8d\xf0\x9f\x91\xa9", true},
        NameCase{"joiner beside a space", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xe3\x80\x80", true},
        NameCase{"tags after a letter", "A\xf3\xa0\x81\xa7\xf3\xa0\x81\xbf", true},
        NameCase{"flag tags never cancelled", "\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xa2", true},
        NameCase{"cancel tag alone after the flag", "\xf0\x9f\x8f\xb4\xf3\xa0\x81\xbf", true},
        NameCase{"zero-width space between emoji", "\xf0\x9f\x91\xa8\xe2\x80\x8b\xf0\x9f\x91\xa9", true},
        NameCase{"right-to-left override", "\xe2\x80\xae" "Ann", true},
        NameCase{"no UTF-8", "a\xff", true}));

}  // namespace
