#include <gtest/gtest.h>

#include "core/bots/follow_generation.hpp"
#include "core/bots/lead_search.hpp"
#include "tests/core/bots/bot_fixture.hpp"

namespace quorv::bots {
namespace {

using rules::Pattern;
using testing::bot;
using testing::cards;

TEST(LeadSearch, PairsTakeTheFirstPairInPositionOrder) {
    BotView view = bot("");
    EXPECT_EQ(try_play_pattern(view, cards("K♣ K♣ 9♣ 9♣"), Pattern::Pairs), cards("K♣ K♣"));
    EXPECT_EQ(try_play_pattern(view, cards("9♣ 9♣ K♣ K♣"), Pattern::Pairs), cards("9♣ 9♣"));
    EXPECT_EQ(try_play_pattern(view, cards("K♣ 9♣ 8♣"), Pattern::Pairs), std::nullopt);
    EXPECT_EQ(try_play_pattern(view, cards(""), Pattern::Tractor), std::nullopt);
}

TEST(LeadSearch, JokerPairsOnlyInSmallNoTrumpHands) {
    EXPECT_EQ(try_play_pattern(bot(""), cards("RJ RJ 9♣ 9♣"), Pattern::Pairs), cards("9♣ 9♣"));
    BotView no_trump = bot("", {2}, rules::TrumpSettings::without_suit());
    EXPECT_EQ(try_play_pattern(no_trump, cards("RJ RJ 9♣"), Pattern::Pairs), cards("RJ RJ"));
    EXPECT_EQ(try_play_pattern(no_trump, cards("RJ RJ 9♣ 8♣"), Pattern::Pairs), std::nullopt);
}

TEST(LeadSearch, RedJokerTractorOnlyAmongFewerThanSixCandidates) {
    BotView view = bot("");
    EXPECT_EQ(try_play_pattern(view, cards("RJ RJ BJ BJ 3♠"), Pattern::Tractor), cards("RJ RJ BJ BJ"));
    EXPECT_EQ(try_play_pattern(view, cards("RJ RJ BJ BJ 3♠ 4♠"), Pattern::Tractor), std::nullopt);
    EXPECT_EQ(try_play_pattern(view, cards("RJ RJ BJ BJ 7♥ 7♥"), Pattern::Tractor), cards("BJ BJ 7♥ 7♥"));
}

TEST(LeadSearch, SixCardTractorsComeFirst) {
    EXPECT_EQ(try_play_pattern(bot(""), cards("K♠ K♠ Q♠ Q♠ J♠ J♠ 3♠ 3♠"), Pattern::Tractor),
              cards("K♠ K♠ Q♠ Q♠ J♠ J♠"));
}

TEST(FollowGeneration, CombinationCounts) {
    EXPECT_EQ(combination_count(21, 5), 20349U);
    EXPECT_EQ(combination_count(22, 5), 26334U);
    EXPECT_EQ(combination_count(29, 4), 23751U);
    EXPECT_EQ(combination_count(19, 6), 27132U);
    EXPECT_EQ(combination_count(17, 8), 24310U);
    EXPECT_EQ(combination_count(25, 6), 177100U);
    EXPECT_EQ(combination_count(3, 5), 0U);
    EXPECT_EQ(combination_count(200, 100), UINT64_MAX);
}

}  // namespace
}  // namespace quorv::bots
