/*
 * Decides whether one dotted version is newer than another. Both texts are cut into at most three
 * parts, which are compared pairwise from the left, and the first difference settles the answer.
 */
#include "core/appversion/version_order.hpp"

#include <algorithm>
#include <compare>
#include <string>
#include <vector>

namespace quorv::core::appversion {

namespace {

constexpr std::size_t kCountedParts = 3;

std::vector<std::string_view> counted_parts(std::string_view version) {
    std::vector<std::string_view> parts;
    while (parts.size() < kCountedParts) {
        const auto dot = version.find('.');
        parts.push_back(version.substr(0, dot));
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return parts;
}

bool is_number(std::string_view part) {
    // all_of is true for an empty range, so the empty part is ruled out separately and counts as
    // text.
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digit strings of any length, compared by value.
std::strong_ordering compare_numbers(std::string_view a, std::string_view b) {
    // Without leading zeros a longer digit string is the larger number: "007" becomes "7", below
    // "10". All zeros become empty, so "0" equals "000".
    const auto strip = [](std::string_view s) {
        const auto first = s.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : s.substr(first);
    };
    a = strip(a);
    b = strip(b);
    if (a.size() != b.size()) return a.size() <=> b.size();
    // At equal length, character order is numeric order.
    return a.compare(b) <=> 0;
}

std::strong_ordering compare_parts(std::string_view a, std::string_view b) {
    const bool a_number = is_number(a);
    const bool b_number = is_number(b);
    if (a_number && b_number) return compare_numbers(a, b);
    // A number ranks below text, so "1.beta" is newer than "1.9".
    if (a_number != b_number) return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}  // namespace

bool is_newer(std::string_view candidate, std::string_view current) {
    const auto newer = counted_parts(candidate);
    const auto older = counted_parts(current);
    for (std::size_t i = 0; i < kCountedParts; ++i) {
        // The filler makes "1.2" equal to "1.2.0", so neither is newer.
        const std::string_view a = i < newer.size() ? newer[i] : "0";
        const std::string_view b = i < older.size() ? older[i] : "0";
        const auto order = compare_parts(a, b);
        if (order != 0) return order > 0;
    }
    return false;
}

}  // namespace quorv::core::appversion
