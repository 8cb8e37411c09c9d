#pragma once
// Base64 in the two RFC 4648 alphabets, read the way Python's base64 module reads it.
#include <optional>
#include <string>
#include <string_view>

namespace quorv::core::crypto {

enum class Alphabet { Standard, UrlSafe };

// With "=" padding and no line breaks.
std::string base64_encode(std::string_view bytes, Alphabet alphabet);

// Standard base64 as base64.b64decode reads it without validation: characters outside the
// alphabet are skipped, decoding stops at a complete padding, and a dangling partial
// group is an error (nullopt).
std::optional<std::string> base64_decode_lenient(std::string_view text);

// Base64url as the Fernet reference reads keys and tokens: blanks (space, tab, LF, CR, FF)
// anywhere are skipped, the digits may be followed by no more "=" than their last group
// lacks, and anything else is an error (nullopt). The unused low bits of the last digit are
// not checked.
std::optional<std::string> base64url_decode_blank_tolerant(std::string_view text);

// Strict unpadded base64url as JWT segments use it: only A-Z a-z 0-9 - _, and a length
// that is not one more than a multiple of four.
std::optional<std::string> base64url_decode_unpadded(std::string_view text);

}  // namespace quorv::core::crypto
