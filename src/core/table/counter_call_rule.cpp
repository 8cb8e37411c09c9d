/*
 * Holds the trump thresholds for a bot's counter-call and an ordering of options by strength.
 */
#include "core/table/counter_call_rule.hpp"

#include <algorithm>
#include <numeric>

namespace quorv::table {

namespace {
constexpr std::size_t kJokerTrumpsAbove = 3;
constexpr std::size_t kAnyTrumpsAbove = 6;
}  // namespace

bool bot_counter_calls(bool joker_option, std::size_t potential_trumps) {
    // Four trumps are enough for a joker option but not for a suit, which needs seven.
    return (joker_option && potential_trumps > kJokerTrumpsAbove) || potential_trumps > kAnyTrumpsAbove;
}

std::vector<std::size_t> weakest_first(std::span<const int> strengths) {
    std::vector<std::size_t> order(strengths.size());
    // Positions are sorted instead of strengths: 4, 1, 4 gives 1, 0, 2.
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return strengths[a] < strengths[b]; });
    return order;
}

}  // namespace quorv::table
