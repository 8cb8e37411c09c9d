#pragma once
// Names a module takes from other modules when it loads.
#include <pybind11/gil_safe_call_once.h>
#include <pybind11/pybind11.h>

#include <initializer_list>

namespace quorv::toolkit {

namespace py = pybind11;

// m.<name> = <module>.<name> for each name, in order.
void take_names(py::module_& m, const char* module, std::initializer_list<const char*> names);

// The module `sibling` of the package that `m` belongs to (a relative import); a module
// loaded outside its package has none, which raises ImportError.
py::module_ import_sibling(const py::module_& m, const char* sibling);

// A standard module imported on first use and held for the life of the process, so hot
// paths skip the import machinery; its attributes are still read at each use. Declare as
// `PYBIND11_CONSTINIT HeldModule random_module("random");` at namespace scope. Needs the GIL.
class HeldModule {
public:
    explicit constexpr HeldModule(const char* name) : name_(name) {}
    py::handle get() {
        return module_.call_once_and_store_result([this] { return py::module_::import(name_); }).get_stored();
    }

private:
    const char* name_;
    py::gil_safe_call_once_and_store<py::object> module_;
};

}  // namespace quorv::toolkit
