#pragma once
// Characters no name, address or picture name from outside may hold: they end or break a
// line, or change how the text around them reads, without being seen.
#include <string_view>

namespace quorv::core::text {

// A control character (C0, DEL, C1), the line or paragraph separator (U+2028, U+2029), or a
// format character (Unicode category Cf: soft hyphen, zero-width and direction marks, the
// byte order mark, tags, ...).
bool is_unsafe_character(char32_t c);

// Whether UTF-8 text holds one of them. A byte that starts no UTF-8 character counts as one.
bool holds_unsafe_character(std::string_view utf8);

}  // namespace quorv::core::text
