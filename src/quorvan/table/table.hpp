#pragma once
// The game table: GameScreen, whose class attributes hold the live round.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::table {

namespace py = pybind11;

void register_table(py::module_& m);

void declare_game_screen(py::module_& m);  // game_screen.cpp

}  // namespace quorv::quorvan::table
