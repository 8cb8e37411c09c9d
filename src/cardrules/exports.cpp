#include "cardrules/exports.hpp"

namespace quorv::cardrules {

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
