/*
 * Turns an ordinary Python error from a save into a logged warning and false; other Python errors
 * and C++ exceptions still reach the caller.
 */
#include "quorvan/tolerant_save.hpp"

#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::quorvan {

bool save_or_warn(const char* what, const std::function<void()>& save) {
    try {
        save();
        return true;
    } catch (pybind11::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_warning("Could not save %s: %s", what, error.value());
        return false;
    }
}

}  // namespace quorv::quorvan
