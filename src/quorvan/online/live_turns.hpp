#pragma once
// One live turn per kind. A new turn of a kind ends the one before it, and so do the events
// that close a turn without the user's choice (the server burying the bottom or playing for
// the user, leaving the table, the table's end), so a choice is sent at most once.
//
// Read and written with the GIL held: from the UI thread (the turns) and the socket threads.
#include <pybind11/pybind11.h>

#include <cstdint>

namespace quorv::quorvan::online {

namespace py = pybind11;

using TurnId = std::uint64_t;

TurnId begin_bottom_turn();
bool bottom_turn_is_live(TurnId turn);
bool bottom_turn_open();
void end_bottom_turn();

// `leader`: the seat that leads the trick of this turn.
TurnId begin_play_turn(const py::object& leader);
bool play_turn_is_live(TurnId turn);
bool play_turn_open();
void end_play_turn();
// Ends the live play turn when its trick is the one `leader` leads: the server announces the
// user's play in that trick.
void end_play_turn_led_by(const py::object& leader);

void end_all_turns();

}  // namespace quorv::quorvan::online
