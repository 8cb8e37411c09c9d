/*
 * Finds doubled cards and cuts them into tractors. collect_pairs lists each doubled card once in
 * display order, and cut_tractors walks that list comparing neighbours, so the sort has to come
 * first. find_pairs_tractors stores both results in a PairStructure, whose tractors are positions
 * in its own pairs list; pairs_in_tractors_of runs the same cut on a ready list and only counts.
 */
#include "core/rules/pairs.hpp"

namespace quorv::rules {

namespace {

// Stable insertion sort of a short run of cards by display key.
void sort_by_display_key(Card* first, std::size_t count, const TrumpRules& rules) {
    // Keys are computed once per card and moved along with the cards. The array has room for one
    // entry per card kind, which is enough because the cards passed in are distinct.
    std::array<SortKey, kCardKinds> keys;
    for (std::size_t i = 0; i < count; ++i) keys[i] = rules.sort_key(first[i]);
    for (std::size_t i = 1; i < count; ++i) {
        Card card = first[i];
        SortKey key = keys[i];
        std::size_t j = i;
        // The strict comparison stops at an equal key, which keeps equal cards in order of first
        // appearance.
        for (; j > 0 && key < keys[j - 1]; --j) {
            first[j] = first[j - 1];
            keys[j] = keys[j - 1];
        }
        first[j] = card;
        keys[j] = key;
    }
}

// The doubled cards in order of first appearance, then sorted for display.
std::size_t collect_pairs(std::span<const Card> cards, const TrumpRules& rules, Card* out) {
    CardCounts counts(cards);
    std::size_t count = 0;
    for (Card card : cards) {
        if (counts.count[card.code()] >= 2) {
            out[count++] = card;
            // Clearing the count makes later copies fail the test, so C A A C gives C, A and never
            // a card twice.
            counts.count[card.code()] = 0;
        }
    }
    sort_by_display_key(out, count, rules);
    return count;
}

}  // namespace

namespace {

// Cuts the tractors out of display-ordered pairs, from the top: found(first, length) for each.
// Reads only each pair's value and effective suit.
template <typename Found>
void cut_tractors(std::span<const Card> pairs, const TrumpRules& rules, Found&& found) {
    const std::size_t n = pairs.size();
    std::size_t covered_until = 0;  // pairs before this position already lie in a tractor
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (i < covered_until) continue;
        Card card = pairs[i];
        EffectiveSuit suit = rules.effective_suit(card);
        int value = rules.value(card);
        Card next = pairs[i + 1];
        // Only direct neighbours can join. Values 9, 9, 8 in one suit give a tractor from the
        // second 9, as the first is followed by an equal value.
        if (rules.value(next) != value - 1 || rules.effective_suit(next) != suit) continue;
        std::uint8_t length = 2;
        if (i + 2 < n) {
            Card after = pairs[i + 2];
            if (rules.effective_suit(after) == suit && rules.value(after) == value - 2) length = 3;
        }
        found(static_cast<std::uint8_t>(i), length);
        // Skips the pairs just used, so tractors never overlap. Values 9 8 7 6 5 give 9 8 7 and
        // then 6 5, while 9 8 7 6 leaves the 6 alone.
        covered_until = i + length;
    }
}

}  // namespace

PairStructure find_pairs_tractors(std::span<const Card> cards, const TrumpRules& rules) {
    PairStructure result;
    // pairs() spans pair_count_ entries, so the count has to be stored before the tractors are
    // cut.
    result.pair_count_ = static_cast<std::uint8_t>(collect_pairs(cards, rules, result.pairs_.data()));
    cut_tractors(result.pairs(), rules, [&](std::uint8_t first, std::uint8_t length) {
        // Each tractor uses at least two pairs, so half as many slots as card kinds cannot
        // overflow.
        result.tractors_[result.tractor_count_++] = Tractor{first, length};
    });
    return result;
}

int pairs_in_tractors_of(std::span<const Card> display_ordered_pairs, const TrumpRules& rules) {
    int count = 0;
    cut_tractors(display_ordered_pairs, rules, [&](std::uint8_t, std::uint8_t length) { count += length; });
    return count;
}

Cards pairs_duplicated(std::span<const Card> cards, const TrumpRules& rules) {
    std::array<Card, kCardKinds> pairs;
    std::size_t count = collect_pairs(cards, rules, pairs.data());
    Cards result;
    result.reserve(2 * count);
    // Exactly two copies are written, even for a card that occurs three times in the input.
    for (std::size_t i = 0; i < count; ++i) result.insert(result.end(), 2, pairs[i]);
    return result;
}

int PairStructure::pairs_in_tractors() const {
    int count = 0;
    for (Tractor tractor : tractors()) count += tractor.length;
    return count;
}

bool PairStructure::in_tractor(Card card) const {
    for (Tractor tractor : tractors()) {
        if (contains(cards_of(tractor), card)) return true;
    }
    return false;
}

bool PairStructure::is_pair(Card card) const { return contains(pairs(), card); }

Cards PairStructure::pairs_outside_tractors() const {
    Cards outside;
    for (Card card : pairs()) {
        // With pairs 9 8 7 6 of one suit, the tractor covers the first three and only 6 is
        // returned.
        if (!in_tractor(card)) outside.push_back(card);
    }
    return outside;
}

std::vector<int> PairStructure::tractor_lengths() const {
    std::vector<int> lengths;
    for (Tractor tractor : tractors()) lengths.push_back(tractor.length);
    return lengths;
}

}  // namespace quorv::rules
