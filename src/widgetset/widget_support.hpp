#pragma once
// Small helpers shared by the widget classes of the module.
#include <pybind11/pybind11.h>

#include <initializer_list>
#include <utility>

namespace quorv::widgetset {

namespace py = pybind11;

// Remembers the module being built; the widgets read its globals at the moment of use.
void set_module(const py::module_& module);

// A global of this module (a palette constant, THEMES, ...), read now.
py::object module_global(const char* name);

// <module>.<name> of Kivy or the standard library.
py::object import_name(const char* module, const char* name);

// kivy.properties.<kind>(default_value), e.g. property("NumericProperty", py::float_(1.0)).
py::object property(const char* kind, py::object default_value);

// A new list of the values of `sequence`.
py::list list_copy(const py::handle& sequence);

double item(const py::handle& sequence, int index);

// obj.<name> as a double.
inline double number_of(const py::handle& obj, const char* name) { return obj.attr(name).cast<double>(); }

// A new list of the numbers given (radii, colours).
py::list numbers(std::initializer_list<double> values);

// The alpha of a colour value: its fourth component.
inline double alpha_of(const py::handle& colour) { return item(colour, 3); }

void set_alpha(const py::handle& color_instruction, double alpha);

// widget.bind(name=handler, ...), in the order given.
void bind_each(const py::handle& widget, std::initializer_list<std::pair<const char*, py::object>> bindings);

// Clock.schedule_once(widget.<method>, 0): the clock holds the bound method weakly.
void schedule_method(const py::handle& widget, const char* method);

// Clock.schedule_once(partial(step, widget), 0) for a step that is no method of the class.
// `step` must capture nothing; it is called as step(widget, dt).
void schedule_step(const py::cpp_function& step, const py::handle& widget);

// Adds `instruction` to `canvas` and returns it.
py::object add_to(const py::handle& canvas, py::object instruction);

// Pops a keyword the caller must give; a missing one is a TypeError naming `owner`.
py::object pop_required(py::dict& kwargs, const char* key, const char* owner);

// A TypeError when the caller gave `key`, which `owner` sets itself.
void refuse_keyword(const py::dict& kwargs, const char* key, const char* owner);

// A text argument; anything else is refused with a TypeError naming `what`.
std::string require_text(const py::handle& value, const char* what);

}  // namespace quorv::widgetset
