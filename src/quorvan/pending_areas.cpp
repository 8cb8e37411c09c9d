/*
 * Looks up names that may not exist yet and logs each miss, so that callers can test the result
 * instead of catching a Python error.
 */
#include "quorvan/pending_areas.hpp"

#include "quorvan/module_state.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan {

namespace {

void log_missing(const py::object& what) { toolkit::log_info("%s is not built yet; the step is skipped.", what); }

}  // namespace

std::optional<py::object> defined_global(const char* name) {
    if (has_global(name)) return global(name);
    log_missing(py::str(name));
    return std::nullopt;
}

std::optional<py::object> defined_member(const py::handle& owner, const char* name) {
    if (py::hasattr(owner, name)) return owner.attr(name);
    // A class is named by itself and an instance by its type, so both log as Class.member.
    py::object type = py::isinstance<py::type>(owner) ? py::reinterpret_borrow<py::object>(owner)
                                                      : py::object(py::type::of(owner));
    log_missing(py::str(type.attr("__name__")) + py::str(".") + py::str(name));
    return std::nullopt;
}

bool constructible(const char* class_name) {
    py::object cls = global(class_name);
    // Looks in the class's own __dict__ because hasattr would always find the __init__ inherited
    // from object.
    if (cls.attr("__dict__").contains("__init__")) return true;
    log_missing(py::str(class_name) + py::str(" constructor"));
    return false;
}

}  // namespace quorv::quorvan
