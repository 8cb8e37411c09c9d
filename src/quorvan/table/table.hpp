#pragma once
// The game table: GameScreen, whose class attributes hold the live round.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::table {

namespace py = pybind11;

void register_table(py::module_& m);

void declare_game_screen(py::module_& m);  // game_screen.cpp

// GameScreen.screen_switch, then `then()` (None: nothing) on the UI thread once the switch is
// done; the round reset's pulse passes on a worker meanwhile (screen_switch.cpp).
void switch_tables(bool single_to_multiple, const py::object& then);

}  // namespace quorv::quorvan::table
