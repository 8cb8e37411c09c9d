/*
 * Removes, filters and joins card lists while keeping the order of the cards that stay. The
 * removal functions take out one copy per listed card, while cards_not_in uses a CardTally to drop
 * all copies.
 */
#include "core/bots/card_tally.hpp"

#include <algorithm>
#include <stdexcept>

namespace quorv::bots {

using rules::Card;
using rules::Cards;

Cards remove_cards_once(std::span<const Card> cards, std::span<const Card> removed) {
    Cards result;
    remove_cards_once(cards, removed, result);
    return result;
}

void remove_cards_once(std::span<const Card> cards, std::span<const Card> removed, Cards& result) {
    // `result` must not be the list that `cards` or `removed` views, because assign overwrites it
    // while they are still needed.
    result.assign(cards.begin(), cards.end());
    remove_cards_once_in_place(result, removed);
}

// Two equal cards in `removed` need two copies in `cards`. `removed` must not view `cards` itself,
// as erasing shifts its elements.
void remove_cards_once_in_place(Cards& cards, std::span<const Card> removed) {
    for (Card card : removed) {
        auto it = std::find(cards.begin(), cards.end(), card);
        if (it == cards.end()) throw std::invalid_argument("list.remove(x): x not in list");
        cards.erase(it);
    }
}

Cards remove_present_cards(std::span<const Card> cards, std::span<const Card> removed) {
    Cards result(cards.begin(), cards.end());
    for (Card card : removed) {
        auto it = std::find(result.begin(), result.end(), card);
        if (it != result.end()) result.erase(it);
    }
    return result;
}

Cards cards_not_in(std::span<const Card> cards, std::span<const Card> excluded) {
    CardTally excluded_counts(excluded);
    Cards result;
    for (Card card : cards) {
        // Presence counts, not number: A A B without A gives B.
        if (!excluded_counts.contains(card)) result.push_back(card);
    }
    return result;
}

Cards doubled(std::span<const Card> cards) { return joined(cards, cards); }

Cards last_cards(std::span<const Card> cards, std::size_t n) {
    // The comparison keeps the unsigned subtraction from wrapping when n exceeds the size.
    std::size_t start = cards.size() > n ? cards.size() - n : 0;
    return Cards(cards.begin() + static_cast<std::ptrdiff_t>(start), cards.end());
}

Cards joined(std::span<const Card> front, std::span<const Card> back) {
    Cards result(front.begin(), front.end());
    result.insert(result.end(), back.begin(), back.end());
    return result;
}

}  // namespace quorv::bots
