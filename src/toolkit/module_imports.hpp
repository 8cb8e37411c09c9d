#pragma once
// Names a module takes from other modules when it loads.
#include <pybind11/pybind11.h>

#include <initializer_list>

namespace quorv::toolkit {

namespace py = pybind11;

// m.<name> = <module>.<name> for each name, in order.
void take_names(py::module_& m, const char* module, std::initializer_list<const char*> names);

// The module `sibling` of the package that `m` belongs to (a relative import); a module
// loaded outside its package has none, which raises ImportError.
py::module_ import_sibling(const py::module_& m, const char* sibling);

}  // namespace quorv::toolkit
