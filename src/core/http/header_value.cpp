/*
 * Decides whether a header value can be sent unchanged: "a b" passes, while " a" and a value with
 * a tab do not.
 */
#include "core/http/header_value.hpp"

#include <algorithm>

namespace quorv::core::http {

namespace {

bool is_visible_ascii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > ' ' && byte < 0x7f;
}

}  // namespace

bool is_sendable_header_value(std::string_view value) {
    // The empty test must come first, because front() and back() need a character.
    return !value.empty() && is_visible_ascii(value.front()) && is_visible_ascii(value.back()) &&
           std::all_of(value.begin(), value.end(), [](char c) { return c == ' ' || is_visible_ascii(c); });
}

}  // namespace quorv::core::http
