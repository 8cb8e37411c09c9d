/*
 * Runs a table of UTF-32 texts through code_digits and compares the narrow string it returns.
 * ASCII and full-width digits come out as ASCII digits in input order, and the other characters in
 * the table are dropped.
 */
#include "core/codeentry/code_digits.hpp"

#include <gtest/gtest.h>

namespace quorv::core::codeentry {
namespace {

struct DigitCase {
    const char* label;
    std::u32string text;
    std::string digits;
};

class CodeDigits : public ::testing::TestWithParam<DigitCase> {};

TEST_P(CodeDigits, KeepsAsciiAndFullWidthDigitsOnly) { EXPECT_EQ(code_digits(GetParam().text), GetParam().digits); }

INSTANTIATE_TEST_SUITE_P(
    Table, CodeDigits,
    ::testing::Values(DigitCase{"ascii", U"0123456789", "0123456789"},
                      DigitCase{"separators", U"1 2-3 4\t5\n6", "123456"},
                      DigitCase{"full_width", U"\uFF10\uFF15\uFF19", "059"},
                      DigitCase{"mixed_widths", U"1\uFF122", "122"},
                      DigitCase{"superscripts", U"\u00B2\u00B3\u2075", ""},
                      DigitCase{"other_scripts", U"\u0663\u0967\u09EA", ""},  // Arabic-Indic, Devanagari, Bengali
                      DigitCase{"cjk_numerals", U"\u4E09\u4E00", ""},
                      DigitCase{"letters_and_edges", U"a/:\uFF0F\uFF1A", ""},  // neighbours of both ranges
                      DigitCase{"empty", U"", ""}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace quorv::core::codeentry
