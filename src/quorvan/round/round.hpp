#pragma once
// The round flow: the human player, the round reset and game start, saved-game loading, the
// deal and the round engine.
#include <pybind11/pybind11.h>

#include <optional>
#include <string>

namespace quorv::quorvan::round {

namespace py = pybind11;

// The points of the two decks: the most a round, a seat or a saved total can hold.
inline constexpr long kAllPoints = 200;
// The most points the eight cards of the bottom hold, and the longest last trick the server
// takes: the bounds of the round figures the game reports.
inline constexpr long kBottomPointsCap = 80;
inline constexpr long kLastTrickLengthCap = 10;
// The largest round total those figures give: the table's and the bottom's points together
// are at most the decks' points, and the bottom's count 2 ** kLastTrickLengthCap times.
inline constexpr long kMostRoundTotal = kAllPoints + kBottomPointsCap * ((1L << kLastTrickLengthCap) - 1);

void register_round(py::module_& m);

void declare_human_player(py::module_& m);          // human_player.cpp
void register_game_start(py::module_& m);           // game_start.cpp
void register_saved_game_loading(py::module_& m);   // saved_game_loading.cpp
void register_deal(py::module_& m);                 // deal.cpp
void register_round_engine(py::module_& m);         // round_engine.cpp

// Stops the running round and resets the live round's values (game_start.cpp).
void clear_game_state();
// A round thread whose whole work is play_game_with_gui(rounds=1) (game_start.cpp).
py::object start_round();

// The deal's claim of the trump call for `seat` and `suit`; false when a call stands (deal.cpp).
bool claim_trump_call(const py::object& seat, const py::object& suit);

// Whether a Load waits for the server's answers (saved_game_loading.cpp).
bool load_on_its_way();

// What is wrong with a saved round record, or nothing (saved_game_check.cpp).
std::optional<std::string> saved_game_fault(const py::handle& saved_state);

}  // namespace quorv::quorvan::round
