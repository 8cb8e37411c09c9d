#pragma once
// Reading string-keyed records (JSON objects) that may be missing or of another kind.
#include <pybind11/pybind11.h>

#include <optional>

namespace quorv::toolkit {

namespace py = pybind11;

// `value` when it is a record (dict), else a new empty one.
py::dict as_record(const py::handle& value);

// record[key] when the key is there (a null stays null), else `fallback`.
py::object record_field(const py::dict& record, const char* key, py::object fallback);

// The whole part of an int or a float (never a bool), clamped to [low, high]; a NaN or a
// value of any other kind gives `otherwise`.
long long whole_number_clamped(const py::handle& value, long long low, long long high, long long otherwise);

// reply.json() of an HTTP reply, or none when its body is no JSON (the ValueError json raises).
std::optional<py::object> json_body(const py::object& reply);

}  // namespace quorv::toolkit
