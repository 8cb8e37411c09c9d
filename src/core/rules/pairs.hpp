#pragma once
// Pairs (a card held twice, kept as one copy) and tractors (two or three pairs of one
// effective suit whose values fall by exactly 1), found in any list of cards.
#include <array>
#include <cstdint>
#include <span>

#include "core/rules/trump.hpp"

namespace quorv::rules {

// A tractor is a run of consecutive entries of the pairs list.
struct Tractor {
    std::uint8_t first;   // position of its highest pair in the pairs list
    std::uint8_t length;  // 2 or 3 pairs
};

class PairStructure {
public:
    // Each doubled card once, in display order (equal keys in order of first appearance).
    [[nodiscard]] std::span<const Card> pairs() const { return {pairs_.data(), pair_count_}; }
    [[nodiscard]] std::span<const Tractor> tractors() const { return {tractors_.data(), tractor_count_}; }
    [[nodiscard]] std::span<const Card> cards_of(Tractor tractor) const {
        return {pairs_.data() + tractor.first, tractor.length};
    }
    // The number of pairs that lie inside tractors.
    [[nodiscard]] int pairs_in_tractors() const;
    [[nodiscard]] bool in_tractor(Card card) const;
    [[nodiscard]] bool is_pair(Card card) const;
    // The pairs outside every tractor, in pairs order.
    [[nodiscard]] Cards pairs_outside_tractors() const;
    // The tractors' lengths, in order.
    [[nodiscard]] std::vector<int> tractor_lengths() const;

private:
    friend PairStructure find_pairs_tractors(std::span<const Card> cards, const TrumpRules& rules);
    std::array<Card, kCardKinds> pairs_{};
    std::array<Tractor, kCardKinds / 2> tractors_{};
    std::uint8_t pair_count_ = 0;
    std::uint8_t tractor_count_ = 0;
};

// The pairs of `cards` and the tractors among them. Longer runs of pairs are cut from the
// top into tractors of three; a leftover of two is a tractor, a single leftover pair is not.
PairStructure find_pairs_tractors(std::span<const Card> cards, const TrumpRules& rules);

// How many pairs lie in tractors, for pairs already in display order (as pairs() lists them,
// or any subset of it in the same order).
int pairs_in_tractors_of(std::span<const Card> display_ordered_pairs, const TrumpRules& rules);

// Each doubled card, listed twice in a row, in display order.
Cards pairs_duplicated(std::span<const Card> cards, const TrumpRules& rules);

// How often each card occurs.
struct CardCounts {
    std::array<std::uint8_t, kCardKinds> count{};
    explicit CardCounts(std::span<const Card> cards) {
        for (Card card : cards) ++count[card.code()];
    }
    [[nodiscard]] int operator[](Card card) const { return count[card.code()]; }
};

}  // namespace quorv::rules
