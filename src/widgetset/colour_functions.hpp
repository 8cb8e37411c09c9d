#pragma once
// _hex and the procedural textures, for the module and for the widgets that paint with them.
#include <pybind11/pybind11.h>

#include "widgetset/colour_math.hpp"

namespace quorv::widgetset {

namespace py = pybind11;

// (r, g, b, a) of a "#RRGGBB" text; a non-text `h` is a TypeError, a bad digit a ValueError.
py::tuple hex_colour(const py::handle& h, double a = 1.0);

// A new 1 x height "rgba" texture, bottom colour at row 0.
py::object vertical_gradient_texture(const py::handle& top_rgba, const py::handle& bottom_rgba, int height = 512);

// A new size x size "rgba" texture of the colour with a radial alpha fall-off.
py::object radial_glow_texture(const py::handle& rgba, int size = 256);

// The four components of a colour sequence: another length is a ValueError, a component
// that is no number a TypeError.
Rgba four_components(const py::handle& colour);

py::list colour_list(const Rgba& colour);

// The pressed surface of a button resting in `resting`: r, g, b times PRESS_FACTOR, opaque.
py::list pressed_surface(const py::handle& resting);

// The border of a drop-down panel for a theme name (text: "light" in any case is the light
// rule); checks both arguments before anything is derived.
py::list border_for_theme(const py::handle& rgba, const py::handle& theme);

}  // namespace quorv::widgetset
