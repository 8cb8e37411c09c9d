#pragma once
// Module globals that callers and tests may rebind: read them at the moment of use,
// never cache them in C++.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

// sys.modules[module].<name>; raises AttributeError if it is not bound.
py::object module_global(const char* module, const char* name);

// The same, or `fallback` when the name is not bound.
py::object module_global_or(const char* module, const char* name, py::object fallback);

// Rebinds a module global.
void set_module_global(const char* module, const char* name, py::object value);

// A module held by its object. Code that runs while a module initialises needs it: the
// module enters sys.modules only when its init function returns.
class HeldModule {
public:
    // Keeps one reference for the life of the process (extension modules stay loaded).
    void hold(const py::module_& module);
    [[nodiscard]] py::module_ get() const;
    // <module>.<name>, read now; AttributeError when it is not bound.
    [[nodiscard]] py::object global(const char* name) const;
    [[nodiscard]] bool has_global(const char* name) const;
    void set_global(const char* name, py::object value) const;

private:
    PyObject* module_ = nullptr;
};

}  // namespace quorv::toolkit
