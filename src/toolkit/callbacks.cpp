#include "toolkit/callbacks.hpp"

namespace quorv::toolkit {

py::object make_state(const py::kwargs& values) {
    return py::module_::import("types").attr("SimpleNamespace")(**values);
}

py::object method_ref(const py::handle& obj, const char* name) {
    return obj.attr(name);
}

}  // namespace quorv::toolkit
