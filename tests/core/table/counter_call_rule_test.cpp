/*
 * Checks two small rules of counter-calling: when a bot calls, given a joker flag and its number
 * of trumps, and how candidates are ordered by strength.
 */
#include <gtest/gtest.h>

#include "core/table/counter_call_rule.hpp"

namespace quorv::table {
namespace {

TEST(BotCounterCalls, ThresholdsForJokersAndSuits) {
    struct Case {
        bool joker;
        std::size_t trumps;
        bool calls;
    };
    // Calls start at four trumps with the joker flag and at seven without it.
    for (const Case& c : {Case{true, 3, false}, Case{true, 4, true}, Case{false, 4, false}, Case{false, 6, false},
                          Case{false, 7, true}, Case{true, 7, true}}) {
        EXPECT_EQ(bot_counter_calls(c.joker, c.trumps), c.calls) << c.joker << " " << c.trumps;
    }
}

TEST(WeakestFirst, StableByStrength) {
    const std::vector<int> strengths{4, 1, 3, 1, 6};
    // The result holds positions, not strengths; the two 1s keep their order, 1 before 3.
    EXPECT_EQ(weakest_first(strengths), (std::vector<std::size_t>{1, 3, 2, 0, 4}));
}

}  // namespace
}  // namespace quorv::table
