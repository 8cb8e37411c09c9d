// The largest follow matchings a round can produce: every choice of a lead's size among a
// follower's trumps is tested against the lead, and all of them are kept.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "core/rules/follow.hpp"
#include "tests/core/rules/card_text.hpp"

namespace {

using namespace quorv::rules;
using testing::cards;
using testing::kClubs;

double peak_rss_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void run(benchmark::State& state, const std::string& hand_text, const std::string& lead_text) {
    const Cards hand = cards(hand_text);
    const Cards lead = cards(lead_text);
    quorv::core::NullLogSink log;
    std::size_t candidates = 0;
    for (auto _ : state) {
        FollowMatch match = find_matching_pattern(hand, lead, kClubs, log);
        candidates = match.candidates.size();
        benchmark::DoNotOptimize(match.candidates.data());
    }
    state.counters["candidate_cards"] = static_cast<double>(candidates);
    state.counters["peak_rss_MiB"] = peak_rss_mib();
}

// 24 trumps against a 12-card trump flush of singles: all C(24, 12) = 2704156 choices match.
void BM_TwentyFourTrumpsAgainstTwelveSingles(benchmark::State& state) {
    run(state, "RJ BJ 7♣ 7♠ 7♥ 7♦ A♣ K♣ Q♣ J♣ 10♣ 9♣ 8♣ 8♣ 6♣ 6♣ 5♣ 5♣ 4♣ 4♣ 3♣ 3♣ 2♣ 2♣",
        "RJ BJ 7♣ 7♠ 7♥ 7♦ A♣ K♣ Q♣ J♣ 10♣ 9♣");
}
BENCHMARK(BM_TwentyFourTrumpsAgainstTwelveSingles)->Unit(benchmark::kMillisecond);

// 25 trumps against an 11-card flush of singles: C(25, 11) = 4457400 choices, 49 million cards.
void BM_TwentyFiveTrumpsAgainstElevenSingles(benchmark::State& state) {
    run(state, "RJ BJ 7♣ 7♠ 7♥ 7♦ A♣ K♣ Q♣ J♣ 10♣ 9♣ 9♣ 8♣ 8♣ 6♣ 6♣ 5♣ 5♣ 4♣ 4♣ 3♣ 3♣ 2♣ 2♣",
        "RJ BJ 7♣ 7♠ 7♥ 7♦ A♣ K♣ Q♣ J♣ 10♣");
}
BENCHMARK(BM_TwentyFiveTrumpsAgainstElevenSingles)->Unit(benchmark::kMillisecond);

// 24 trumps against a 12-card flush of singles and a tractor: every choice is classified.
void BM_TwentyFourTrumpsAgainstSinglesAndTractor(benchmark::State& state) {
    run(state, "RJ RJ BJ BJ 7♣ 7♣ 7♠ 7♥ 7♦ A♣ K♣ Q♣ J♣ J♣ 10♣ 10♣ 9♣ 9♣ 8♣ 8♣ 6♣ 6♣ 5♣ 5♣",
        "7♠ 7♥ 7♦ A♣ K♣ Q♣ 4♣ 4♣ 3♣ 3♣ 2♣ 2♣");
}
BENCHMARK(BM_TwentyFourTrumpsAgainstSinglesAndTractor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
