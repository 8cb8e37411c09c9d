#pragma once
// Taking the 8-card bottom into the host's hand, and the bots' choice of the 8 cards that
// go back.
#include <optional>
#include <span>

#include "core/rules/pairs.hpp"

namespace quorv::rules {

// The hand and the bottom as one hand in display order.
Cards pickup_bottom(std::span<const Card> hand, std::span<const Card> bottom, const TrumpRules& rules);

// The lower, the sooner a candidate goes to the bottom: its value plus one bonus, +200 in a
// tractor, else +110 in a pair, else +150 for an ace or a king.
int discard_score(Card card, const PairStructure& candidates, const TrumpRules& rules);

struct Discard {
    Cards saved_hand;  // display order
    Cards discarded;   // 8 cards
};

// The first ten cards of the hand are kept. With `baguo_called_suit` (the host holds both
// copies of the called card) the called suit's cards and one called card go down. Throws
// RuleError when a card to discard is missing from the hand.
Discard discard_bottom(std::span<const Card> hand, const TrumpRules& rules, std::optional<Suit> baguo_called_suit);

}  // namespace quorv::rules
