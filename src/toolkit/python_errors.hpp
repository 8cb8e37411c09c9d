#pragma once
// Guards that swallow ordinary Python errors, as `except Exception:` does.
#include <pybind11/pybind11.h>

#include <optional>
#include <utility>

namespace quorv::toolkit {

namespace py = pybind11;

// True for an Exception subclass; false for KeyboardInterrupt, SystemExit and the like.
inline bool is_ordinary_error(const py::error_already_set& error) {
    return error.matches(PyExc_Exception);
}

// The result of `work()`, or nullopt when it raised an ordinary Python error; other
// exceptions pass through.
template <typename Work>
std::optional<py::object> unless_python_error(Work&& work) {
    try {
        return py::object(std::forward<Work>(work)());
    } catch (py::error_already_set& error) {
        if (!is_ordinary_error(error)) throw;
        return std::nullopt;
    }
}

}  // namespace quorv::toolkit
