#pragma once
// The module's areas are built one at a time. A step (start-up, life cycle) that calls a name
// another area has not defined yet is skipped with one log line, so the application still
// starts and runs while that area is missing.
#include <pybind11/pybind11.h>

#include <optional>

namespace quorv::quorvan {

namespace py = pybind11;

// The module global `name`, or nullopt (logged) while no area has defined it.
std::optional<py::object> defined_global(const char* name);

// owner.<name>, or nullopt (logged) while the owner's area has not given it that member.
std::optional<py::object> defined_member(const py::handle& owner, const char* name);

// True when the module class `class_name` has a constructor of its own; logged when not.
bool constructible(const char* class_name);

}  // namespace quorv::quorvan
