#pragma once
// The single-player and multiplayer screens.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::screens {

namespace py = pybind11;

void register_screens(py::module_& m);

void declare_multi_player_screen(py::module_& m);   // multi_player_screen.cpp
void declare_single_player_screen(py::module_& m);  // single_player_screen.cpp

}  // namespace quorv::quorvan::screens
