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

}  // namespace quorv::toolkit
