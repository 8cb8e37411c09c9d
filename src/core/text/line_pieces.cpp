#include "core/text/line_pieces.hpp"

namespace quorv::core::text {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

constexpr Range kBreaksAnywhere[] = {
    {0x2E80, 0x2FDF},    // CJK radicals, Kangxi radicals
    {0x3000, 0x303F},    // CJK symbols and punctuation
    {0x3040, 0x30FF},    // Hiragana, Katakana
    {0x3100, 0x312F},    // Bopomofo
    {0x3130, 0x318F},    // Hangul compatibility jamo
    {0x31A0, 0x31FF},    // Bopomofo extended, CJK strokes, Katakana extensions
    {0x3200, 0x4DBF},    // enclosed CJK, compatibility, extension A
    {0x4E00, 0x9FFF},    // CJK unified ideographs
    {0xAC00, 0xD7AF},    // Hangul syllables
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE30, 0xFE4F},    // CJK compatibility forms
    {0xFF00, 0xFFEF},    // half-width and full-width forms
    {0x20000, 0x3FFFF},  // the ideographic planes
};

bool is_line_break_space(char32_t c) { return c == U' ' || c == U'\n'; }

}  // namespace

bool breaks_anywhere(char32_t c) {
    for (const Range& range : kBreaksAnywhere) {
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

std::vector<std::u32string> unbroken_pieces(std::u32string_view text) {
    std::vector<std::u32string> pieces;
    std::u32string run;
    auto close_run = [&] {
        if (!run.empty()) pieces.push_back(std::move(run));
        run.clear();
    };
    for (char32_t c : text) {
        if (is_line_break_space(c)) {
            close_run();
        } else if (breaks_anywhere(c)) {
            close_run();
            pieces.emplace_back(1, c);
        } else {
            run.push_back(c);
        }
    }
    close_run();
    return pieces;
}

}  // namespace quorv::core::text
