#pragma once
// Declares a class of the module from its bases and its class-level members only.
#include <pybind11/pybind11.h>

#include <initializer_list>
#include <utility>

namespace quorv::widgetset {

namespace py = pybind11;

using Members = std::initializer_list<std::pair<const char*, py::object>>;

// Builds the class and binds it in the module under `name`; returns it.
py::object declare_class(py::module_& m, const char* name, std::initializer_list<py::object> bases, Members members = {});

// Kivy properties with their class-level defaults.
py::object flag_property(bool value);
py::object number_property(double value);
py::object integer_property(long value);
py::object text_property(const char* value);
py::object list_property(py::list value);

// A Python set of texts.
py::set text_set(std::initializer_list<const char*> texts);

}  // namespace quorv::widgetset
