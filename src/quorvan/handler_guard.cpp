/*
 * Keeps the logging out of the guarded template, so its header needs no logger.
 */
#include "quorvan/handler_guard.hpp"

#include "toolkit/py_logger.hpp"

namespace quorv::quorvan {

void log_handler_error(const char* what, const char* error) {
    toolkit::log_error("%s failed: %s", py::str(what), py::str(error));
}

}  // namespace quorv::quorvan
