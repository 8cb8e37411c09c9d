/*
 * Joins the bottom to the host's hand and picks the cards that go back. discard_bottom depends on
 * the order of the hand: the first ten places are set apart and the rest are scored, lowest first.
 * Without a called suit the eight lowest go down; with one, called_suit_picks chooses seven, from
 * the whole hand's cards of that suit and then from the scored ones, and one called card joins
 * them.
 */
#include "core/rules/bottom.hpp"

#include <algorithm>

namespace quorv::rules {

namespace {

constexpr std::size_t kProtectedCards = 10;
constexpr std::size_t kBottomSize = 8;
constexpr std::size_t kCalledSuitPicks = 7;

void append_first(Cards& out, std::span<const Card> from, std::size_t count) {
    out.insert(out.end(), from.begin(), from.begin() + static_cast<std::ptrdiff_t>(std::min(count, from.size())));
}

// The 7 cards of the called suit that go down with one called card.
Cards called_suit_picks(std::span<const Card> hand, std::span<const Card> sorted_candidates, Suit called_suit,
                        Rank trump_rank, const TrumpRules& rules) {
    Cards same_suit;
    for (Card card : hand) {
        // Trump-rank cards are left out, so the called card is not counted here; discard_bottom
        // adds it.
        if (card.suit() == called_suit && card.rank() != trump_rank) same_suit.push_back(card);
    }
    Cards picks;
    // A short suit goes down whole: 4 cards of it are followed by the 3 lowest-scored others.
    if (same_suit.size() < kCalledSuitPicks) {
        picks = same_suit;
        Cards others;
        for (Card card : sorted_candidates) {
            if (!contains(same_suit, card)) others.push_back(card);
        }
        append_first(picks, others, kCalledSuitPicks - same_suit.size());
        return picks;
    }
    const Cards pair_cards = pairs_duplicated(same_suit, rules);
    if (pair_cards.size() >= kCalledSuitPicks) return Cards(pair_cards.begin(), pair_cards.begin() + kCalledSuitPicks);
    // Cards from pairs_duplicated go first, then the rest of the suit in hand order: 4 of them
    // leave room for 3 singles.
    picks = pair_cards;
    Cards singles;
    for (Card card : same_suit) {
        if (!contains(pair_cards, card)) singles.push_back(card);
    }
    append_first(picks, singles, kCalledSuitPicks - pair_cards.size());
    return picks;
}

Cards without_each(std::span<const Card> hand, std::span<const Card> removed) {
    Cards rest(hand.begin(), hand.end());
    for (Card card : removed) {
        // Copies of a card are equal, so one is erased per entry; listing a card twice takes both
        // copies.
        auto found = std::find(rest.begin(), rest.end(), card);
        if (found == rest.end()) throw RuleError("a card to discard is not in the hand: " + card_repr(card));
        rest.erase(found);
    }
    return rest;
}

}  // namespace

Cards pickup_bottom(std::span<const Card> hand, std::span<const Card> bottom, const TrumpRules& rules) {
    Cards joined(hand.begin(), hand.end());
    joined.insert(joined.end(), bottom.begin(), bottom.end());
    rules.sort_for_display(joined);
    return joined;
}

int discard_score(Card card, const PairStructure& candidates, const TrumpRules& rules) {
    int score = rules.value(card);
    // The first match decides and bonuses do not add up: a king of value 10 scores 210 in a
    // tractor, 120 in a pair and 160 alone.
    if (candidates.in_tractor(card)) return score + 200;
    if (candidates.is_pair(card)) return score + 110;
    if (card.rank() == Rank::Ace || card.rank() == Rank::King) return score + 150;
    return score;
}

Discard discard_bottom(std::span<const Card> hand, const TrumpRules& rules, std::optional<Suit> baguo_called_suit) {
    // With ten cards or fewer there are no candidates, and without a called suit the whole hand is
    // kept.
    const std::span<const Card> candidates = hand.size() > kProtectedCards ? hand.subspan(kProtectedCards)
                                                                           : std::span<const Card>();
    const PairStructure structure = find_pairs_tractors(candidates, rules);
    std::vector<std::pair<int, Card>> scored;
    for (Card card : candidates) scored.emplace_back(discard_score(card, structure, rules), card);
    // Stable, so equal scores keep their order in the hand and the choice is repeatable.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Cards sorted;
    for (const auto& entry : scored) sorted.push_back(entry.second);

    Discard result;
    if (baguo_called_suit) {
        if (!rules.settings().rank) throw RuleError("the called card needs a trump rank from 2 to A");
        const Rank trump_rank = *rules.settings().rank;
        result.discarded = called_suit_picks(hand, sorted, *baguo_called_suit, trump_rank, rules);
        result.discarded.push_back(Card::plain(trump_rank, *baguo_called_suit));
        result.saved_hand = without_each(hand, result.discarded);
    } else {
        append_first(result.discarded, sorted, kBottomSize);
        // A hand of 33 has 23 candidates: the first ten stay, 8 go down and the other 15 are
        // appended in score order, hence the sort below.
        result.saved_hand.assign(hand.begin(), hand.begin() + static_cast<std::ptrdiff_t>(hand.size() - candidates.size()));
        if (sorted.size() > kBottomSize) result.saved_hand.insert(result.saved_hand.end(), sorted.begin() + kBottomSize, sorted.end());
    }
    rules.sort_for_display(result.saved_hand);
    return result;
}

}  // namespace quorv::rules
