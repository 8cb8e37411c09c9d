#pragma once
// The press feedback shared by the menu button and its rows, in place of the button's own.
#include <pybind11/pybind11.h>

namespace quorv::widgetset {

namespace py = pybind11;

// A darker, opaque surface (PRESS_FACTOR) and a nearly hidden shimmer band; nothing moves.
void show_menu_press(const py::object& button);

// The resting shimmer, then the button's _refresh, which repaints the surface.
void show_menu_rest(const py::object& button);

}  // namespace quorv::widgetset
