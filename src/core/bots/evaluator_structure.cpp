// How a play spends or breaks the pairs and tractors of the hand.
#include <array>
#include <stdexcept>

#include "core/bots/card_tally.hpp"
#include "core/bots/evaluator.hpp"
#include "core/rules/pairs.hpp"

namespace quorv::bots {

using rules::Card;
using rules::Cards;

namespace {

// 30 per pair inside a tractor, 10 per other pair, 1 per card left once one copy of every
// pair is taken away. Every pair is held at least twice and lies in at most one tractor.
double structure_value(int pair_count, int pairs_in_tractors, std::size_t card_count) {
    int tractor_card_count = pairs_in_tractors;
    int pair_card_count = pair_count - tractor_card_count;
    int singleton_count = static_cast<int>(card_count) - tractor_card_count - pair_card_count;
    if (singleton_count < 0) singleton_count = 0;
    return tractor_card_count * 30.0 + pair_card_count * 10.0 + singleton_count * 1.0;
}

double structure_value(const rules::PairStructure& structure, std::size_t card_count) {
    return structure_value(static_cast<int>(structure.pairs().size()), structure.pairs_in_tractors(), card_count);
}

}  // namespace

double StrategicEvaluator::hand_structure_value(std::span<const Card> cards) const {
    return structure_value(rules::find_pairs_tractors(cards, bot_.trump), cards.size());
}

// The hand after the play is never built: its pairs are the hand's pairs still held twice,
// kept in the hand's display order. Cards of equal display key have equal value and suit,
// so how many pairs lie in tractors comes out as from the hand after the play itself.
double StrategicEvaluator::structure_preservation_score(std::span<const Card> play) const {
    CardTally played_counts;
    count_held_play(play, played_counts);
    return structure_preservation_score(play, played_counts);
}

double StrategicEvaluator::structure_preservation_score(std::span<const Card> play,
                                                        const CardTally& played_counts) const {
    const HandFacts& hand = hand_facts();
    const rules::PairStructure& before_structure = hand.structure;
    // A pair goes only when the play takes its card below two copies; while every pair stays,
    // so do the hand's own tractors.
    auto stays = [&](Card pair) { return hand.counts.count(pair) - played_counts.count(pair) >= 2; };
    bool every_pair_stays = true;
    for (Card card : played_counts.cards()) every_pair_stays = every_pair_stays && (!hand.is_pair[card.code()] || stays(card));
    std::size_t pair_count = before_structure.pairs().size();
    int tractor_pairs = hand.pairs_in_tractors;
    if (!every_pair_stays) {
        std::array<Card, rules::kCardKinds> pairs_left;
        pair_count = 0;
        for (Card pair : before_structure.pairs()) {
            if (stays(pair)) pairs_left[pair_count++] = pair;
        }
        tractor_pairs = rules::pairs_in_tractors_of({pairs_left.data(), pair_count}, bot_.trump);
    }
    std::size_t cards_left = bot_.hand.size() - play.size();
    double score = structure_value(static_cast<int>(pair_count), tractor_pairs, cards_left) -
                   structure_value(static_cast<int>(before_structure.pairs().size()), hand.pairs_in_tractors,
                                   bot_.hand.size());

    int played = static_cast<int>(play.size());
    int broken_tractor_cards = hand.pairs_in_tractors - tractor_pairs - played;
    int broken_pair_cards = static_cast<int>(before_structure.pairs().size()) - static_cast<int>(pair_count) - played;
    if (broken_tractor_cards < 0) broken_tractor_cards = 0;
    if (broken_pair_cards < 0) broken_pair_cards = 0;
    score -= broken_tractor_cards * 35.0;
    score -= broken_pair_cards * 12.0;

    for (Card card : played_counts.cards()) {
        if (played_counts.count(card) >= 2) score += 8.0;
    }
    return score;
}

void StrategicEvaluator::count_held_play(std::span<const Card> play, CardTally& counts) const {
    const CardTally& hand = hand_facts().counts;
    counts.assign(play);
    for (Card card : counts.cards()) {
        // As taking the play out of the hand card by card would fail.
        if (counts.count(card) > hand.count(card)) throw std::invalid_argument("list.remove(x): x not in list");
    }
}

const StrategicEvaluator::HandFacts& StrategicEvaluator::hand_facts() const {
    if (!hand_facts_) {
        HandFacts& facts = hand_facts_.emplace();
        facts.structure = rules::find_pairs_tractors(bot_.hand, bot_.trump);
        facts.pairs_in_tractors = facts.structure.pairs_in_tractors();
        for (Card pair : facts.structure.pairs()) facts.is_pair[pair.code()] = true;
        for (rules::Tractor tractor : facts.structure.tractors()) {
            for (Card pair : facts.structure.cards_of(tractor)) facts.in_tractor[pair.code()] = true;
        }
        facts.counts = CardTally(bot_.hand);
        for (Card card : bot_.hand) ++facts.suit_counts[static_cast<std::size_t>(bot_.trump.effective_suit(card))];
    }
    return *hand_facts_;
}

}  // namespace quorv::bots
