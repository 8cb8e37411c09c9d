#pragma once
// _hex and the procedural textures, for the module and for the widgets that paint with them.
#include <pybind11/pybind11.h>

namespace quorv::widgetset {

namespace py = pybind11;

// (r, g, b, a) of a "#RRGGBB" text; a non-text `h` is a TypeError, a bad digit a ValueError.
py::tuple hex_colour(const py::handle& h, double a = 1.0);

// A new 1 x height "rgba" texture, bottom colour at row 0.
py::object vertical_gradient_texture(const py::handle& top_rgba, const py::handle& bottom_rgba, int height = 512);

// A new size x size "rgba" texture of the colour with a radial alpha fall-off.
py::object radial_glow_texture(const py::handle& rgba, int size = 256);

}  // namespace quorv::widgetset
