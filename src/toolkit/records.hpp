#pragma once
// Reading string-keyed records (JSON objects) that may be missing or of another kind.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

// `value` when it is a record (dict), else a new empty one.
py::dict as_record(const py::handle& value);

// record[key] when the key is there (a null stays null), else `fallback`.
py::object record_field(const py::dict& record, const char* key, py::object fallback);

}  // namespace quorv::toolkit
