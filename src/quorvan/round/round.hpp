#pragma once
// The round flow: the human player and the round functions.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::round {

namespace py = pybind11;

void register_round(py::module_& m);

void declare_human_player(py::module_& m);  // human_player.cpp

}  // namespace quorv::quorvan::round
