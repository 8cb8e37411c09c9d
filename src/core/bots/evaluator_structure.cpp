// How a play spends or breaks the pairs and tractors of the hand.
#include "core/bots/card_tally.hpp"
#include "core/bots/evaluator.hpp"
#include "core/rules/pairs.hpp"

namespace quorv::bots {

using rules::Card;
using rules::Cards;

double StrategicEvaluator::hand_structure_value(std::span<const Card> cards) const {
    rules::PairStructure structure = rules::find_pairs_tractors(cards, bot_.trump);
    // Every pair is held at least twice and lies in at most one tractor, so each pair
    // counts once, and one copy of it stays among the singletons.
    int tractor_card_count = structure.pairs_in_tractors();
    int pair_card_count = static_cast<int>(structure.pairs().size()) - tractor_card_count;
    int singleton_count = static_cast<int>(cards.size()) - tractor_card_count - pair_card_count;
    if (singleton_count < 0) singleton_count = 0;
    return tractor_card_count * 30.0 + pair_card_count * 10.0 + singleton_count * 1.0;
}

double StrategicEvaluator::structure_preservation_score(std::span<const Card> play) const {
    const Cards& before = bot_.hand;
    Cards after = remove_cards_once(before, play);
    double score = hand_structure_value(after) - hand_structure_value(before);

    rules::PairStructure before_structure = rules::find_pairs_tractors(before, bot_.trump);
    rules::PairStructure after_structure = rules::find_pairs_tractors(after, bot_.trump);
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

}  // namespace quorv::bots
