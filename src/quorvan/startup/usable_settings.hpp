#pragma once
// Which values of a stored settings record the start-up takes: each key of params_default
// must hold a value of its type and of a sane size; a key the defaults do not know is kept
// as it is.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::startup {

namespace py = pybind11;

// Whether `record` holds every key of params_default, each with a usable value.
bool holds_usable_settings(const py::dict& record);

// A copy of `stored` without its unusable values (each one logged), so that they count as
// missing; in the avatar list only the unusable entries are replaced, by the seats' defaults.
py::dict usable_part_of_settings(const py::dict& stored);

}  // namespace quorv::quorvan::startup
