/*
 * Takes only the type name from the exception, so its message stays out.
 */
#include "quorvan/signin/kivy_callbacks.hpp"

namespace quorv::quorvan::signin {

void log_callback_failure(const char* what, const py::error_already_set& error) {
    toolkit::log_error("%s failed: %s", what, error.type().attr("__name__"));
}

}  // namespace quorv::quorvan::signin
