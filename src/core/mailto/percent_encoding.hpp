#pragma once
// Percent-encoding of byte strings for addresses such as "mailto:".
#include <string>
#include <string_view>

namespace quorv::core::mailto {

// The 27 ASCII characters that the relaxed encoder keeps besides the unreserved ones, so a
// prepared mail stays readable: blank, line feed and common punctuation.
inline constexpr std::string_view kRelaxedSet = " \n!@#$^*()_-+{}[]|:;',./\"<>";

// `bytes` with every byte written as "%XX" (upper-case hex) except the unreserved ASCII
// characters (letters, digits, "-", ".", "_", "~") and the ASCII characters of `kept`.
// Bytes from 0x80 up are always encoded, whatever `kept` holds.
std::string percent_encode(std::string_view bytes, std::string_view kept);

}  // namespace quorv::core::mailto
