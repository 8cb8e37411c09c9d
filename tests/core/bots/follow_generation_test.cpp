#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/bots/bot_play.hpp"
#include "core/bots/follow_generation.hpp"
#include "core/bots/play_steps.hpp"
#include "core/rules/follow.hpp"
#include "tests/core/bots/bot_fixture.hpp"
#include "tests/core/rules/recording_log.hpp"

namespace quorv::bots {
namespace {

using rules::Card;
using rules::Cards;
using testing::bot;
using testing::cards;
using testing::trick;

core::NullLogSink quiet;

// A play up to the order of its cards: its card codes, ascending.
using Multiset = std::string;

Multiset multiset_of(std::span<const Card> play) {
    Multiset codes;
    for (Card card : play) codes.push_back(static_cast<char>(card.code()));
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Every distinct multiset of `required` cards of `pool` that the one-play legality test passes.
std::set<Multiset> every_legal_follow(const BotView& view, const Cards& pool, const FollowContext& context) {
    std::set<Multiset> legal;
    auto required = static_cast<std::size_t>(context.required_count);
    std::vector<bool> chosen(pool.size(), false);
    std::fill(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(required), true);
    do {
        Cards play;
        for (std::size_t i = 0; i < pool.size(); ++i) {
            if (chosen[i]) play.push_back(pool[i]);
        }
        if (is_generated_follow_play_legal(view, play, context, pool)) legal.insert(multiset_of(play));
    } while (std::prev_permutation(chosen.begin(), chosen.end()));
    return legal;
}

// Hearts trump. Seat 1 leads a tractor of three club pairs; the follower holds only the lowest
// and the highest club among seventeen other plain cards, so C(19, 6) = 27132 combinations
// send the generation to the bounded orderings, none of which holds both clubs.
const char* const kTwoClubsFarApart =
    "2♠ 3♠ 4♠ 5♠ 6♠ 8♠ 9♠ J♠ Q♠ 3♦ 4♦ 5♦ 6♦ 8♦ 9♦ J♦ Q♦ 2♣ A♣";
const Trick kClubTractorLead = trick({{1, "6♣ 6♣ 5♣ 5♣ 4♣ 4♣"}});

TEST(BoundedShorterFollow, FindsEveryPlayThatHoldsTheLeadSuitCards) {
    BotView view = bot(kTwoClubsFarApart);
    TrickAnalysis analysis = analyse_trick(view, kClubTractorLead, quiet);
    rules::FollowMatch match = rules::find_matching_pattern(view.hand, analysis.lead_cards, view.trump, quiet);
    ASSERT_EQ(match.tag, rules::FollowTag::Shorter);
    ASSERT_GT(combination_count(match.candidates.size(), 6), kMaxFollowCombinations);
    FollowContext context = ordinary_follow_context(view, kClubTractorLead, analysis, match);

    PlayList plays = generate_legal_follow_plays(view, match.candidates, context);
    std::set<Multiset> generated;
    for (std::size_t i = 0; i < plays.size(); ++i) {
        EXPECT_TRUE(generated.insert(multiset_of(plays[i])).second) << "a play came twice";
    }
    EXPECT_EQ(generated.size(), 2380u);  // both clubs and four of the seventeen others
    EXPECT_TRUE(generated == every_legal_follow(view, match.candidates, context));
}

TEST(BoundedShorterFollow, TheTurnLetsTheEvaluatorChoose) {
    BotView view = bot(kTwoClubsFarApart);
    rules::testing::RecordingLog log;
    TurnChoice choice = play_turn(view, kClubTractorLead, log);
    EXPECT_TRUE(choice.used_evaluator);
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.find("No generated legal follow plays"), std::string::npos) << line;
    }
    ASSERT_EQ(choice.cards.size(), 6u);
    for (Card club : cards("2♣ A♣")) {
        EXPECT_NE(std::find(choice.cards.begin(), choice.cards.end(), club), choice.cards.end());
    }
}

}  // namespace
}  // namespace quorv::bots
