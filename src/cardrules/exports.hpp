#pragma once
// The module's public names: everything defined through these helpers joins `__all__`, so a
// star import takes exactly the public names.
#include <pybind11/pybind11.h>

#include <utility>

namespace quorv::cardrules {

namespace py = pybind11;

// Keeps the module object being initialised, for module_attr.
void hold_module(const py::module_& m);

// The module's attribute `name`, read now (callers and tests may rebind it).
py::object module_attr(const char* name);

// Appends `name` to the module's `__all__`.
void publish(py::module_& m, const char* name);

// Binds a module attribute and publishes it.
void set_public(py::module_& m, const char* name, const py::object& value);

// Defines a module function and publishes it.
template <typename Func, typename... Extra>
void def_public(py::module_& m, const char* name, Func&& func, const Extra&... extra) {
    m.def(name, std::forward<Func>(func), extra...);
    publish(m, name);
}

}  // namespace quorv::cardrules
