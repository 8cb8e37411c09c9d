/*
 * Checks how pairs are found in a set of cards, joined into tractors, and how runs are divided
 * into slices of given lengths. find_pairs_tractors returns a PairStructure that keeps one card
 * for each pair and describes its tractors as ranges to be read through cards_of. The splitting
 * functions are templates, so they are tested on letters, which makes the order of the results
 * easy to see.
 */
#include <gtest/gtest.h>

#include "core/rules/pairs.hpp"
#include "core/rules/tractor_split.hpp"
#include "tests/core/rules/card_text.hpp"

namespace quorv::rules {
namespace {

using testing::cards;
using testing::kClubs;

std::vector<Cards> tractors_of(const PairStructure& structure) {
    std::vector<Cards> tractors;
    for (Tractor tractor : structure.tractors()) {
        // The span views the cards of the structure, so they are copied into a Cards of their own
        // to be compared and returned.
        std::span<const Card> entries = structure.cards_of(tractor);
        tractors.emplace_back(entries.begin(), entries.end());
    }
    return tractors;
}

struct TractorCase {
    const char* cards;
    std::vector<const char*> tractors;
};

class Tractors : public ::testing::TestWithParam<TractorCase> {};

TEST_P(Tractors, AreCutFromTheTop) {
    std::vector<Cards> expected;
    for (const char* tractor : GetParam().tractors) expected.push_back(cards(tractor));
    EXPECT_EQ(tractors_of(find_pairs_tractors(cards(GetParam().cards), kClubs)), expected) << GetParam().cards;
}

// Neighbours are judged by the trump order, not the printed rank: 8♥ 6♥ join because 7 is the
// trump rank, and 7♠ joins A♣, while two off-suit sevens are equal and do not join. A run is cut
// from the top into pieces of at most three pairs, so five pairs give 3 + 2, and a single pair
// left over is no tractor. Of several off-suit sevens, the first in the input goes into the upper
// tractor.
INSTANTIATE_TEST_SUITE_P(Examples, Tractors, ::testing::Values(
    TractorCase{"A♥ K♥ A♥ K♥", {"A♥ K♥"}},
    TractorCase{"8♥ 8♥ 6♥ 6♥", {"8♥ 6♥"}},
    TractorCase{"RJ RJ BJ BJ", {"RJ BJ"}},
    TractorCase{"BJ BJ 7♣ 7♣", {"BJ 7♣"}},
    TractorCase{"7♣ 7♣ 7♠ 7♠", {"7♣ 7♠"}},
    TractorCase{"7♠ 7♠ A♣ A♣", {"7♠ A♣"}},
    TractorCase{"7♠ 7♠ 7♥ 7♥", {}},
    TractorCase{"Q♠ Q♠ J♥ J♥", {}},
    TractorCase{"A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥", {"A♥ K♥ Q♥"}},
    TractorCase{"A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥ 10♥ 10♥", {"A♥ K♥ Q♥", "J♥ 10♥"}},
    TractorCase{"A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥ 10♥ 10♥ 9♥ 9♥ 8♥ 8♥", {"A♥ K♥ Q♥", "J♥ 10♥ 9♥"}},
    TractorCase{"7♣ 7♣ 7♠ 7♠ 7♥ 7♥ A♣ A♣", {"7♣ 7♠", "7♥ A♣"}},
    TractorCase{"7♣ 7♣ 7♥ 7♥ 7♠ 7♠ A♣ A♣", {"7♣ 7♥", "7♠ A♣"}}));

TEST(Pairs, DisplayOrderAndDuplicates) {
    PairStructure structure = find_pairs_tractors(cards("3♦ 3♦ 2♣ 2♣ A♠ K♥ A♠ BJ BJ"), kClubs);
    // One entry per pair, trumps first; the lone K♥ is left out.
    EXPECT_EQ(Cards(structure.pairs().begin(), structure.pairs().end()), cards("BJ 2♣ A♠ 3♦"));
    EXPECT_EQ(pairs_duplicated(cards("K♥ A♥ K♥ A♥ 2♠"), kClubs), cards("A♥ A♥ K♥ K♥"));
    EXPECT_TRUE(find_pairs_tractors({}, kClubs).pairs().empty());
}

TEST(Pairs, StructureQueries) {
    PairStructure structure = find_pairs_tractors(cards("A♥ A♥ K♥ K♥ 9♥ 9♥ 3♥"), kClubs);
    // This counts pairs, not tractors: A♥ K♥ is one tractor of two pairs.
    EXPECT_EQ(structure.pairs_in_tractors(), 2);
    EXPECT_TRUE(structure.in_tractor(cards("K♥")[0]));
    EXPECT_FALSE(structure.in_tractor(cards("9♥")[0]));
    EXPECT_EQ(structure.pairs_outside_tractors(), cards("9♥"));
    EXPECT_EQ(structure.tractor_lengths(), std::vector<int>{2});
}

using Split = Chunks<char>;

TEST(TractorSplit, AssignmentsInOrder) {
    const std::vector<int> two{2};
    // A slice is taken from neighbouring items only, so a and c never go together while b lies
    // between them.
    EXPECT_EQ(all_splits<char>({{'a', 'b', 'c'}}, two), (std::vector<Split>{{{'a', 'b'}}, {{'b', 'c'}}}));
    const std::vector<int> two_two{2, 2};
    EXPECT_EQ(all_splits<char>({{'a', 'b'}, {'c', 'd'}}, two_two),
              (std::vector<Split>{{{'a', 'b'}, {'c', 'd'}}, {{'c', 'd'}, {'a', 'b'}}}));
    // No lengths give one empty split, whereas a length that cannot be met gives no split at all.
    EXPECT_EQ(all_splits<char>({{'a', 'b'}}, {}), (std::vector<Split>{{}}));
    const std::vector<int> three{3};
    EXPECT_TRUE(all_splits<char>({{'a', 'b'}}, three).empty());
    // a slice leaves the rest of its group, joined, in the group's place for the later lengths
    const std::vector<int> one_two{1, 2};
    EXPECT_EQ(all_splits<char>({{'a', 'b', 'c'}}, one_two),
              (std::vector<Split>{{{'a'}, {'b', 'c'}}, {{'b'}, {'a', 'c'}}, {{'c'}, {'a', 'b'}}}));
}

TEST(TractorSplit, FirstOnly) {
    const std::vector<int> three{3};
    // Two groups are never joined to reach a length, so 3 cannot be met from 2 + 2.
    EXPECT_TRUE(first_split<char>({{'a', 'b'}, {'c', 'd'}}, three).empty());
    const std::vector<int> two{2};
    EXPECT_EQ(first_split<char>({{'a', 'b', 'c'}}, two), (Split{{'a', 'b'}}));
}

}  // namespace
}  // namespace quorv::rules
