// What the filler cards of a play cost, and how the play changes the shape of the hand.
#include <array>

#include "core/bots/card_tally.hpp"
#include "core/bots/evaluator.hpp"
#include "core/rules/pairs.hpp"

namespace quorv::bots {

using rules::Card;
using rules::Cards;
using rules::Rank;

namespace {

// Side-suit pairs of these ranks are dearer to give up as filler: 420 a card instead of 95.
bool is_ten_or_king(Rank rank) { return rank == Rank::Ten || rank == Rank::King; }

}  // namespace

double StrategicEvaluator::junk_filler_preservation_score(std::span<const Card> filler_cards) const {
    return junk_filler_preservation_score(CardTally(filler_cards));
}

// Higher is better. The first pass prices each distinct card by its role in the hand, times its
// copies; the second adds a charge where an odd number of copies splits a pair or tractor. Roles
// come from the full hand, before the play is taken out.
double StrategicEvaluator::junk_filler_preservation_score(const CardTally& filler_counts) const {
    if (filler_counts.cards().empty()) return 0.0;
    const rules::TrumpRules& trump = bot_.trump;
    const HandFacts& hand = hand_facts();
    auto in_tractor = [&](Card card) { return hand.in_tractor[card.code()]; };
    // Leaves out tractor cards, so the two roles never overlap and a card is charged for one of
    // them.
    auto in_ordinary_pair = [&](Card card) { return hand.is_pair[card.code()] && !hand.in_tractor[card.code()]; };

    double score = 0.0;
    for (Card card : filler_counts.cards()) {
        int count = filler_counts.count(card);
        Rank rank = card.rank();
        bool is_trump = trump.is_trump(card);
        if (!is_trump && in_tractor(card)) {
            score -= 700.0 * count;
        } else if (!is_trump && in_ordinary_pair(card) && is_ten_or_king(rank)) {
            score -= 420.0 * count;
        } else if (!is_trump && in_ordinary_pair(card)) {
            score -= 95.0 * count;
        } else if (!is_trump) {
            score += 35.0 * count;
            // Loose side cards are the preferred filler and earn a bonus, slightly less for higher
            // ones: a value of 10 gives 35 - 0.6 = 34.4 a copy.
            score -= (trump.value(card) * 0.06) * count;
        } else {
            double trump_cost = 0.0;
            if (rank == Rank::RedJoker) {
                trump_cost = 1700.0;
            } else if (rank == Rank::BlackJoker) {
                trump_cost = 1400.0;
            } else if (trump.settings().rank && rank == *trump.settings().rank) {
                // Tested before the ace, so when aces are the trump rank they cost 320 and not
                // 260.
                trump_cost = 320.0;
            } else if (rank == Rank::Ace) {
                trump_cost = 260.0;
            } else {
                trump_cost = 145.0 + trump.value(card) * 0.3;
            }
            // Added to the rank's cost: a trump ace from an ordinary pair costs 260 + 100 = 360 a
            // copy, unless aces are the trump rank.
            if (in_tractor(card)) {
                trump_cost += 260.0;
            } else if (in_ordinary_pair(card)) {
                trump_cost += 100.0;
            }
            score -= trump_cost * count;
        }
    }
    // Makes splitting worse than giving up the whole pair in the cheap tier: one card of a low
    // side pair costs 95 + 110 = 205, both cost 190. For a pair of kings, one costs 420 + 300 =
    // 720 and both cost 840.
    for (Card card : filler_counts.cards()) {
        if (filler_counts.count(card) % 2 == 0) continue;
        if (in_tractor(card)) {
            score -= 420.0;
        } else if (in_ordinary_pair(card)) {
            score -= is_ten_or_king(card.rank()) && !trump.is_trump(card) ? 300.0 : 110.0;
        }
    }
    return score;
}

double StrategicEvaluator::hand_shape_score(std::span<const Card> play) const {
    CardTally played_counts;
    // Called for its check, which throws when the hand lacks a card of the play; the counts
    // themselves are not used.
    count_held_play(play, played_counts);
    return held_hand_shape_score(play);
}

// Expects a play already checked against the hand, otherwise the suit counts below could drop
// under zero.
double StrategicEvaluator::held_hand_shape_score(std::span<const Card> play) const {
    const rules::TrumpRules& trump = bot_.trump;
    const HandFacts& hand = hand_facts();
    const std::array<int, 5>& before_suits = hand.suit_counts;
    std::array<int, 5> after_suits = before_suits;
    for (Card card : play) --after_suits[static_cast<std::size_t>(trump.effective_suit(card))];
    double score = 0.0;
    for (rules::EffectiveSuit suit : {rules::EffectiveSuit::Spades, rules::EffectiveSuit::Hearts,
                                      rules::EffectiveSuit::Clubs, rules::EffectiveSuit::Diamonds}) {
        auto slot = static_cast<std::size_t>(suit);
        // Rewards emptying a side suit that the hand held before; running out of trumps earns
        // nothing.
        if (before_suits[slot] > 0 && after_suits[slot] == 0) score += 12.0;
    }
    for (Card card : play) {
        // Counts copies in the hand before the play, so playing both cards of a pair earns nothing
        // here. A lone last heart that is not a trump scores 12 + 3 = 15.
        if (hand.counts.count(card) == 1) score += 3.0;
    }
    return score;
}

}  // namespace quorv::bots
