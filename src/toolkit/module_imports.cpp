/*
 * Binds names from one Python module in another, and resolves relative imports from a module's own
 * name.
 */
#include "toolkit/module_imports.hpp"

#include <string>

namespace quorv::toolkit {

void take_names(py::module_& m, const char* module, std::initializer_list<const char*> names) {
    py::module_ source = py::module_::import(module);
    for (const char* name : names) m.attr(name) = source.attr(name);
}

py::module_ import_sibling(const py::module_& m, const char* sibling) {
    const std::string name = py::str(m.attr("__name__"));
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) {
        throw py::import_error(name + " must be loaded as a module of its package to import ." + sibling);
    }
    // For a module named "a.b.c" the package is "a.b", so sibling "d" gives "a.b.d".
    return py::module_::import("importlib").attr("import_module")(std::string(".") + sibling, name.substr(0, dot));
}

}  // namespace quorv::toolkit
