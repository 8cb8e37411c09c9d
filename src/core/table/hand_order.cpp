/*
 * Computes a permutation of hand positions and sorts only the stretch between the first and last
 * trump-rank cards, leaving the hand itself untouched.
 */
#include "core/table/hand_order.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

namespace quorv::table {

std::vector<std::size_t> trump_rank_display_order(std::span<const HandCard> hand, bool joker_trump) {
    std::vector<std::size_t> order(hand.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto first = std::find_if(hand.begin(), hand.end(), [](const HandCard& c) { return c.of_trump_rank; });
    if (first == hand.end()) return order;
    const auto last = std::find_if(hand.rbegin(), hand.rend(), [](const HandCard& c) { return c.of_trump_rank; });
    const auto start = static_cast<std::size_t>(first - hand.begin());
    // The reverse search counts from the back: in a hand of 10, an offset of 2 means position 7.
    // This end is inclusive, hence the + 1 in the sort.
    const auto end = hand.size() - 1 - static_cast<std::size_t>(last - hand.rbegin());
    if (end <= start) return order;
    auto key = [&](std::size_t position) {
        const HandCard& card = hand[position];
        // With a joker as trump all cards share group 0, which leaves the suit number to decide.
        const int group = joker_trump || card.of_trump_suit ? 0 : 1;
        return std::pair{group, card.suit_number};
    };
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(start),
                     order.begin() + static_cast<std::ptrdiff_t>(end) + 1,
                     [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    return order;
}

}  // namespace quorv::table
