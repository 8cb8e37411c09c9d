#pragma once
// RoundedInputBase: construction and forwarding live in rounded_input.cpp, the look that
// follows focus, error and the disabled state in rounded_input_look.cpp.
#include <pybind11/pybind11.h>

#include "toolkit/class_builder.hpp"

namespace quorv::widgetset {

namespace py = pybind11;

// The inner field, read without the shell's forwarding; none before it is built.
py::object stored_input(const py::handle& shell);

// _surface_*, set_bg_color ... _refresh: the decoration and its handlers.
void add_rounded_input_look(toolkit::ClassBuilder& builder);

}  // namespace quorv::widgetset
