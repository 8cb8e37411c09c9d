/*
 * Checks how a label is cut into the pieces that line wrapping must keep whole. unbroken_pieces
 * splits at spaces and line breaks, which are dropped, and also around characters for which
 * breaks_anywhere is true.
 */
#include "core/text/line_pieces.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace text = quorv::core::text;

namespace {

struct PiecesCase {
    // Also used as the test's name in GoogleTest, so it must be unique and hold only letters and
    // digits.
    const char* name;
    std::u32string text;
    std::vector<std::u32string> pieces;
};

class UnbrokenPieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(UnbrokenPieces, KeepWordsWholeAndLetIdeographsStandAlone) {
    EXPECT_EQ(text::unbroken_pieces(GetParam().text), GetParam().pieces);
}

// AI stays whole between ideographs, while the full stop after it all is a piece of its own.
INSTANTIATE_TEST_SUITE_P(
    Texts, UnbrokenPieces,
    ::testing::Values(PiecesCase{"OneWord", U"Dashboard", {U"Dashboard"}},
                      PiecesCase{"SpacesAndLineBreaks", U"  Sign in\nnow ", {U"Sign", U"in", U"now"}},
                      PiecesCase{"Ideographs", U"个人中心", {U"个", U"人", U"中", U"心"}},
                      PiecesCase{"LatinAmongIdeographs", U"交给AI系统。", {U"交", U"给", U"AI", U"系", U"统", U"。"}},
                      PiecesCase{"Punctuation", U"register/login, (x)", {U"register/login,", U"(x)"}},
                      // a label wraps at spaces and line breaks only
                      PiecesCase{"Tab", U"a\tb", {U"a\tb"}},
                      PiecesCase{"Empty", U"", {}}),
    [](const ::testing::TestParamInfo<PiecesCase>& info) { return std::string(info.param.name); });

TEST(BreaksAnywhere, IdeographsKanaHangulAndFullWidthFormsOnly) {
    // The last character lies beyond U+FFFF, so the check must work on whole code points and not
    // on 16-bit units.
    for (char32_t c : {U'中', U'。', U'あ', U'カ', U'한', U'，', U'\U00020000'}) EXPECT_TRUE(text::breaks_anywhere(c));
    for (char32_t c : {U'a', U'9', U'-', U'é', U'Ж', U'\u2014'}) EXPECT_FALSE(text::breaks_anywhere(c));
}

}  // namespace
