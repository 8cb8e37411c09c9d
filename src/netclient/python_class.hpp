#pragma once
// Plain Python classes (base object) with methods written in C++, whose state lives in the
// instance __dict__ like any Python object's.
#include <pybind11/pybind11.h>

#include <string>
#include <utility>

#include "toolkit/class_builder.hpp"

namespace quorv::netclient {

namespace py = pybind11;

py::object instance_method(const py::cpp_function& fn);

class PythonClass {
public:
    PythonClass(std::string name, std::string module)
        : builder_(std::move(name), std::move(module), {py::reinterpret_borrow<py::object>(
                                                           reinterpret_cast<PyObject*>(&PyBaseObject_Type))}) {}

    // __init__ with ordinary (positional or named) parameters; `self` comes first.
    template <typename Func, typename... Extra>
    PythonClass& init(Func&& f, const Extra&... extra) {
        // pybind11 would take a function named __init__ for one of its own constructors.
        builder_.attribute("__init__", instance_method(py::cpp_function(std::forward<Func>(f), py::name("_init"), extra...)));
        return *this;
    }

    template <typename Func, typename... Extra>
    PythonClass& method(const char* name, Func&& f, const Extra&... extra) {
        builder_.method(name, std::forward<Func>(f), extra...);
        return *this;
    }

    py::object build() { return builder_.build(); }

private:
    toolkit::ClassBuilder builder_;
};

}  // namespace quorv::netclient
