#include "core/text/unsafe_characters.hpp"

#include <array>
#include <string>

namespace quorv::core::text {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Unicode 15's format characters (category Cf).
constexpr std::array kFormatCharacters{
    Range{0x00AD, 0x00AD},   Range{0x0600, 0x0605},   Range{0x061C, 0x061C},   Range{0x06DD, 0x06DD},
    Range{0x070F, 0x070F},   Range{0x0890, 0x0891},   Range{0x08E2, 0x08E2},   Range{0x180E, 0x180E},
    Range{0x200B, 0x200F},   Range{0x202A, 0x202E},   Range{0x2060, 0x2064},   Range{0x2066, 0x206F},
    Range{0xFEFF, 0xFEFF},   Range{0xFFF9, 0xFFFB},   Range{0x110BD, 0x110BD}, Range{0x110CD, 0x110CD},
    Range{0x13430, 0x1343F}, Range{0x1BCA0, 0x1BCA3}, Range{0x1D173, 0x1D17A}, Range{0xE0001, 0xE0001},
    Range{0xE0020, 0xE007F},
};

// The code point starting at utf8[at] and its length in bytes; length 0 for a byte that
// starts none.
std::pair<char32_t, std::size_t> decode(std::string_view utf8, std::size_t at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else {
        return {0, 0};
    }
    if (at + length > utf8.size()) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[at + i]);
        if ((next & 0xC0) != 0x80) return {0, 0};
        c = (c << 6) | (next & 0x3F);
    }
    return {c, length};
}

}  // namespace

bool is_unsafe_character(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) return true;
    for (const Range& range : kFormatCharacters) {
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

bool holds_unsafe_character(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        const auto [c, length] = decode(utf8, at);
        if (length == 0 || is_unsafe_character(c)) return true;
        at += length;
    }
    return false;
}

namespace {

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kBlackFlag = 0x1F3F4;
constexpr char32_t kCancelTag = 0xE007F;

bool is_joiner(char32_t c) { return c == kZeroWidthNonJoiner || c == kZeroWidthJoiner; }

bool is_flag_tag(char32_t c) { return c >= 0xE0020 && c <= 0xE007E; }

bool is_space(char32_t c) {
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

// A character a joiner may join: shown, and of a script or a symbol that joiners shape (no
// Latin letter, where a joiner only hides between two).
bool is_joined(char32_t c) { return c >= 0x0370 && !is_space(c) && !is_unsafe_character(c); }

// Where the run of flag tags that holds `at` (or ends just before it) begins.
std::size_t tag_run_start(std::u32string_view text, std::size_t at) {
    while (at > 0 && is_flag_tag(text[at - 1])) --at;
    return at;
}

// A tag, or the cancel tag, of a run that follows the black flag and ends with the cancel tag.
bool is_tag_of_a_flag(std::u32string_view text, std::size_t at) {
    const std::size_t start = tag_run_start(text, at);
    if (start == 0 || text[start - 1] != kBlackFlag) return false;
    if (text[at] == kCancelTag) return start < at;
    std::size_t end = at;
    while (end < text.size() && is_flag_tag(text[end])) ++end;
    return end < text.size() && text[end] == kCancelTag;
}

}  // namespace

bool name_keeps(std::u32string_view text, std::size_t at) {
    const char32_t c = text[at];
    if (!is_unsafe_character(c)) return true;
    if (is_joiner(c)) return at > 0 && at + 1 < text.size() && is_joined(text[at - 1]) && is_joined(text[at + 1]);
    if (is_flag_tag(c) || c == kCancelTag) return is_tag_of_a_flag(text, at);
    return false;
}

bool holds_unsafe_name_character(std::string_view utf8) {
    std::u32string text;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto [c, length] = decode(utf8, at);
        if (length == 0) return true;
        text.push_back(c);
        at += length;
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!name_keeps(text, at)) return true;
    }
    return false;
}

}  // namespace quorv::core::text
