#pragma once
// Small comparisons of Python values that the round makes on handles.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::round {

namespace py = pybind11;

// a == b, as Python compares them.
inline bool same_value(const py::handle& a, const py::handle& b) {
    const int result = PyObject_RichCompareBool(a.ptr(), b.ptr(), Py_EQ);
    if (result < 0) throw py::error_already_set();
    return result == 1;
}

inline long as_long(const py::handle& value) { return py::int_(py::reinterpret_borrow<py::object>(value)).cast<long>(); }

}  // namespace quorv::quorvan::round
