#pragma once
// The first-run tour: its overlay, its controller and the single-player tour's steps.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::tour {

namespace py = pybind11;

void register_tour(py::module_& m);

// The single-player table is left: the tour on `overlay` (none: no overlay) ends as Skip ends
// it, so it never lies over another table.
void end_tour(const py::object& overlay);

void declare_tour_overlay(py::module_& m);     // tour_overlay.cpp
void declare_tour_controller(py::module_& m);  // tour_controller.cpp
void define_single_player_tour(py::module_& m);  // single_player_tour.cpp

}  // namespace quorv::quorvan::tour
