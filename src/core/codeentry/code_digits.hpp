#pragma once
// The digits of a verification code as the server compares them: ASCII only.
#include <string>
#include <string_view>

namespace quorv::core::codeentry {

// The code digits of `text` in order, as ASCII: "0"-"9" stay, the full-width digits that
// Chinese input methods type (U+FF10 to U+FF19) become their ASCII forms, and every other
// character, other Unicode digits included, is dropped.
std::string code_digits(std::u32string_view text);

}  // namespace quorv::core::codeentry
