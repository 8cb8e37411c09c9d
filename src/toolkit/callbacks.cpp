/*
 * Builds callables whose state sits in Python objects: the C++ function behind method_call
 * captures nothing and receives its target, method name and arguments through a partial.
 */
#include "toolkit/callbacks.hpp"

namespace quorv::toolkit {

py::object make_state(const py::kwargs& values) {
    return py::module_::import("types").attr("SimpleNamespace")(**values);
}

py::object method_ref(const py::handle& obj, const char* name) {
    return obj.attr(name);
}

namespace {

// The unnamed last parameter swallows whatever the caller appends after the three bound values.
void call_method(const py::object& target, const py::str& method, const py::tuple& arguments, const py::args&) {
    target.attr(method)(*arguments);
}

}  // namespace

py::object method_call(const py::handle& target, const char* method, const py::tuple& arguments) {
    py::cpp_function call(&call_method, py::name("method_call"));
    return bind_partial(call, py::reinterpret_borrow<py::object>(target), py::str(method), arguments);
}

}  // namespace quorv::toolkit
