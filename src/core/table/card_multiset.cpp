/*
 * Pairs off equal cards one to one by marking hand positions as taken. holds_all is built on the
 * same matching, so a duplicate in the request needs a duplicate in the pool.
 */
#include "core/table/card_multiset.hpp"

namespace quorv::table {

std::vector<std::optional<std::size_t>> match_selection(std::span<const CardKey> hand,
                                                        std::span<const CardKey> selected) {
    std::vector<bool> taken(hand.size(), false);
    std::vector<std::optional<std::size_t>> matches;
    matches.reserve(selected.size());
    for (const CardKey& card : selected) {
        std::optional<std::size_t> match;
        for (std::size_t i = 0; i < hand.size(); ++i) {
            // For a hand A, B, A and a selection A, A, A the matches are 0, 2 and nothing.
            if (!taken[i] && hand[i] == card) {
                taken[i] = true;
                match = i;
                break;
            }
        }
        // Pushed even when empty, so that result k still answers selected card k.
        matches.push_back(match);
    }
    return matches;
}

bool holds_all(std::span<const CardKey> pool, std::span<const CardKey> wanted) {
    for (const auto& match : match_selection(pool, wanted)) {
        if (!match) return false;
    }
    return true;
}

std::vector<CardKey> both_copies(std::span<const CardKey> pair_cards) {
    std::vector<CardKey> cards;
    cards.reserve(pair_cards.size() * 2);
    for (const CardKey& card : pair_cards) {
        cards.push_back(card);
        cards.push_back(card);
    }
    return cards;
}

}  // namespace quorv::table
