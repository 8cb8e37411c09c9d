// Per-call cost of the three judgements made on every play of a round: naming a play's
// pattern, finding a trick's winner, and matching a follow from a full 25-card hand.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "core/rules/follow.hpp"
#include "core/rules/winner.hpp"
#include "tests/core/rules/card_text.hpp"

namespace {

using namespace quorv::rules;
using testing::cards;
using testing::kClubs;

// One lead of each kind and a four-play trick it opens; trumps are clubs, the trump rank 7.
struct LeadCase {
    const char* name;
    std::string lead;
    std::array<std::string, 3> responses;
};

const std::vector<LeadCase> kLeads = {
    {"single", "K♥", {"A♥", "2♣", "Q♥"}},
    {"pair", "K♥ K♥", {"A♥ A♥", "9♣ 9♣", "Q♥ J♥"}},
    {"tractor", "10♥ 10♥ 9♥ 9♥", {"Q♥ Q♥ J♥ J♥", "A♥ K♥ 6♥ 2♥", "5♣ 5♣ 4♣ 4♣"}},
    {"flush", "K♥ 10♥ 10♥ 5♥ 4♥", {"A♥ Q♥ Q♥ 8♥ 6♥", "3♣ 3♣ 2♣ 6♣ 8♣", "J♥ 9♥ 3♥ 2♥ 2♥"}},
};

// A follower's hand at the start of play: eight hearts with a tractor, nine trumps.
const std::string kFullHand =
    "RJ BJ 7♣ 7♠ A♣ K♣ 9♣ 9♣ 4♣ A♥ Q♥ Q♥ J♥ J♥ 8♥ 6♥ 2♥ K♠ 10♠ 10♠ 5♠ 3♠ A♦ 9♦ 4♦";

void detect(benchmark::State& state, const LeadCase& lead_case) {
    const Cards lead = cards(lead_case.lead);
    for (auto _ : state) benchmark::DoNotOptimize(detect_pattern(lead, kClubs));
}

void winner(benchmark::State& state, const LeadCase& lead_case) {
    std::vector<Cards> trick{cards(lead_case.lead)};
    for (const std::string& response : lead_case.responses) trick.push_back(cards(response));
    for (auto _ : state) benchmark::DoNotOptimize(winning_play(trick, kClubs));
}

void follow(benchmark::State& state, const LeadCase& lead_case) {
    const Cards hand = cards(kFullHand);
    const Cards lead = cards(lead_case.lead);
    quorv::core::NullLogSink log;
    for (auto _ : state) {
        FollowMatch match = find_matching_pattern(hand, lead, kClubs, log);
        benchmark::DoNotOptimize(match.candidates.data());
    }
}

const bool kRegistered = [] {
    for (const LeadCase& lead_case : kLeads) {
        const std::string name = lead_case.name;
        benchmark::RegisterBenchmark(("detect_pattern/" + name).c_str(), detect, lead_case);
        benchmark::RegisterBenchmark(("get_winner/" + name + "_trick_of_4").c_str(), winner, lead_case);
        benchmark::RegisterBenchmark(("find_matching_pattern/" + name + "_from_25").c_str(), follow, lead_case);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
