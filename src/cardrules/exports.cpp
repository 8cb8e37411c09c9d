#include "cardrules/exports.hpp"

namespace quorv::cardrules {

namespace {

// Held for the life of the process, like the module's functions themselves.
PyObject* module_object = nullptr;

}  // namespace

void hold_module(const py::module_& m) { module_object = py::object(m).release().ptr(); }

py::object module_attr(const char* name) { return py::handle(module_object).attr(name); }

void publish(py::module_& m, const char* name) {
    if (!py::hasattr(m, "__all__")) m.attr("__all__") = py::list();
    py::list names = m.attr("__all__");
    names.append(name);
}

void set_public(py::module_& m, const char* name, const py::object& value) {
    m.attr(name) = value;
    publish(m, name);
}

}  // namespace quorv::cardrules
