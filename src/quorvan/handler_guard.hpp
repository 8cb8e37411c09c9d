#pragma once
// Handlers and clock callbacks that Kivy runs: an error inside one is logged and goes no
// further, so it never ends the application.
#include <pybind11/pybind11.h>

#include <exception>
#include <utility>

namespace quorv::quorvan {

namespace py = pybind11;

void log_handler_error(const char* what, const char* error);

// Runs `work`; an ordinary Python error or a C++ error is logged as "<what> failed: <error>".
template <typename Work>
void guarded(const char* what, Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        log_handler_error(what, error.what());
    } catch (const std::exception& error) {
        log_handler_error(what, error.what());
    }
}

}  // namespace quorv::quorvan
