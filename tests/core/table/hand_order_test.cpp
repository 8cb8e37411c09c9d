#include <gtest/gtest.h>

#include <string>

#include "core/table/hand_order.hpp"

namespace quorv::table {
namespace {

// A hand written as one letter per card: s h c d for the suit of a trump-rank card (upper
// case when of the trump suit), '.' for any other card.
std::vector<HandCard> hand_of(const std::string& cards) {
    std::vector<HandCard> hand;
    for (char c : cards) {
        if (c == '.') {
            hand.push_back({});
            continue;
        }
        const char lower = static_cast<char>(std::tolower(c));
        const int number = std::string("shcd").find(lower) + 1;
        hand.push_back({true, c != lower, number});
    }
    return hand;
}

std::string shown(const std::string& cards, bool joker_trump) {
    const auto hand = hand_of(cards);
    std::string out;
    for (std::size_t i : trump_rank_display_order(hand, joker_trump)) out += cards[i];
    return out;
}

struct OrderCase {
    const char* hand;
    bool joker_trump;
    const char* expected;
};

class TrumpRankOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TrumpRankOrder, SortsOnlyTheRun) {
    EXPECT_EQ(shown(GetParam().hand, GetParam().joker_trump), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Hands, TrumpRankOrder,
    ::testing::Values(
        OrderCase{"..HHdcs..", false, "..HHscd.."},  // hearts trump: trump suit first, then by suit
        OrderCase{"dcsh", true, "shcd"},             // a joker as trump: suit order only
        OrderCase{"dcsh", false, "shcd"},            // no trump suit: all in the second group
        OrderCase{"..d..", false, "..d.."},          // one trump-rank card: unchanged
        OrderCase{".....", false, "....."},          // none at all
        OrderCase{"", false, ""},
        OrderCase{"d.Cs", false, "C.sd"}));          // a card inside the run is sorted with it (here weighing 0)

}  // namespace
}  // namespace quorv::table
