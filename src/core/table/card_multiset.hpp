#pragma once
// Cards compared as a multiset: the two decks hold two copies of every card, and one copy
// never stands for the other.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quorv::table {

// A card by its texts (rank, suit).
using CardKey = std::pair<std::string, std::string>;

// Whether each card of `wanted` can be given its own card of `pool`.
bool holds_all(std::span<const CardKey> pool, std::span<const CardKey> wanted);

// Both copies of each entry: the card rules list a pair by one entry.
std::vector<CardKey> both_copies(std::span<const CardKey> pair_cards);

// For each selected card in selection order, the position in `hand` of its own copy (the
// first one not taken by an earlier selected card), or nothing when no copy is left.
std::vector<std::optional<std::size_t>> match_selection(std::span<const CardKey> hand,
                                                        std::span<const CardKey> selected);

}  // namespace quorv::table
