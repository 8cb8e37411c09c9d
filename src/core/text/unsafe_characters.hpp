#pragma once
// Characters no name, address or picture name from outside may hold: they end or break a
// line, or change how the text around them reads, without being seen.
#include <cstddef>
#include <string_view>

namespace quorv::core::text {

// A control character (C0, DEL, C1), the line or paragraph separator (U+2028, U+2029), or a
// format character (Unicode category Cf: soft hyphen, zero-width and direction marks, the
// byte order mark, tags, ...).
bool is_unsafe_character(char32_t c);

// Whether UTF-8 text holds one of them. A byte that starts no UTF-8 character counts as one.
bool holds_unsafe_character(std::string_view utf8);

// Whether the character at `at` may stand in a name: one that is not unsafe, a joiner (U+200C,
// U+200D) between two shown characters of an emoji or a script other than Latin, or a tag of a
// flag's emoji (U+1F3F4, tags, U+E007F).
bool name_keeps(std::u32string_view text, std::size_t at);

// Whether UTF-8 text holds a character that no name may hold there, or a byte that starts no
// UTF-8 character.
bool holds_unsafe_name_character(std::string_view utf8);

}  // namespace quorv::core::text
