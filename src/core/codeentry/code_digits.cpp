/*
 * Keeps the characters of two digit ranges in one pass; text without such digits gives an empty
 * string.
 */
#include "core/codeentry/code_digits.hpp"

namespace quorv::core::codeentry {

namespace {
constexpr char32_t kFullWidthZero = 0xFF10;
}  // namespace

std::string code_digits(std::u32string_view text) {
    std::string digits;
    for (const char32_t c : text) {
        if (c >= U'0' && c <= U'9') {
            digits.push_back(static_cast<char>(c));
        } else if (c >= kFullWidthZero && c <= kFullWidthZero + 9) {
            // The offset within the range is the digit: U+FF13 minus U+FF10 is 3, giving '3'.
            digits.push_back(static_cast<char>('0' + (c - kFullWidthZero)));
        }
    }
    return digits;
}

}  // namespace quorv::core::codeentry
