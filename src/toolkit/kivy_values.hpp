#pragma once
// Values Kivy classes are declared with.
#include <pybind11/pybind11.h>

#include <utility>

namespace quorv::toolkit {

namespace py = pybind11;

// kivy.properties.<kind>(default_value), e.g. kivy_property("NumericProperty", py::int_(0)).
py::object kivy_property(const char* kind, py::object default_value);

// The colour [r, g, b, 1] with its alpha the integer 1, as class defaults are written.
py::list opaque_colour(double r, double g, double b);

// A Color of `rgba` and a Rectangle added to `widget`'s canvas.before, drawn under its
// children; the rectangle starts at the widget's position and size when `at_widget`.
std::pair<py::object, py::object> add_background(const py::object& widget, const py::object& rgba, bool at_widget);

}  // namespace quorv::toolkit
