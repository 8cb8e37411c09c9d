#pragma once
// Callables handed to Kivy (bind, Clock, Animation) without hiding Python objects
// from the garbage collector.
//
// Kivy holds bound methods weakly and every other callable strongly. A C++ lambda that
// captures a py::object is opaque to the collector, so a widget reachable from it is never
// freed. Hand Kivy either a bound method, or partial(function, state) where `function`
// captures nothing and `state` is a Python object (a namespace per opening) holding the
// widgets the callback needs.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

// A fresh types.SimpleNamespace filled from kwargs; the collector sees what it holds.
py::object make_state(const py::kwargs& values = {});

// functools.partial(function, args...): `function` must capture no Python object.
template <typename... Args>
py::object bind_partial(const py::object& function, Args&&... args) {
    return py::module_::import("functools").attr("partial")(function, std::forward<Args>(args)...);
}

// obj.<name> as a bound method (Kivy keeps a weak reference to it).
py::object method_ref(const py::handle& obj, const char* name);

// A handler that calls target.<method>(*arguments) and ignores what the event or the clock
// passes (the button, dt). It holds `target` strongly, as partial(...) does, so the
// collector sees the cycle through the widget it is bound to.
py::object method_call(const py::handle& target, const char* method, const py::tuple& arguments = py::tuple());

}  // namespace quorv::toolkit
