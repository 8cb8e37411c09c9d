/*
 * Tests try_play_pattern, which looks for a pair or tractor to lead among candidate cards, and the
 * combination counts used in follow generation. Small hands with known answers pin the order of
 * the search and the joker rules. stated_search then spells out the same rules by brute force, and
 * 900 shuffled deals must give equal results from both. Counters make sure those deals really
 * contained pairs and tractors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/bots/follow_generation.hpp"
#include "core/bots/lead_search.hpp"
#include "tests/core/bots/bot_fixture.hpp"

namespace quorv::bots {
namespace {

using rules::Pattern;
using testing::bot;
using testing::cards;

// Position in the list decides, not strength: the nines win over the kings once they stand first.
TEST(LeadSearch, PairsTakeTheFirstPairInPositionOrder) {
    BotView view = bot("");
    EXPECT_EQ(try_play_pattern(view, cards("K♣ K♣ 9♣ 9♣"), Pattern::Pairs), cards("K♣ K♣"));
    EXPECT_EQ(try_play_pattern(view, cards("9♣ 9♣ K♣ K♣"), Pattern::Pairs), cards("9♣ 9♣"));
    EXPECT_EQ(try_play_pattern(view, cards("K♣ 9♣ 8♣"), Pattern::Pairs), std::nullopt);
    EXPECT_EQ(try_play_pattern(view, cards(""), Pattern::Tractor), std::nullopt);
}

// A joker pair needs both a game without a trump suit and fewer than four candidates. Three cards
// give RJ RJ, and a fourth card turns the same pair into no result.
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
    // Red jokers are ruled out among six candidates, but black jokers are not, and they form a
    // tractor with the trump sevens.
    EXPECT_EQ(try_play_pattern(view, cards("RJ RJ BJ BJ 7♥ 7♥"), Pattern::Tractor), cards("BJ BJ 7♥ 7♥"));
}

TEST(LeadSearch, SixCardTractorsComeFirst) {
    EXPECT_EQ(try_play_pattern(bot(""), cards("K♠ K♠ Q♠ Q♠ J♠ J♠ 3♠ 3♠"), Pattern::Tractor),
              cards("K♠ K♠ Q♠ Q♠ J♠ J♠"));
}

// The search as stated: every combination of 6, 4 and 2 positions in lexicographic order,
// unpruned, tested in full.
std::optional<rules::Cards> stated_search(const BotView& bot, const rules::Cards& candidates, Pattern pattern) {
    // Larger sizes go first and the first hit is returned, so a six-card tractor hides any
    // four-card one.
    for (std::size_t size : {6U, 4U, 2U}) {
        if (candidates.size() < size) continue;
        std::vector<bool> chosen(candidates.size(), false);
        // Starting with the true flags in front, prev_permutation visits positions in
        // lexicographic order: two out of three cards give 110, 101, 011, that is (0,1), (0,2),
        // (1,2).
        std::fill(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(size), true);
        do {
            rules::Cards combination;
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                if (chosen[i]) combination.push_back(candidates[i]);
            }
            // In a do-while loop, continue jumps to the condition, so the next combination is
            // still produced.
            if (rules::detect_pattern(combination, bot.trump) != pattern) continue;
            bool red = std::count(combination.begin(), combination.end(), rules::Card::red_joker()) > 0;
            bool black = std::count(combination.begin(), combination.end(), rules::Card::black_joker()) > 0;
            if (pattern == Pattern::Tractor && candidates.size() >= 6 && red) continue;
            bool no_trump_suit = bot.trump.settings().kind == rules::TrumpSuitKind::NoTrumpSuit;
            if (pattern == Pattern::Pairs && (red || black) && !(no_trump_suit && candidates.size() < 4)) continue;
            // The effective suit counts, not the printed one, so jokers and trump sevens can
            // belong together.
            auto suit = bot.trump.effective_suit(combination.front());
            if (std::all_of(combination.begin(), combination.end(),
                            [&](rules::Card card) { return bot.trump.effective_suit(card) == suit; })) {
                return combination;
            }
        } while (std::prev_permutation(chosen.begin(), chosen.end()));
    }
    return std::nullopt;
}

TEST(LeadSearch, AgreesWithTheStatedSearchOnDealtCards) {
    // The fixed seed makes a run repeatable, so the deal number printed on failure leads back to
    // the same cards.
    std::mt19937 random(20261215);
    int tractors = 0;
    int pairs = 0;
    for (int deal = 0; deal < 900; ++deal) {
        rules::Cards deck = rules::create_deck();
        std::shuffle(deck.begin(), deck.end(), random);
        // The deal number picks the trump kind by 5, the list length by 11 and the order by 3.
        // These share no factor, so every mix of the three turns up within 165 deals.
        bool no_trump_suit = deal % 5 == 0;
        BotView view = bot("", {2}, no_trump_suit ? rules::TrumpSettings::without_suit()
                                                  : rules::TrumpSettings::with_suit(rules::Suit::Hearts));
        // Small candidate lists from a few suits, so pairs and tractors occur often.
        rules::Cards candidates;
        for (rules::Card card : deck) {
            // List lengths run from 3 to 13, which covers both sides of the limits at four and six
            // candidates.
            if (candidates.size() == static_cast<std::size_t>(3 + deal % 11)) break;
            bool low_spade = card.suit() == rules::Suit::Spades && card.rank() <= rules::Rank::Six;
            bool high_heart = card.suit() == rules::Suit::Hearts && card.rank() >= rules::Rank::Jack;
            if (card.is_joker() || card.rank() == rules::Rank::Seven || low_spade || high_heart) {
                candidates.push_back(card);
            }
        }
        std::sort(candidates.begin(), candidates.end());
        // The bot's two orders, and one by card code that keeps neither values nor suits together.
        rules::Cards ordered = deal % 3 == 0   ? strongest_first(view.trump, candidates)
                               : deal % 3 == 1 ? weakest_first(view.trump, candidates)
                                               : candidates;
        for (Pattern pattern : {Pattern::Tractor, Pattern::Pairs}) {
            std::optional<rules::Cards> found = try_play_pattern(view, ordered, pattern);
            // Finding nothing must agree as well, since an empty result equals only another empty
            // one.
            EXPECT_EQ(found, stated_search(view, ordered, pattern)) << deal;
            if (found) ++(pattern == Pattern::Tractor ? tractors : pairs);
        }
    }
    // Without these minimums the test could pass on deals where both searches found nothing.
    EXPECT_GT(tractors, 30);
    EXPECT_GT(pairs, 150);
}

TEST(FollowGeneration, CombinationCounts) {
    EXPECT_EQ(combination_count(21, 5), 20349U);
    EXPECT_EQ(combination_count(22, 5), 26334U);
    EXPECT_EQ(combination_count(29, 4), 23751U);
    EXPECT_EQ(combination_count(19, 6), 27132U);
    EXPECT_EQ(combination_count(17, 8), 24310U);
    EXPECT_EQ(combination_count(25, 6), 177100U);
    // Choosing more cards than there are gives 0, and a count too large for 64 bits stays at
    // UINT64_MAX instead of wrapping.
    EXPECT_EQ(combination_count(3, 5), 0U);
    EXPECT_EQ(combination_count(200, 100), UINT64_MAX);
}

}  // namespace
}  // namespace quorv::bots
