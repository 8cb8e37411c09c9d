#pragma once
// The display order of the human's hand inside its run of trump-rank cards.
//
// The hand arrives sorted by the card rules' sort key, which leaves the cards of the trump
// rank in no fixed suit order. The table shows the trump suit's ones first, then the others
// by suit number (spades, hearts, clubs, diamonds); with a joker as trump, by suit number only.
#include <cstddef>
#include <span>
#include <vector>

namespace quorv::table {

struct HandCard {
    bool of_trump_rank = false;
    bool of_trump_suit = false;
    int suit_number = 0;  // 1 to 4 for the suits, 5 for anything else
};

// The positions of the hand in display order: everything outside the run from the first to
// the last trump-rank card stays where it is; the run is sorted stably.
std::vector<std::size_t> trump_rank_display_order(std::span<const HandCard> hand, bool joker_trump);

}  // namespace quorv::table
