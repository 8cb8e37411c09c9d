/*
 * Reduces a Python error to a text and remembers the last one told under a mutex, so that is_new
 * is true only for a text that differs from it; clear forgets it.
 */
#include "tokenstore/once_per_cause.hpp"

namespace quorv::tokenstore {

namespace {

std::string cause_of(const py::object& error) {
    py::object cause = py::str(error);
    if (py::isinstance(error, py::reinterpret_borrow<py::object>(PyExc_OSError))) {
        const py::object second = error.attr("filename2");
        cause = py::str("{} {!r}").format(error.attr("errno"), second.is_none() ? error.attr("filename") : second);
    }
    // A path may hold a lone surrogate (a name that is not UTF-8).
    return cause.attr("encode")("utf-8", "surrogatepass").cast<std::string>();
}

}  // namespace

bool OncePerCause::is_new(const py::object& error) {
    // The text is made before the lock is taken, because making it runs Python code, which can let
    // other threads in.
    std::string cause = cause_of(error);
    const std::lock_guard lock(mutex_);
    if (cause == told_cause_) return false;
    told_cause_ = std::move(cause);
    return true;
}

void OncePerCause::clear() {
    const std::lock_guard lock(mutex_);
    told_cause_.clear();
}

}  // namespace quorv::tokenstore
