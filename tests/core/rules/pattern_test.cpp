/*
 * Checks how a play is named and how plays are compared within a trick. detect_pattern names the
 * lead, is_exact_pattern_match decides whether a response has the shape that name asks for, and
 * play_strength picks the part of a play that counts. winning_play brings these together: plays
 * come in playing order with the lead at index 0, and a later play wins only by matching the lead
 * and being strictly stronger.
 */
#include <gtest/gtest.h>

#include "core/rules/pattern.hpp"
#include "core/rules/winner.hpp"
#include "tests/core/rules/card_text.hpp"

namespace quorv::rules {
namespace {

using testing::cards;
using testing::kClubs;

struct PatternCase {
    const char* cards;
    Pattern pattern;
};

class DetectPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(DetectPattern, NamesThePlay) {
    EXPECT_EQ(detect_pattern(cards(GetParam().cards), kClubs), GetParam().pattern) << GetParam().cards;
}

// Trumps count as one suit, so A♣ BJ is a flush, but 7♠ 7♥ is no pair in spite of equal values.
// Since a tractor holds at most three pairs, four pairs in a row are a tractor and a pair, and
// five are two tractors.
INSTANTIATE_TEST_SUITE_P(Examples, DetectPattern, ::testing::Values(
    PatternCase{"", Pattern::Invalid}, PatternCase{"BJ", Pattern::Single}, PatternCase{"A♥ A♠", Pattern::Junk},
    PatternCase{"A♣ BJ", Pattern::FlushSinglesOnly}, PatternCase{"7♠ 7♥", Pattern::FlushSinglesOnly},
    PatternCase{"A♥ A♥", Pattern::Pairs}, PatternCase{"A♥ A♥ K♥ K♥", Pattern::Tractor},
    PatternCase{"A♥ A♥ Q♥ Q♥", Pattern::FlushPairsOnly},
    PatternCase{"A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥", Pattern::FlushPairsTractors},
    PatternCase{"A♥ A♥ K♥ K♥ 9♥ 9♥ 8♥ 8♥", Pattern::FlushTractorsOnly},
    PatternCase{"A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥ 10♥ 10♥", Pattern::FlushTractorsOnly},
    PatternCase{"A♥ A♥ K♥", Pattern::FlushSinglesPairs},
    PatternCase{"A♥ A♥ K♥ K♥ 3♥", Pattern::FlushSinglesTractors},
    PatternCase{"A♥ A♥ K♥ K♥ 9♥ 9♥ 3♥", Pattern::FlushSinglesPairsTractors},
    PatternCase{"A♥ K♥ 3♥", Pattern::FlushSinglesOnly}));

TEST(PatternNames, RoundTrip) {
    // The loop relies on the patterns being numbered without gaps and on this one being last; a
    // pattern added after it would go untested.
    for (int i = 0; i <= static_cast<int>(Pattern::FlushSinglesPairsTractors); ++i) {
        Pattern pattern = static_cast<Pattern>(i);
        EXPECT_EQ(pattern_from_name(pattern_name(pattern)), pattern);
    }
    EXPECT_FALSE(pattern_from_name("flush"));
}

struct MatchCase {
    const char* lead;
    const char* response;
    bool matches;
};

class ExactMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ExactMatch, FollowsTheLeadPatternTable) {
    Cards lead = cards(GetParam().lead);
    EXPECT_EQ(is_exact_pattern_match(detect_pattern(lead, kClubs), lead, cards(GetParam().response), kClubs),
              GetParam().matches)
        << GetParam().lead << " / " << GetParam().response;
}

// The response must have the lead's length and lie wholly in the lead suit or wholly in trumps. A
// singles lead accepts a pair and a lead of pairs accepts tractors, but A♥ A♥ K♥ Q♥ accepts 9♥ 9♥
// 5♥ 5♥ and refuses the tractor 5♥ 5♥ 4♥ 4♥. Tractor lengths count too: two tractors of two pairs
// do not answer one of three pairs and a loose pair.
INSTANTIATE_TEST_SUITE_P(Examples, ExactMatch, ::testing::Values(
    MatchCase{"A♥ A♥", "3♣ 3♣", true}, MatchCase{"A♥ A♥", "3♠ 3♠", false}, MatchCase{"A♥ A♥", "K♥ Q♥", false},
    MatchCase{"A♥ A♥", "K♥ 3♣", false}, MatchCase{"A♥ A♥", "K♥", false}, MatchCase{"A♥ K♥", "5♥ 5♥", true},
    MatchCase{"A♥ A♥ Q♥ Q♥", "5♥ 5♥ 4♥ 4♥", true}, MatchCase{"A♥ A♥ K♥ K♥", "Q♥ Q♥ 9♥ 9♥", false},
    MatchCase{"A♥ A♥ K♥ Q♥", "5♥ 5♥ 4♥ 4♥", false}, MatchCase{"A♥ A♥ K♥ Q♥", "9♥ 9♥ 5♥ 5♥", true},
    MatchCase{"A♥ A♥ K♥ K♥ 9♥ 9♥ 5♥ 5♥", "J♥ J♥ 10♥ 10♥ 4♥ 4♥ 3♥ 3♥", true},
    MatchCase{"A♥ A♥ K♥ K♥ Q♥ Q♥ 9♥ 9♥ 3♥", "J♥ J♥ 10♥ 10♥ 5♥ 5♥ 4♥ 4♥ 2♥", false},
    MatchCase{"A♥ A♥ Q♥ Q♥ 3♥ 2♥", "J♥ J♥ 9♥ 5♥ 4♥ 3♥", false},
    MatchCase{"A♥ A♥ Q♥ Q♥ 9♥ 9♥ 5♥ 5♥", "J♥ J♥ 10♥ 10♥ 4♥ 4♥ 3♥ 3♥", true},
    MatchCase{"A♥ A♥ K♥ K♥ 3♥", "Q♥ Q♥ 10♥ 10♥ 2♥", false}));

TEST(ExactMatch, UnknownPatternAndEmptyPlays) {
    EXPECT_FALSE(is_exact_pattern_match(std::nullopt, cards("A♥"), cards("K♥"), kClubs));
    // An empty lead against one card is simply no match; two empty plays throw.
    EXPECT_FALSE(is_exact_pattern_match(Pattern::Invalid, {}, cards("K♥"), kClubs));
    EXPECT_THROW((void)is_exact_pattern_match(Pattern::Invalid, {}, {}, kClubs), RuleError);
}

struct WinnerCase {
    std::vector<const char*> plays;
    std::size_t winner;
};

class Winner : public ::testing::TestWithParam<WinnerCase> {};

TEST_P(Winner, StrictlyStrongerExactMatchTakesTheTrick) {
    std::vector<Cards> plays;
    for (const char* play : GetParam().plays) plays.push_back(cards(play));
    EXPECT_EQ(winning_play(plays, kClubs), GetParam().winner);
}

// On a tie the earlier play keeps the trick, as with 3♣ 3♣, and an empty play is passed over. Only
// the ruling unit is compared: 6♣ 6♣ 5♣ 5♣ beats 4♣ 4♣ 3♣ 3♣ although the RJ lies beside the
// weaker tractor.
INSTANTIATE_TEST_SUITE_P(Examples, Winner, ::testing::Values(
    WinnerCase{{"A♠"}, 0}, WinnerCase{{"A♠", "K♠"}, 0}, WinnerCase{{"A♠", "K♠", "2♣"}, 2},
    WinnerCase{{"A♠", "A♥"}, 0}, WinnerCase{{"A♠", "3♣", "3♣"}, 1}, WinnerCase{{"A♠", "", "3♣"}, 2},
    WinnerCase{{"9♥ 9♥", "A♥ K♥"}, 0}, WinnerCase{{"4♣ 4♣ 3♣ 3♣ RJ", "6♣ 6♣ 5♣ 5♣ 2♣"}, 1},
    WinnerCase{{"5♥ 5♥ A♥ Q♥", "6♥ 6♥ 3♥ 2♥"}, 1}, WinnerCase{{"A♥ A♥ K♥ Q♥", "9♥ 9♥ 5♥ 5♥"}, 0},
    WinnerCase{{"3♠", "4♠", "5♠", "6♠"}, 3}));

TEST(Winner, NoLeadNoWinner) {
    EXPECT_THROW((void)winning_play({}, kClubs), RuleError);
    std::vector<Cards> empty_lead{{}, cards("A♠")};
    EXPECT_THROW((void)winning_play(empty_lead, kClubs), RuleError);
}

TEST(PlayStrength, ChosenByTheLeadPattern) {
    // The tractor's top card decides, 4♣ at 100 + 3 = 103, and the RJ is ignored. In the next line
    // the pair of 5♥ gives 4 despite the A♥, and a play lacking the tractor asked for is worth 0.
    EXPECT_EQ(play_strength(Pattern::FlushSinglesTractors, cards("4♣ 4♣ 3♣ 3♣ RJ"), kClubs), 103);
    EXPECT_EQ(play_strength(Pattern::FlushSinglesPairs, cards("5♥ 5♥ A♥ Q♥"), kClubs), 4);
    EXPECT_EQ(play_strength(Pattern::FlushTractorsOnly, cards("A♥ K♥ Q♥"), kClubs), 0);
    EXPECT_EQ(play_strength(Pattern::Single, cards("A♥"), kClubs), 12);
}

}  // namespace
}  // namespace quorv::rules
