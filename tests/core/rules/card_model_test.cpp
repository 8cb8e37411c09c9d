/*
 * Pins down the card model beneath the game rules: how a deck is laid out, what a card weighs
 * under given trump settings, which cards are trumps, and how hands are filtered and sorted. Cards
 * are written as short texts, parsed by the card and cards helpers, and then judged by a
 * TrumpRules built from one TrumpSettings. The expected weights come from one ladder that leaves
 * out the trump rank; trumps stand above 100 unless play is without a trump suit.
 */
#include <gtest/gtest.h>

#include "core/rules/trump.hpp"
#include "tests/core/rules/card_text.hpp"

namespace quorv::rules {
namespace {

using testing::card;
using testing::cards;

TEST(CreateDeck, TwoDecksPutCopiesSideBySideAndEndWithJokers) {
    // Two decks are the default. The suited cards come first, 2 * 52 = 104 of them, so the four
    // jokers start at index 104 and alternate by deck instead of standing in pairs. A deck holds
    // 100 points: four 5s, four 10s and four kings.
    Cards deck = create_deck();
    ASSERT_EQ(deck.size(), 108u);
    EXPECT_EQ(deck[0], card("2♠"));
    EXPECT_EQ(deck[1], card("2♠"));
    EXPECT_EQ(deck[2], card("3♠"));
    EXPECT_EQ(deck[103], card("A♦"));
    EXPECT_EQ(Cards(deck.begin() + 104, deck.end()), cards("BJ RJ BJ RJ"));
    EXPECT_EQ(points_of(deck), 200);
}

TEST(CreateDeck, CountsOfDecks) {
    Cards one = create_deck(1);
    ASSERT_EQ(one.size(), 54u);
    EXPECT_EQ(Cards(one.end() - 2, one.end()), cards("BJ RJ"));
    // Zero and negative counts give an empty deck, not an error.
    EXPECT_TRUE(create_deck(0).empty());
    EXPECT_TRUE(create_deck(-3).empty());
}

struct ValueCase {
    TrumpSettings trump;
    const char* card;
    int value;
};

class CardValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CardValue, MatchesTheLadder) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(TrumpRules(c.trump).value(card(c.card)), c.value) << c.card;
}

constexpr TrumpSettings kHearts = TrumpSettings::with_suit(Suit::Hearts);
constexpr TrumpSettings kNoSuit = TrumpSettings::without_suit();
// Unset differs from without_suit: an off-suit seven weighs 113 here and 13 there. The Spades
// named here has no effect, as A♠ is no trump under it.
constexpr TrumpSettings kUnset{TrumpSuitKind::Unset, Suit::Spades, Rank::Seven};

// The ladder closes up around the trump rank. With rank 7 the 6♥ is step 5 and the 8♥ step 6,
// which become 105 and 106 as trumps; with rank Two the 3♥ is step 1, and with rank Ace the K♥ is
// step 12.
INSTANTIATE_TEST_SUITE_P(Examples, CardValue, ::testing::Values(
    ValueCase{kHearts, "7♥", 114}, ValueCase{kHearts, "7♠", 113}, ValueCase{kHearts, "6♥", 105},
    ValueCase{kHearts, "8♥", 106}, ValueCase{kHearts, "A♥", 112}, ValueCase{kHearts, "A♠", 12},
    ValueCase{kHearts, "2♣", 1}, ValueCase{kHearts, "BJ", 115}, ValueCase{kHearts, "RJ", 116},
    ValueCase{kNoSuit, "7♦", 13}, ValueCase{kNoSuit, "A♥", 12}, ValueCase{kNoSuit, "BJ", 14},
    ValueCase{kNoSuit, "RJ", 15},
    ValueCase{kUnset, "A♥", 12}, ValueCase{kUnset, "7♦", 113}, ValueCase{kUnset, "BJ", 115},
    ValueCase{kUnset, "RJ", 116},
    ValueCase{TrumpSettings::with_suit(Suit::Spades, Rank::Two), "3♥", 1},
    ValueCase{TrumpSettings::with_suit(Suit::Spades, Rank::Two), "A♥", 12},
    ValueCase{TrumpSettings::with_suit(Suit::Spades, Rank::Ace), "2♥", 1},
    ValueCase{TrumpSettings::with_suit(Suit::Spades, Rank::Ace), "K♥", 12}));

// Jokers are weighed without the trump rank, so a missing rank shows only when a plain card needs
// its ladder step. Picking out a single spade succeeds, while putting two spades in order needs
// their values and throws.
TEST(CardValue, TrumpRankOutsideTheLadderFailsOnlyWhereItIsNeeded) {
    TrumpRules rules(TrumpSettings{TrumpSuitKind::Unset, Suit::Spades, std::nullopt});
    EXPECT_EQ(rules.value(card("RJ")), 116);
    EXPECT_THROW((void)rules.value(card("A♠")), RuleError);
    Cards one = cards("A♠");
    EXPECT_EQ(rules.cards_of_suit(one, EffectiveSuit::Spades), one);
    Cards two = cards("A♠ K♠");
    EXPECT_THROW((void)rules.cards_of_suit(two, EffectiveSuit::Spades), RuleError);
}

TEST(Trumps, JokersSevensAndTheTrumpSuit) {
    TrumpRules hearts(kHearts);
    EXPECT_TRUE(hearts.is_trump(card("BJ")));
    EXPECT_TRUE(hearts.is_trump(card("7♠")));
    EXPECT_TRUE(hearts.is_trump(card("2♥")));
    EXPECT_FALSE(hearts.is_trump(card("A♠")));
    EXPECT_EQ(hearts.effective_suit(card("7♠")), EffectiveSuit::Trump);
    EXPECT_EQ(hearts.effective_suit(card("A♠")), EffectiveSuit::Spades);
    TrumpRules none(kNoSuit);
    EXPECT_FALSE(none.is_trump(card("A♥")));
    EXPECT_TRUE(none.is_trump(card("7♥")));
    TrumpRules unset(kUnset);
    EXPECT_FALSE(unset.is_trump(card("A♠")));
    EXPECT_TRUE(unset.is_trump(card("7♠")));
}

TEST(CardsOfSuit, TrumpRankCardsLeaveTheirPrintedSuit) {
    TrumpRules hearts(kHearts);
    // Sorted by falling value: BJ 115, 7♥ 114, 7♠ and 7♣ 113 each, 3♥ 102. The sevens tie, and 7♠
    // leads only because it does so in the hand.
    Cards hand = cards("7♠ A♠ 3♥ BJ 7♣ K♠ 7♥");
    EXPECT_EQ(hearts.cards_of_suit(hand, EffectiveSuit::Spades), cards("A♠ K♠"));
    EXPECT_EQ(hearts.cards_of_suit(hand, EffectiveSuit::Trump), cards("BJ 7♥ 7♠ 7♣ 3♥"));
    // equal values keep their order
    EXPECT_EQ(hearts.cards_of_suit(cards("7♣ 7♠"), EffectiveSuit::Trump), cards("7♣ 7♠"));
    EXPECT_TRUE(hearts.cards_of_suit(hand, EffectiveSuit::Diamonds).empty());
}

TEST(SortKey, DisplayOrder) {
    TrumpRules spades(TrumpSettings::with_suit(Suit::Spades));
    // Keys sort ascending, so the value is negated to put strong cards first. The leading 0 or 1
    // puts trumps before the rest, and the middle number keeps plain suits together.
    EXPECT_EQ(spades.sort_key(card("RJ")), (SortKey{0, -1, -116}));
    EXPECT_EQ(spades.sort_key(card("K♥")), (SortKey{1, -3, -11}));
    Cards hand = cards("2♦ K♥ 7♥ A♠ RJ 3♣ 7♠ 7♦ BJ 5♥");
    spades.sort_for_display(hand);
    EXPECT_EQ(hand, cards("RJ BJ 7♠ 7♥ 7♦ A♠ K♥ 5♥ 3♣ 2♦"));
}

TEST(CardText, ReprAndPoints) {
    EXPECT_EQ(cards_repr(cards("A♥ 10♠ BJ")), "[('A', '\u2665'), ('10', '\u2660'), ('BJ', 'BJ')]");
    EXPECT_EQ(cards_repr({}), "[]");
    EXPECT_EQ(points_of(cards("5♣ 10♠ K♦ A♥ RJ")), 25);
    // Two different joker marks make no card, nor does an unknown rank or an unknown suit sign.
    EXPECT_FALSE(card_from_texts("BJ", "RJ"));
    EXPECT_FALSE(card_from_texts("1", "\u2660"));
    EXPECT_FALSE(card_from_texts("A", "X"));
}

}  // namespace
}  // namespace quorv::rules
