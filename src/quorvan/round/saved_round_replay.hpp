#pragma once
// Whether a saved round record of the right shape describes a round that can be reached.
#include <pybind11/pybind11.h>

#include <optional>
#include <string>

namespace quorv::quorvan::round {

namespace py = pybind11;

// The record's round replayed from its first trick, with the defaults a missing field takes
// when the record is restored: the round was called, and its trump is the counter-call's when
// one stands, else the called suit; the tricks were played in turn, each led by the winner of
// the one before (the first by the host), with leads and follows the table would take from
// what the seat then held (table/play_rules.hpp); the next trick is led by the last winner;
// each seat's points are those of the tricks it won; each hand holds what its seat has left of
// its dealt cards, and at least one card; no seat counted out of a suit holds a card of it; the
// teams and partners are those the holders of the called card made. What does not hold, or
// nothing.
// `record` has passed the shape checks of saved_game_fault, the whole deck included.
std::optional<std::string> unreachable_round_fault(const py::dict& record);

}  // namespace quorv::quorvan::round
