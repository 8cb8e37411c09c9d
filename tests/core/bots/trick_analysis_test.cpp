/*
 * Checks what a bot at seat 0 concludes from a trick in progress. Each test builds a BotView and a
 * Trick from card texts and passes them to analyse_trick, which answers whether the bot must beat
 * the trick, need not beat it, or has a strong lead. The later tests hand that analysis on to
 * ordinary_follow_context and look at how it judges the partner's position. Seat 2 is the partner,
 * hearts are trump and seven is the trump rank throughout.
 */
#include <gtest/gtest.h>

#include "core/bots/play_steps.hpp"
#include "tests/core/bots/bot_fixture.hpp"

namespace quorv::bots {
namespace {

using testing::bot;
using testing::trick;

core::NullLogSink quiet;

// Test names may hold only letters, digits and underscores, so the index is used rather than card
// texts with suit signs.
template <typename Param>
std::string numbered(const ::testing::TestParamInfo<Param>& info) {
    return "case" + std::to_string(info.index);
}

struct MustBeatCase {
    bool attacking;
    long attack_score;
    const char* last_play;  // 10 or 5 points in the trick
    bool must_beat;
};

class MustBeat : public ::testing::TestWithParam<MustBeatCase> {};

TEST_P(MustBeat, FollowsTheEightyPointLine) {
    const MustBeatCase& c = GetParam();
    BotView view = bot("3♦ 4♣");
    view.in_attack_team = c.attacking;
    view.total_attack_score = c.attack_score;
    TrickAnalysis analysis = analyse_trick(view, trick({{1, "2♠"}, {2, c.last_play}}), quiet);
    EXPECT_EQ(analysis.must_beat, c.must_beat);
}

// An attacker at 70 needs the 10 points to reach 80, so the trick must be beaten. 65 + 10 and 70 +
// 5 stop at 75, at 80 the line is already reached, and a defender has no such duty.
INSTANTIATE_TEST_SUITE_P(Cases, MustBeat,
                         ::testing::Values(MustBeatCase{true, 70, "10♠", true}, MustBeatCase{true, 70, "K♠", true},
                                           MustBeatCase{true, 65, "10♠", false}, MustBeatCase{true, 80, "10♠", false},
                                           MustBeatCase{true, 70, "5♠", false}, MustBeatCase{false, 70, "10♠", false}),
                         numbered<MustBeatCase>);

// The line need not be hit exactly: 70 + 5 + 10 = 85 passes it.
TEST(TrickAnalysis, FifteenPointsAlsoMustBeBeaten) {
    BotView view = bot("3♦");
    view.in_attack_team = true;
    view.total_attack_score = 70;
    EXPECT_TRUE(analyse_trick(view, trick({{1, "5♠"}, {3, "K♠"}}), quiet).must_beat);
}

// The hand holds an ace and a pair of kings, which count as strong in the StrongLead cases, yet
// has_strong_lead stays false here where the partner already wins.
TEST(TrickAnalysis, FourthSeatBehindAWinningPartnerNeedNotBeat) {
    BotView view = bot("A♠ K♠ K♠ 9♦ 8♦ 8♦ 7♦ 7♦");
    TrickAnalysis analysis = analyse_trick(view, trick({{1, "2♠"}, {2, "Q♠"}, {3, "3♠"}}), quiet);
    EXPECT_TRUE(analysis.is_last_player);
    EXPECT_TRUE(analysis.not_to_beat);
    EXPECT_FALSE(analysis.has_strong_lead);
}

struct StrongLeadCase {
    const char* hand;
    bool strong;
};

class StrongLead : public ::testing::TestWithParam<StrongLeadCase> {};

// The bot plays last and an opponent's queen is winning, so not_to_beat is false and the result
// depends on the hand.
TEST_P(StrongLead, CountsOnlyNonTrumpStructures) {
    TrickAnalysis analysis =
        analyse_trick(bot(GetParam().hand), trick({{1, "Q♣"}, {2, "2♣"}, {3, "3♣"}}), quiet);
    EXPECT_FALSE(analysis.not_to_beat);
    EXPECT_EQ(analysis.has_strong_lead, GetParam().strong);
}

// A pair of kings, a single ace or a tractor is enough in a plain suit. A pair of queens is not,
// and the aces of hearts do not count because they are trumps.
INSTANTIATE_TEST_SUITE_P(Cases, StrongLead,
                         ::testing::Values(StrongLeadCase{"K♠ K♠ 3♦", true}, StrongLeadCase{"A♠ 3♦", true},
                                           StrongLeadCase{"9♦ 9♦ 8♦ 8♦ 2♣", true},
                                           StrongLeadCase{"Q♠ Q♠ 3♦ J♣", false},
                                           StrongLeadCase{"A♥ A♥ 3♦", false}),
                         numbered<StrongLeadCase>);

// An ace led by the partner can be left alone, a king cannot. The third-seat check holds the same
// A♠ 3♦ that is strong in last seat, but expects false.
TEST(TrickAnalysis, SecondSeatAfterAPartnersAce) {
    EXPECT_TRUE(analyse_trick(bot("3♦"), trick({{2, "A♣"}}), quiet).not_to_beat);
    EXPECT_FALSE(analyse_trick(bot("3♦"), trick({{2, "K♣"}}), quiet).not_to_beat);
    TrickAnalysis third = analyse_trick(bot("A♠ 3♦"), trick({{1, "2♣"}, {3, "3♣"}}), quiet);
    EXPECT_FALSE(third.has_strong_lead);
}

// The partner's flags are tested without any matching cards, so a default match is enough.
rules::FollowMatch no_match() { return {}; }

TEST(OrdinaryFollowContext, PartnerWinningWithHighCardIsStrong) {
    // The seven of spades is a trump by its rank, so it ranks here with the jokers and the ace of
    // the led suit.
    for (const char* winner : {"7♠", "BJ", "RJ", "A♣"}) {
        Trick t = trick({{1, "2♣"}, {2, winner}});
        BotView view = bot("3♦");
        TrickAnalysis analysis = analyse_trick(view, t, quiet);
        EXPECT_TRUE(ordinary_follow_context(view, t, analysis, no_match()).partner_is_strong) << winner;
    }
}

TEST(OrdinaryFollowContext, PartnerWinningWithAQueenIsNotStrongUnlessLast) {
    Trick third = trick({{1, "2♣"}, {2, "Q♣"}});
    BotView view = bot("3♦");
    FollowContext context = ordinary_follow_context(view, third, analyse_trick(view, third, quiet), no_match());
    EXPECT_FALSE(context.partner_is_strong);
    EXPECT_EQ(context.current_winner, 2);
    EXPECT_EQ(rules::Cards(context.current_winner_cards.begin(), context.current_winner_cards.end()), testing::cards("Q♣"));

    // The same queen is now strong, because seat 3 has played and nobody follows the bot.
    Trick fourth = trick({{1, "2♣"}, {2, "Q♣"}, {3, "3♣"}});
    EXPECT_TRUE(ordinary_follow_context(view, fourth, analyse_trick(view, fourth, quiet), no_match()).partner_is_strong);
}

// Two single clubs cannot beat a pair, so the partner's kings still win, and they count as strong
// even with a seat left to play.
TEST(OrdinaryFollowContext, StrongPartnerLead) {
    Trick t = trick({{2, "K♣ K♣"}, {3, "2♣ 3♣"}});
    BotView view = bot("3♦");
    FollowContext context = ordinary_follow_context(view, t, analyse_trick(view, t, quiet), no_match());
    EXPECT_TRUE(context.partner_is_lead);
    EXPECT_TRUE(context.partner_is_strong);
}

}  // namespace
}  // namespace quorv::bots
