#pragma once
// Handlers that Kivy runs (buttons, clock callbacks) log an error instead of passing it on.
#include <pybind11/pybind11.h>

#include <utility>

#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::quorvan::round {

namespace py = pybind11;

template <typename Work>
void as_handler(const char* what, Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_error("%s failed: %s", what, py::str(error.what()));
    }
}

}  // namespace quorv::quorvan::round
