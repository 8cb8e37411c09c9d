/*
 * Checks card matching where two equal cards are separate copies: whether a pool covers a list,
 * how pair entries expand to both cards, and which hand position each selected card takes.
 */
#include <gtest/gtest.h>

#include "core/table/card_multiset.hpp"

namespace quorv::table {
namespace {

const CardKey k3h{"3", "♥"};
const CardKey k9h{"9", "♥"};
const CardKey kAs{"A", "♠"};

TEST(HoldsAll, OneCopyNeverStandsForTheOther) {
    const std::vector<CardKey> pool{k3h, k9h, kAs};
    EXPECT_TRUE(holds_all(pool, std::vector<CardKey>{k9h, k3h}));
    // The pool holds one 3♥, and it may be used only once.
    EXPECT_FALSE(holds_all(pool, std::vector<CardKey>{k3h, k3h}));
    EXPECT_TRUE(holds_all(std::vector<CardKey>{k3h, k3h}, std::vector<CardKey>{k3h, k3h}));
    EXPECT_TRUE(holds_all(pool, std::vector<CardKey>{}));
    EXPECT_FALSE(holds_all(std::vector<CardKey>{}, std::vector<CardKey>{kAs}));
}

TEST(BothCopies, EachPairEntryTwice) {
    EXPECT_EQ(both_copies(std::vector<CardKey>{k3h, kAs}), (std::vector<CardKey>{k3h, k3h, kAs, kAs}));
}

TEST(MatchSelection, EachSelectedCardGetsItsOwnCopy) {
    const std::vector<CardKey> hand{kAs, k3h, k9h, k3h};
    // Copies are handed out from the front of the hand: the first 3♥ takes index 1, the second
    // index 3, and the third finds none. A failed match does not stop the ones after it.
    const auto matches = match_selection(hand, std::vector<CardKey>{k3h, k3h, k3h, kAs});
    ASSERT_EQ(matches.size(), 4u);
    EXPECT_EQ(matches[0], 1u);
    EXPECT_EQ(matches[1], 3u);
    EXPECT_FALSE(matches[2].has_value());  // no third copy
    EXPECT_EQ(matches[3], 0u);
}

}  // namespace
}  // namespace quorv::table
