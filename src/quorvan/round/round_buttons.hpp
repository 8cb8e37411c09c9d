#pragma once
// The commands of the single-player table that a round switches: Sign in/out, New, Save, Load
// and History. Every round goes through the same points, whether it was dealt anew or resumed
// from a save:
//  - from its start to its tricks, Sign in/out is off;
//  - when its tricks begin, New and Sign in/out are on, Save and Load are on for a signed-in
//    player (Save not in a resumed round, below), and History is on when tricks can be replayed;
//  - at its end, Sign in/out is on, Save off and History on;
//  - a round that ends before its tricks (no host, a buried called card) turns Sign in/out and
//    New on again.
// A round resumed from a save is not saved again: a save sets the server's count of its loads
// back to 0, so saving a loaded round would undo the limit on how often a save may be loaded.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::round {

namespace py = pybind11;

// On the round thread, `table` being the round's table widget.
void buttons_at_round_start(const py::object& table, bool resumed);
void buttons_at_tricks(const py::object& table);
void buttons_at_round_end(const py::object& table);
void buttons_at_early_end(const py::object& table);

// False while the table's round is one resumed from a save. Any thread, with the GIL.
bool round_may_be_saved();

}  // namespace quorv::quorvan::round
