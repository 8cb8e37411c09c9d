#pragma once
// The cards of a round event's hands and plays, compared by value: the entrance tells the
// user's turn in a round from a stale or foreign one by the hand and the trick it gives.
#include <pybind11/pybind11.h>

#include <optional>
#include <set>

#include "core/table/card_multiset.hpp"

namespace quorv::quorvan::online {

namespace py = pybind11;

using Cards = std::multiset<quorv::table::CardKey>;

// `cards` as a multiset, or none unless it is a list of (rank, suit) pairs.
std::optional<Cards> cards_of(const py::handle& cards);

// True when every card of `part` has its own copy in `whole`.
bool holds(const Cards& whole, const Cards& part);

// `whole` without one copy of each card of `part` that it holds.
void take_out(Cards& whole, const Cards& part);

}  // namespace quorv::quorvan::online
