#pragma once
// The single-player and multiplayer screens.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::screens {

namespace py = pybind11;

void register_screens(py::module_& m);

void declare_multi_player_screen(py::module_& m);   // multi_player_screen.cpp
void declare_single_player_screen(py::module_& m);  // single_player_screen.cpp

// MultiPlayerScreen(name=name) with the first part of its table; build_more_of(screen) adds
// the next part, one a call, and is false once the screen is whole (at once for a screen
// built whole). The parts cost about the same, so each can fall in a frame of its own.
py::object begin_multi_player_screen(const py::object& name);
bool build_more_of(const py::object& screen);

}  // namespace quorv::quorvan::screens
