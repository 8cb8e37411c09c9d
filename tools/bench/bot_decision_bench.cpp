// One bot decision: a lead from a full 25-card hand (the worst case runs all six lead
// searches) and follows from seeded deals; the round itself is timed by bot_round_bench.py.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "core/bots/bot_play.hpp"
#include "core/bots/round_tricks.hpp"
#include "tests/core/rules/card_text.hpp"

namespace {

using namespace quorv;
using rules::testing::cards;

bots::BotView seat(int player_id, rules::Cards hand) {
    bots::BotView view;
    view.player_id = player_id;
    view.partner_id = {(player_id + 2) % 4};
    view.hand = std::move(hand);
    view.trump = rules::TrumpRules(rules::TrumpSettings::with_suit(rules::Suit::Hearts));
    for (const char* key : {"\u2660", "\u2665", "\u2663", "\u2666", "TRUMP"}) view.suit_empty_players.push_back({key, {}});
    return view;
}

// No plain ace, king, pair or tractor and no trump pair: the lead tries every search.
const char* const kSearchHeavyHand =
    "2♠ 3♠ 4♠ 5♠ 6♠ 8♠ 9♠ 10♠ J♠ Q♠ 2♣ 3♣ 4♣ 5♣ 6♣ 8♣ 9♣ 10♣ J♣ Q♣ 2♥ 3♥ 4♥ 5♥ 6♥";

void BM_LeadSearchHeavyHand(benchmark::State& state) {
    bots::BotView bot = seat(0, cards(kSearchHeavyHand));
    core::NullLogSink log;
    for (auto _ : state) benchmark::DoNotOptimize(bots::play_turn(bot, {}, log));
}
BENCHMARK(BM_LeadSearchHeavyHand)->Unit(benchmark::kMillisecond);

std::vector<rules::Cards> seeded_deal(unsigned seed) {
    rules::Cards deck = rules::create_deck();
    std::mt19937 random(seed);
    std::shuffle(deck.begin(), deck.end(), random);
    std::vector<rules::Cards> hands;
    for (int i = 0; i < 4; ++i) hands.emplace_back(deck.begin() + i * 25, deck.begin() + (i + 1) * 25);
    return hands;
}

void BM_LeadDealtHand(benchmark::State& state) {
    std::vector<bots::BotView> bots;
    for (unsigned seed = 0; seed < 64; ++seed) bots.push_back(seat(0, seeded_deal(seed)[0]));
    core::NullLogSink log;
    std::size_t next = 0;
    for (auto _ : state) benchmark::DoNotOptimize(bots::play_turn(bots[next++ % bots.size()], {}, log));
}
BENCHMARK(BM_LeadDealtHand)->Unit(benchmark::kMicrosecond);

// The second seat's answer to the first seat's lead, over seeded deals.
void BM_FollowDealtHand(benchmark::State& state) {
    struct Position {
        bots::BotView follower;
        bots::Trick trick;
    };
    std::vector<Position> positions;
    core::NullLogSink log;
    for (unsigned seed = 0; seed < 64; ++seed) {
        std::vector<rules::Cards> hands = seeded_deal(seed);
        bots::BotView leader = seat(0, hands[0]);
        bots::Trick trick{{0, bots::play_turn(leader, {}, log).cards}};
        positions.push_back({seat(1, hands[1]), trick});
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const Position& position = positions[next++ % positions.size()];
        benchmark::DoNotOptimize(bots::play_turn(position.follower, position.trick, log));
    }
}
BENCHMARK(BM_FollowDealtHand)->Unit(benchmark::kMicrosecond);

// A trump tractor against 25 cards without trumps: every 4 of them is legal, so the
// evaluator scores all 12,650 plays.
void BM_FollowScoringEveryPlay(benchmark::State& state) {
    bots::BotView bot = seat(1, cards("2♠ 3♠ 4♠ 5♠ 6♠ 8♠ 9♠ 10♠ J♠ Q♠ K♠ A♠ 2♣ 3♣ 4♣ 5♣ 6♣ 8♣ 9♣ 10♣ J♣ Q♣ K♣ A♣ 2♦"));
    bots::Trick trick{{0, cards("9♥ 9♥ 8♥ 8♥")}};
    core::NullLogSink log;
    for (auto _ : state) benchmark::DoNotOptimize(bots::play_turn(bot, trick, log));
}
BENCHMARK(BM_FollowScoringEveryPlay)->Unit(benchmark::kMillisecond);

// A club tractor of six against 25 cards of which only the lowest and the highest are clubs:
// no bounded ordering holds both, so the pool is searched and the evaluator scores all
// 8,855 plays that hold them.
void BM_ShorterFollowBeyondTheBoundedOrderings(benchmark::State& state) {
    bots::BotView bot =
        seat(1, cards("2♠ 3♠ 4♠ 5♠ 6♠ 8♠ 9♠ 10♠ J♠ Q♠ K♠ A♠ 3♦ 4♦ 5♦ 6♦ 8♦ 9♦ 10♦ J♦ Q♦ K♦ A♦ 2♣ A♣"));
    bots::Trick trick{{0, cards("6♣ 6♣ 5♣ 5♣ 4♣ 4♣")}};
    core::NullLogSink log;
    for (auto _ : state) benchmark::DoNotOptimize(bots::play_turn(bot, trick, log));
}
BENCHMARK(BM_ShorterFollowBeyondTheBoundedOrderings)->Unit(benchmark::kMillisecond);

// Whole trick play of seeded deals (25 cards a seat, no bottom exchange), four bots.
void BM_RoundTricks(benchmark::State& state) {
    std::vector<std::vector<rules::Cards>> deals;
    for (unsigned seed = 0; seed < 64; ++seed) deals.push_back(seeded_deal(seed));
    const rules::TrumpRules trump(rules::TrumpSettings::with_suit(rules::Suit::Hearts));
    const std::vector<long> attack_team = {1, 3};
    core::NullLogSink log;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::vector<rules::Cards>& hands = deals[next++ % deals.size()];
        std::array<bots::BotView, bots::kTableSeats> seats{seat(0, hands[0]), seat(1, hands[1]), seat(2, hands[2]),
                                                           seat(3, hands[3])};
        benchmark::DoNotOptimize(bots::play_tricks(seats, trump, 0, attack_team, log));
    }
}
BENCHMARK(BM_RoundTricks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
