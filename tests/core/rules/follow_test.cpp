/*
 * Checks both sides of a trick's opening: what a player may answer to a lead, and whether a lead
 * of several units stands against the other hands. find_matching_pattern sorts the answer into a
 * tag, a flag or count, and candidate cards, using matching_combinations for the choices that
 * repeat the lead's pattern. check_flush_lead takes the kinds of unit in the lead and reports the
 * unit that another hand can beat. Clubs are trumps and 7 the trump rank throughout.
 */
#include <gtest/gtest.h>

#include "core/rules/flush_check.hpp"
#include "core/rules/follow.hpp"
#include "tests/core/rules/card_text.hpp"
#include "tests/core/rules/recording_log.hpp"

namespace quorv::rules {
namespace {

using testing::cards;
using testing::kClubs;

struct FollowCase {
    const char* hand;
    const char* lead;
    FollowTag tag;
    int second;  // the truth value, or the count after Shorter
    // For Enough with the flag set, these are complete answers laid end to end, so a card can
    // appear more often than the hand holds it. With the flag at 0 they are the cards left to
    // choose from.
    const char* candidates;
};

class FindMatchingPattern : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FindMatchingPattern, TagFlagAndCandidates) {
    const FollowCase& c = GetParam();
    core::NullLogSink log;
    FollowMatch match = find_matching_pattern(cards(c.hand), cards(c.lead), kClubs, log);
    EXPECT_EQ(match.tag, c.tag);
    // The count has a meaning only after Shorter; under the other tags the flag is compared as 0
    // or 1.
    EXPECT_EQ(match.tag == FollowTag::Shorter ? match.count : static_cast<int>(match.matched), c.second);
    EXPECT_EQ(match.candidates, cards(c.candidates));
}

// 5♥ 5♥ 3♥ against two singles gives three answers: 5♥ 5♥, then 5♥ 3♥ once for each copy of the 5.
// After Shorter the lead suit's cards come last, behind the fillers. Tractors and pairs drop out
// of the fillers while enough cards remain: 5♠ 5♠ goes when five others are left but stays when
// only four are. In the long row K♥ K♥ Q♥ Q♥ goes, leaving six fillers, and the 5♠ pair then
// stays.
INSTANTIATE_TEST_SUITE_P(Examples, FindMatchingPattern, ::testing::Values(
    FollowCase{"K♥ 5♥ 3♣", "A♥", FollowTag::Enough, 1, "K♥ 5♥"},
    FollowCase{"K♥ K♥ 5♥", "A♥ A♥", FollowTag::Enough, 1, "K♥ K♥"},
    FollowCase{"K♥ Q♥ 5♥", "A♥ A♥", FollowTag::Enough, 0, "K♥ Q♥ 5♥"},
    FollowCase{"3♠ 5♥ 2♣ K♦", "A♥ A♥", FollowTag::Shorter, 1, "3♠ 2♣ K♦ 5♥"},
    FollowCase{"2♠ 3♣ 4♦", "A♥", FollowTag::None, 1, "3♣ 2♠ 4♦"},
    FollowCase{"2♠ 3♣ 4♣", "A♥ A♥", FollowTag::None, 0, "2♠ 3♣ 4♣"},
    FollowCase{"2♠ 3♦", "A♥", FollowTag::None, 0, "2♠ 3♦"},
    FollowCase{"5♥ 5♥ 3♥", "K♥ Q♥", FollowTag::Enough, 1, "5♥ 5♥ 5♥ 3♥ 5♥ 3♥"},
    FollowCase{"K♥ 2♠ K♥ 9♣ 5♠ Q♥ 3♦ 5♠ Q♥ 4♦ 6♠", "3♣ 3♣ 2♣ 2♣", FollowTag::Shorter, 1, "2♠ 5♠ 3♦ 5♠ 4♦ 6♠ 9♣"},
    FollowCase{"5♠ 5♠ 2♥ 3♥ 4♥ 6♥ 8♦", "2♣", FollowTag::None, 0, "2♥ 3♥ 4♥ 6♥ 8♦"},
    FollowCase{"5♠ 5♠ 2♥ 3♥ 4♥ 6♥", "2♣", FollowTag::None, 0, "5♠ 5♠ 2♥ 3♥ 4♥ 6♥"},
    FollowCase{"", "A♣", FollowTag::None, 0, ""},
    FollowCase{"9♣ 8♣ 2♠", "3♣ 3♣", FollowTag::Enough, 0, "9♣ 8♣"}));

TEST(FindMatchingPattern, OneDebugLineAndNoEmptyLead) {
    testing::RecordingLog log;
    (void)find_matching_pattern(cards("K♥"), cards("A♥ A♥"), kClubs, log);
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "Lead cards: [('A', '\u2665'), ('A', '\u2665')], Pattern: pairs, lead suit: \u2665"});
    // An empty lead throws before anything is logged, so the line count stays at 1.
    EXPECT_THROW((void)find_matching_pattern(cards("K♥"), {}, kClubs, log), RuleError);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(MatchingCombinations, LexicographicChoicesAndFullCount) {
    const Cards lead = cards("K♥ Q♥ J♥");
    const ExactMatcher matcher(Pattern::FlushSinglesOnly, lead, kClubs);
    EXPECT_EQ(matching_combinations(cards("A♥ 9♥ 8♥ 6♥"), 3, matcher), cards("A♥ 9♥ 8♥ A♥ 9♥ 6♥ A♥ 8♥ 6♥ 9♥ 8♥ 6♥"));
    // Choosing 3 of 10 cards gives 120 answers of three cards each, with no cap on the list. Fewer
    // cards than asked for give an empty list.
    EXPECT_EQ(matching_combinations(cards("A♥ 9♥ 8♥ 6♥ 5♥ 4♥ 3♥ 2♥ 10♥ J♥"), 3, matcher).size(), 120u * 3u);
    EXPECT_TRUE(matching_combinations(cards("A♥ 9♥"), 3, matcher).empty());
}

struct FlushCase {
    const char* lead;
    std::array<const char*, 4> hands;  // seat 0 leads
    FlushStatus status;
    const char* cards;
};

class FlushLead : public ::testing::TestWithParam<FlushCase> {};

TEST_P(FlushLead, WeakestUnitAgainstTheOtherHands) {
    const FlushCase& c = GetParam();
    Cards lead = cards(c.lead);
    std::array<Cards, 4> hands;
    for (std::size_t seat = 0; seat < 4; ++seat) hands[seat] = cards(c.hands[seat]);
    // The units are read from the words in the pattern's name, so renaming a pattern changes what
    // this test passes in.
    std::string name(pattern_name(detect_pattern(lead, kClubs)));
    FlushUnits units{name.find("singles") != std::string::npos, name.find("pairs") != std::string::npos,
                     name.find("tractors") != std::string::npos};
    core::NullLogSink log;
    FlushVerdict verdict = check_flush_lead(units, lead, 0, hands, kClubs, log);
    EXPECT_EQ(verdict.status, c.status);
    EXPECT_EQ(verdict.cards, cards(c.cards));
}

// An equal card does not stop a lead: 3♥ against 3♥ succeeds. The leader's own hand is skipped, so
// the 5♥ at seat 0 does no harm, and higher cards that form no pair leave a pair standing. A
// failing tractor is returned whole, one copy after the other, as 5♥ 4♥ 5♥ 4♥. In the last row a
// tractor of two pairs is enough to stop one of three.
INSTANTIATE_TEST_SUITE_P(Examples, FlushLead, ::testing::Values(
    FlushCase{"A♥ K♥ 3♥", {"", "5♥", "", ""}, FlushStatus::FailSingle, "3♥"},
    FlushCase{"A♥ K♥ 3♥", {"5♥", "2♥", "2♥", "A♠"}, FlushStatus::Success, ""},
    FlushCase{"A♥ K♥ 3♥", {"", "3♥", "", ""}, FlushStatus::Success, ""},
    FlushCase{"A♥ A♥ 9♥ 9♥", {"", "10♥ 10♥", "", ""}, FlushStatus::FailPair, "9♥ 9♥"},
    FlushCase{"A♥ A♥ 9♥ 9♥", {"", "10♥ J♥", "", ""}, FlushStatus::Success, ""},
    FlushCase{"A♥ A♥ K♥ K♥ 3♥", {"", "", "5♥", ""}, FlushStatus::FailSingle, "3♥"},
    FlushCase{"A♥ A♥ K♥ K♥ 5♥ 5♥ 4♥ 4♥", {"", "", "9♥ 9♥ 8♥ 8♥", ""}, FlushStatus::FailTractor,
              "5♥ 4♥ 5♥ 4♥"},
    FlushCase{"4♥ 4♥ 3♥ 3♥ 2♥ 2♥ A♥", {"", "6♥ 6♥ 5♥ 5♥", "", ""}, FlushStatus::FailTractor,
              "4♥ 3♥ 2♥ 4♥ 3♥ 2♥"}));

TEST(FlushLead, LogsOnlyPlayersHoldingTheSuitAndFailsOnMissingUnits) {
    testing::RecordingLog log;
    std::array<Cards, 4> hands{cards("5♥"), cards("2♥ 9♠"), cards("9♠"), {}};
    // With no leading seat given, no hand is skipped, so the 5♥ at seat 0 beats the 3♥. The log
    // leaves out spades and hands without a heart.
    FlushVerdict verdict = check_flush_lead({true, false, false}, cards("A♥ K♥ 3♥"), std::nullopt, hands, kClubs, log);
    EXPECT_EQ(verdict.status, FlushStatus::FailSingle);
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "Other players' cards of the same suit: [[('5', '\u2665')], [('2', '\u2665')]]"});
    // Claiming pairs for a lead that has none throws, as does an empty lead.
    EXPECT_THROW((void)check_flush_lead({false, true, false}, cards("A♥ K♥"), 0, hands, kClubs, log), RuleError);
    EXPECT_THROW((void)check_flush_lead({true, false, false}, {}, 0, hands, kClubs, log), RuleError);
}

}  // namespace
}  // namespace quorv::rules
