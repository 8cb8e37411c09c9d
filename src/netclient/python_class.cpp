/*
 * Wraps a C++ function so that Python passes `self` when it is called on an instance.
 */
#include "netclient/python_class.hpp"

namespace quorv::netclient {

py::object instance_method(const py::cpp_function& fn) {
    PyObject* bound = PyInstanceMethod_New(fn.ptr());
    if (bound == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(bound);
}

}  // namespace quorv::netclient
