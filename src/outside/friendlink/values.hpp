#pragma once
// Reading the values of the server's friend records into the kinds the panel relies on.
#include <pybind11/pybind11.h>

#include <optional>

namespace quorv::friendlink {

namespace py = pybind11;

// A whole number as a Python int: an int (not a bool), a float without fraction, or text of
// an optional sign and digits; nothing otherwise.
std::optional<py::int_> whole_number(const py::handle& value);

// A level as a whole number: as whole_number, but a number or numeric text with a fraction
// gives its whole part; nothing for what is no finite number.
std::optional<py::int_> level_number(const py::handle& value);

// An id the panel may act on: a whole number above 0.
std::optional<py::int_> positive_id(const py::handle& value);

// A flag: True for true, a non-zero number or the text "true" (any case); False otherwise.
bool flag_of(const py::handle& value);

}  // namespace quorv::friendlink
