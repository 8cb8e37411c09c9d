#pragma once
// Ordering of dotted version texts such as "1.2.0".
#include <string_view>

namespace quorv::core::appversion {

// Only the first three dotted parts count; a missing part counts as 0. Parts made of
// digits compare as numbers ("1.10" is newer than "1.9"); any other part compares as
// text and ranks after every number.
// Answers true when `candidate` is newer than `current`.
bool is_newer(std::string_view candidate, std::string_view current);

}  // namespace quorv::core::appversion
