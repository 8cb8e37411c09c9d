/*
 * Turns the trump settings into two tables indexed by card code, one of strengths and one of trump
 * flags. The constructor fills both, and the later selections and sorts read them instead of
 * judging a card again. A card whose strength cannot be worked out is marked in the table and
 * raises RuleError only when its value is asked for.
 */
#include "core/rules/trump.hpp"

#include <algorithm>

namespace quorv::rules {

namespace {

constexpr std::int16_t kNoValue = -1;

int suit_priority(Suit suit) {
    switch (suit) {
        case Suit::Spades: return 4;
        case Suit::Hearts: return 3;
        case Suit::Clubs: return 2;
        case Suit::Diamonds: return 1;
        case Suit::Joker: break;
    }
    return -1;
}

// The ladder position of a rank with the trump rank's own place removed: 1 to 12.
int base_value(Rank rank, Rank trump_rank) {
    // The trump rank itself must be handled by the caller: with the trump rank at position 5,
    // position 4 gives 5 and position 6 gives 6, so position 5 would collide with the rank below
    // it.
    int position = static_cast<int>(rank);
    return position < static_cast<int>(trump_rank) ? position + 1 : position;
}

// With a trump suit, plain cards take 1 to 12, trump-suit cards 101 to 112, trump-rank cards 113
// or 114 and jokers 115 and 116. Without one, the trump rank follows the plain cards directly at
// 13.
std::int16_t card_value(Card card, const TrumpSettings& trump) {
    Rank rank = card.rank();
    bool no_trump_suit = trump.kind == TrumpSuitKind::NoTrumpSuit;
    if (rank == Rank::RedJoker) return no_trump_suit ? 15 : 116;
    if (rank == Rank::BlackJoker) return no_trump_suit ? 14 : 115;
    // Jokers are settled before this test, so they keep a value even when the trump rank is empty.
    if (!trump.rank) return kNoValue;
    if (rank == *trump.rank) {
        if (no_trump_suit) return 13;
        return trump.kind == TrumpSuitKind::Suit && card.suit() == trump.suit ? 114 : 113;
    }
    int base = base_value(rank, *trump.rank);
    if (trump.kind == TrumpSuitKind::Suit && card.suit() == trump.suit) return static_cast<std::int16_t>(100 + base);
    return static_cast<std::int16_t>(base);
}

bool card_is_trump(Card card, const TrumpSettings& trump) {
    if (card.is_joker()) return true;
    // An empty rank does not stop a trump-suit card from being a trump, so a card can be a trump
    // and still have no value.
    if (trump.rank && card.rank() == *trump.rank) return true;
    return trump.kind == TrumpSuitKind::Suit && card.suit() == trump.suit;
}

}  // namespace

std::string_view effective_suit_text(EffectiveSuit suit) {
    return suit == EffectiveSuit::Trump ? std::string_view("TRUMP") : suit_text(static_cast<Suit>(suit));
}

TrumpRules::TrumpRules(TrumpSettings settings) : settings_(settings) {
    for (int code = 0; code < kCardKinds; ++code) {
        Card card = Card::from_code(static_cast<std::uint8_t>(code));
        values_[code] = card_value(card, settings_);
        trumps_[code] = card_is_trump(card, settings_);
    }
}

void TrumpRules::throw_missing_rank() {
    throw RuleError("the trump rank is not one of the ranks 2 to A, so this card has no value");
}

SortKey TrumpRules::sort_key(Card card) const {
    if (is_trump(card)) return {0, -1, -value(card)};
    return {1, -suit_priority(card.suit()), -value(card)};
}

Cards TrumpRules::cards_in_suit(std::span<const Card> cards, EffectiveSuit suit) const {
    Cards selected;
    selected.reserve(cards.size());
    for (Card card : cards) {
        if (effective_suit(card) == suit) selected.push_back(card);
    }
    return selected;
}

Cards TrumpRules::cards_of_suit(std::span<const Card> cards, EffectiveSuit suit) const {
    Cards selected = cards_in_suit(cards, suit);
    // A lone card skips the sort and with it the value check, so it is returned even when it has
    // no value.
    if (selected.size() > 1) sort_by_value_descending(selected);
    return selected;
}

void TrumpRules::sort_for_display(Cards& cards) const {
    for (Card card : cards) (void)value(card);  // every card needs its key, as a keyed sort does
    std::stable_sort(cards.begin(), cards.end(), [this](Card a, Card b) { return sort_key(a) < sort_key(b); });
}

void TrumpRules::sort_by_value_ascending(Cards& cards) const {
    // Reading the values first makes a missing one throw before a card has moved, and also for a
    // one-card list, where the sort compares nothing.
    for (Card card : cards) (void)value(card);
    std::stable_sort(cards.begin(), cards.end(), [this](Card a, Card b) { return value(a) < value(b); });
}

void TrumpRules::sort_by_value_descending(Cards& cards) const {
    for (Card card : cards) (void)value(card);
    std::stable_sort(cards.begin(), cards.end(), [this](Card a, Card b) { return value(a) > value(b); });
}

}  // namespace quorv::rules
