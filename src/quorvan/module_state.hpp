#pragma once
// The state of QuorvCode.quorvan, as every area of the module reads and writes it.
//
// Module globals live in the module's __dict__ and GameScreen's shared round state in its
// class attributes. Read them here at the moment of use and write them back by name;
// never keep a copy in C++, since other areas, threads and tests rebind them.
#include <pybind11/pybind11.h>

#include <initializer_list>
#include <string>

namespace quorv::quorvan {

namespace py = pybind11;

inline constexpr const char* kModuleName = "QuorvCode.quorvan";

// Called first in the module's init; the module is not in sys.modules until init returns.
void hold_module(const py::module_& module);
py::module_ module();

// quorvan.<name>, read now (AttributeError when unbound), and its rebinding.
py::object global(const char* name);
bool has_global(const char* name);
void set_global(const char* name, py::object value);
template <typename T>
T global_as(const char* name) {
    return global(name).cast<T>();
}

// The class GameScreen and its shared class attributes, e.g. screen_attr("host_player").
py::object game_screen();
py::object screen_attr(const char* name);
void set_screen_attr(const char* name, py::object value);

// Declares a class in the module: binds it under its own __name__ and returns it.
py::object bind_class(py::object cls);

// <module>.<name> of Kivy or the standard library.
py::object import_name(const char* module, const char* name);

// from <module> import <names...>, into `m`.
void take_names(py::module_& m, const char* module, std::initializer_list<const char*> names);

// kivy.properties.<kind>(default_value, **options).
py::object kivy_property(const char* kind, py::object default_value, const py::kwargs& options = {});

// The module's current `logger` (the root logger early in start-up, "quorvan" from the star
// imports on), with the text as the whole message.
void log_info_line(const py::object& text);

// copy.deepcopy(value): default records are handed out as fresh copies.
py::object deep_copy(const py::handle& value);

}  // namespace quorv::quorvan
