#pragma once
// The pieces of a text that a wrapped line keeps whole.
#include <string>
#include <string_view>
#include <vector>

namespace quorv::core::text {

// A character that may stand at the end of a line without a space after it: an East Asian
// ideograph, kana, Hangul syllable, or a character of the CJK punctuation and full-width forms.
bool breaks_anywhere(char32_t c);

// The runs between spaces and line breaks, each character that breaks anywhere on its own:
// what a label wrapping at spaces must never cut ("Dashboard", but "面" and "板" apart).
std::vector<std::u32string> unbroken_pieces(std::u32string_view text);

}  // namespace quorv::core::text
