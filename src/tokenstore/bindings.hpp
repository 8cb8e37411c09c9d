#pragma once
// The Python face of the module, one function per part.
#include <pybind11/pybind11.h>

namespace quorv::tokenstore {

namespace py = pybind11;

void bind_token_store(py::module_& module);
void bind_fernet(py::module_& module);
// The Android and iOS classes are registered in `scope`: the module itself on that
// platform, the test-only submodule elsewhere. `testing` always gets them too, with the
// fakes and the entries that build the classes over those fakes.
void bind_android(py::module_& scope, py::module_& testing);
void bind_ios(py::module_& scope, py::module_& testing);

}  // namespace quorv::tokenstore
