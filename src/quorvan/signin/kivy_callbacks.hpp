#pragma once
// Callbacks of the sign-in paths that Kivy runs (clock, window events). A failure there is
// logged by its kind only (a redirect address in the message could carry a secret) and
// never reaches Kivy, which would end the application.
#include <pybind11/pybind11.h>

#include <utility>

#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::quorvan::signin {

namespace py = pybind11;

// Logs "<what> failed: <error type>" at error level.
void log_callback_failure(const char* what, const py::error_already_set& error);

template <typename Work>
bool run_guarded(const char* what, Work&& work) {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        log_callback_failure(what, error);
        return false;
    }
}

}  // namespace quorv::quorvan::signin
