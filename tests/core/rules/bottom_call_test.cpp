/*
 * Checks the rules around the bottom cards and the trump call: which cards to discard, which suit
 * a hand favours, who calls first, who partners whom and which counter calls may be made. Hands
 * are written as text and parsed by card and cards. The larger rule sets run as parameterised
 * tests, with a struct for each row and a table of examples. Impossible situations are expected to
 * throw RuleError.
 */
#include <gtest/gtest.h>

#include "core/rules/bottom.hpp"
#include "core/rules/trump_call.hpp"
#include "tests/core/rules/card_text.hpp"

namespace quorv::rules {
namespace {

using testing::card;
using testing::cards;
using testing::kClubs;

struct ScoreCase {
    const char* candidates;
    const char* card;
    int score;
};

class DiscardScore : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(DiscardScore, ValuePlusOneBonus) {
    // Pairs and runs are found over all candidates first, because a card's score depends on what
    // it is held with.
    PairStructure structure = find_pairs_tractors(cards(GetParam().candidates), kClubs);
    EXPECT_EQ(discard_score(card(GetParam().card), structure, kClubs), GetParam().score) << GetParam().card;
}

// Only one bonus applies at a time: a paired A♦ gets 122, less than the 162 of a single A♠, so the
// two don't add up. A K♦ in a run of pairs reaches 211, above both.
INSTANTIATE_TEST_SUITE_P(Table, DiscardScore, ::testing::Values(
    ScoreCase{"2♦", "2♦", 1}, ScoreCase{"Q♣", "Q♣", 110}, ScoreCase{"5♥ 5♥", "5♥", 114},
    ScoreCase{"BJ", "BJ", 115}, ScoreCase{"A♠", "A♠", 162}, ScoreCase{"A♦ A♦ K♦ K♦", "K♦", 211},
    ScoreCase{"A♣", "A♣", 262}, ScoreCase{"A♦ A♦", "A♦", 122}, ScoreCase{"3♠ 3♥", "3♥", 2}));

TEST(DiscardBottom, BaguoNeedsTheCalledCardInTheHand) {
    // Hearts are called, but the sevens here are only 7♠ and 7♦.
    Cards hand = cards("RJ BJ 7♠ 7♦ A♠ K♠ Q♠ J♠ 2♠ 3♠ 4♠ 5♠ A♥ K♥");
    EXPECT_THROW((void)discard_bottom(hand, TrumpRules(TrumpSettings::with_suit(Suit::Hearts)), Suit::Hearts),
                 RuleError);
}

TEST(DiscardBottom, OrdinaryModeKeepsTheFirstTen) {
    // Of 18 cards 10 are kept and 8 discarded. The ones kept are the first ten of the hand as
    // written, so 3♠ goes while 3♦ and 3♥ stay. The comparisons below also fix the order of both
    // results.
    Cards hand = cards("2♦ 3♦ 4♦ 5♠ 6♠ 8♠ 2♠ 3♥ 4♥ 6♥ A♠ A♥ Q♣ 9♦ 9♦ 3♠ K♦ 8♥");
    Discard discard = discard_bottom(hand, kClubs, std::nullopt);
    EXPECT_EQ(discard.discarded, cards("3♠ 8♥ Q♣ 9♦ 9♦ K♦ A♠ A♥"));
    EXPECT_EQ(discard.saved_hand, cards("8♠ 6♠ 5♠ 2♠ 6♥ 4♥ 3♥ 4♦ 3♦ 2♦"));
}

struct StrengthCase {
    const char* hand;
    Suit suit;
};

class HandStrength : public ::testing::TestWithParam<StrengthCase> {};

TEST_P(HandStrength, CountsTheSuitsOfTheHeldSevens) {
    EXPECT_EQ(evaluate_hand_strength(cards(GetParam().hand), Rank::Seven), GetParam().suit) << GetParam().hand;
}

// In the first row both held sevens have five more cards of their suit, and the tie goes to
// spades. In the second the ten spades count for nothing without 7♠. A hand with no seven still
// gives a suit, spades. In the last row hearts win the tie although 7♣ is written first.
INSTANTIATE_TEST_SUITE_P(Examples, HandStrength, ::testing::Values(
    StrengthCase{"7♠ 7♦ 2♠ 3♠ 4♠ 5♠ 6♠ 2♦ 3♦ 4♦ 5♦ 6♦", Suit::Spades},
    StrengthCase{"7♦ 2♠ 3♠ 4♠ 5♠ 6♠ 8♠ 9♠ 10♠ J♠ Q♠", Suit::Diamonds},
    StrengthCase{"2♠ 3♥ BJ RJ", Suit::Spades},
    StrengthCase{"7♣ 7♥ 2♥ 2♣", Suit::Hearts}));

TEST(ChooseTrump, FirstHandWithASeven) {
    // Seats 1 and 3 both hold a seven; the lower seat makes the call.
    std::vector<Cards> hands{cards("2♠"), cards("7♥ 3♥ 2♠"), cards("K♦"), cards("7♠ 2♠ 3♠")};
    std::optional<TrumpCall> call = choose_trump(hands);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->seat, 1u);
    EXPECT_EQ(call->suit, Suit::Hearts);
    std::vector<Cards> no_seven{cards("2♠"), cards("3♥"), {}, cards("K♦")};
    EXPECT_FALSE(choose_trump(no_seven));
}

TEST(FindPartners, PairsOrALoneDefender) {
    const std::vector<int> seats{0, 1, 2, 3};
    // Seats 0 and 2 hold one copy each of the called card and so defend together.
    std::vector<Cards> split{cards("7♥"), cards("2♠"), cards("7♥"), {}};
    Teams teams = find_partners(seats, split, card("7♥"));
    EXPECT_EQ(teams.defense, (std::vector<int>{0, 2}));
    EXPECT_EQ(teams.attack, (std::vector<int>{1, 3}));
    using Partners = std::vector<std::pair<int, std::vector<int>>>;
    EXPECT_EQ(teams.partners, (Partners{{1, {3}}, {3, {1}}, {0, {2}}, {2, {0}}}));
    // With both copies in one hand, seat 1 defends alone and is listed as its own partner, while
    // the other three are partners of one another.
    std::vector<Cards> alone{{}, cards("7♥ 7♥"), {}, {}};
    teams = find_partners(seats, alone, card("7♥"));
    EXPECT_EQ(teams.partners, (Partners{{0, {2, 3}}, {2, {0, 3}}, {3, {0, 2}}, {1, {1}}}));
    std::vector<Cards> nobody{{}, {}, {}, {}};
    EXPECT_THROW((void)find_partners(seats, nobody, card("7♥")), RuleError);
}

// An empty in_force means there is no call to outbid.
struct CounterCallCase {
    std::vector<CallSuit> offered;
    const char* hand;
    std::optional<CallSuit> in_force;
    bool is_user;
    std::vector<CallSuit> suits;
};

class CounterCallRule : public ::testing::TestWithParam<CounterCallCase> {};

TEST_P(CounterCallRule, OutbidsAndIsSupported) {
    const CounterCallCase& c = GetParam();
    CounterCall call = check_anti_call(c.offered, cards(c.hand), c.in_force, c.is_user);
    EXPECT_EQ(call.suits, c.suits);
    EXPECT_EQ(call.able, !c.suits.empty());
}

using enum CallSuit;
// Against hearts, spades and the black joker are high enough and diamonds are not; with is_user
// set, the empty hand is no obstacle. Without it the hand must support the call: both jokers with
// two sevens do, but both jokers with one seven and long spades don't. Nothing offered outbids a
// red joker in force.
INSTANTIATE_TEST_SUITE_P(Examples, CounterCallRule, ::testing::Values(
    CounterCallCase{{Spades, Diamonds, BlackJoker}, "", Hearts, true, {Spades, BlackJoker}},
    CounterCallCase{{Spades, Diamonds}, "7♣ 2♦ 3♦ 4♦ 5♦ 6♦ 8♦ 2♠ 3♠ 4♠ 5♠ 6♠ 8♠ 9♠", std::nullopt, false, {Diamonds}},
    CounterCallCase{{BlackJoker}, "BJ RJ 7♠ 7♥", std::nullopt, false, {BlackJoker}},
    CounterCallCase{{BlackJoker}, "BJ RJ 7♠ A♠ K♠ Q♠ J♠ 10♠ 9♠", std::nullopt, false, {}},
    CounterCallCase{{Spades, BlackJoker, RedJoker}, "", RedJoker, true, {}},
    CounterCallCase{{Hearts, Clubs}, "2♠ 3♠", std::nullopt, false, {}}));

}  // namespace
}  // namespace quorv::rules
