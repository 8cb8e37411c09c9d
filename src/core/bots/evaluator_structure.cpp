// How a play spends or breaks the pairs and tractors of the hand.
#include "core/bots/card_tally.hpp"
#include "core/bots/evaluator.hpp"
#include "core/rules/pairs.hpp"

namespace quorv::bots {

using rules::Card;
using rules::Cards;

namespace {

// 30 per pair inside a tractor, 10 per other pair, 1 per card left once one copy of every
// pair is taken away. Every pair is held at least twice and lies in at most one tractor.
double structure_value(const rules::PairStructure& structure, std::size_t card_count) {
    int tractor_card_count = structure.pairs_in_tractors();
    int pair_card_count = static_cast<int>(structure.pairs().size()) - tractor_card_count;
    int singleton_count = static_cast<int>(card_count) - tractor_card_count - pair_card_count;
    if (singleton_count < 0) singleton_count = 0;
    return tractor_card_count * 30.0 + pair_card_count * 10.0 + singleton_count * 1.0;
}

}  // namespace

double StrategicEvaluator::hand_structure_value(std::span<const Card> cards) const {
    return structure_value(rules::find_pairs_tractors(cards, bot_.trump), cards.size());
}

double StrategicEvaluator::structure_preservation_score(std::span<const Card> play) const {
    Cards hand_after;
    return structure_preservation_score(play, hand_after);
}

double StrategicEvaluator::structure_preservation_score(std::span<const Card> play, Cards& after) const {
    const Cards& before = bot_.hand;
    remove_cards_once(before, play, after);
    const rules::PairStructure& before_structure = hand_structure();
    rules::PairStructure after_structure = rules::find_pairs_tractors(after, bot_.trump);
    double score = structure_value(after_structure, after.size()) - structure_value(before_structure, before.size());

    int played = static_cast<int>(play.size());
    int broken_tractor_cards = before_structure.pairs_in_tractors() - after_structure.pairs_in_tractors() - played;
    int broken_pair_cards = static_cast<int>(before_structure.pairs().size()) -
                            static_cast<int>(after_structure.pairs().size()) - played;
    if (broken_tractor_cards < 0) broken_tractor_cards = 0;
    if (broken_pair_cards < 0) broken_pair_cards = 0;
    score -= broken_tractor_cards * 35.0;
    score -= broken_pair_cards * 12.0;

    CardTally played_counts(play);
    for (Card card : played_counts.cards()) {
        if (played_counts.count(card) >= 2) score += 8.0;
    }
    return score;
}

const StrategicEvaluator::HandFacts& StrategicEvaluator::hand_facts() const {
    if (!hand_facts_) {
        HandFacts& facts = hand_facts_.emplace();
        facts.structure = rules::find_pairs_tractors(bot_.hand, bot_.trump);
        facts.counts = CardTally(bot_.hand);
        for (Card card : bot_.hand) ++facts.suit_counts[static_cast<std::size_t>(bot_.trump.effective_suit(card))];
    }
    return *hand_facts_;
}

}  // namespace quorv::bots
