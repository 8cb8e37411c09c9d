/*
 * Wraps the Python and Kivy calls that the widget classes share, so that their code can stay close
 * to plain attribute access. set_module has to run first, because module_global reads through the
 * pointer it stores. Failed Python calls and refused arguments leave as C++ exceptions, which
 * pybind11 turns back into Python errors at the boundary.
 */
#include "widgetset/widget_support.hpp"

#include <string>

#include "toolkit/callbacks.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::widgetset {

namespace {
// Borrowed: an extension module stays loaded for the life of the process.
PyObject* g_module = nullptr;
}  // namespace

// Takes a reference that is never given back, so the pointer stays valid after the caller's handle
// is gone.
void set_module(const py::module_& module) {
    g_module = module.ptr();
    Py_INCREF(g_module);
}

py::object module_global(const char* name) {
    return py::reinterpret_borrow<py::object>(g_module).attr(name);
}

py::object import_name(const char* module, const char* name) {
    return py::module_::import(module).attr(name);
}

py::object property(const char* kind, py::object default_value) {
    return import_name("kivy.properties", kind)(std::move(default_value));
}

py::list list_copy(const py::handle& sequence) {
    // py::list(obj) would hand back a list itself instead of a copy.
    PyObject* copy = PySequence_List(sequence.ptr());
    // A null result means a Python error is already set, for instance for None, which cannot be
    // iterated.
    if (copy == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::list>(copy);
}

double item(const py::handle& sequence, int index) {
    return py::reinterpret_borrow<py::object>(sequence)[py::int_(index)].cast<double>();
}

py::list numbers(std::initializer_list<double> values) {
    py::list out;
    for (double v : values) out.append(v);
    return out;
}

void set_alpha(const py::handle& color_instruction, double alpha) {
    color_instruction.attr("a") = alpha;
}

// One bind call per pair keeps the order given and lets a name occur twice, which a single keyword
// dict could not.
void bind_each(const py::handle& widget, std::initializer_list<std::pair<const char*, py::object>> bindings) {
    py::object bind = widget.attr("bind");
    for (const auto& [name, handler] : bindings) {
        py::dict one;
        one[name] = handler;
        bind(**one);
    }
}

void schedule_method(const py::handle& widget, const char* method) {
    toolkit::schedule_once(widget.attr(method), 0.0);
}

void schedule_step(const py::cpp_function& step, const py::handle& widget) {
    toolkit::schedule_once(toolkit::bind_partial(step, widget), 0.0);
}

py::object add_to(const py::handle& canvas, py::object instruction) {
    canvas.attr("add")(instruction);
    return instruction;
}

// Removes the key from the caller's own dict, so a base constructor called later does not see it.
py::object pop_required(py::dict& kwargs, const char* key, const char* owner) {
    if (!kwargs.contains(key)) {
        throw py::type_error(std::string(owner) + "() missing required argument '" + key + "'");
    }
    return kwargs.attr("pop")(key);
}

void refuse_keyword(const py::dict& kwargs, const char* key, const char* owner) {
    if (kwargs.contains(key)) {
        throw py::type_error(std::string(owner) + "() got multiple values for keyword argument '" + key + "'");
    }
}

std::string require_text(const py::handle& value, const char* what) {
    // Checked before the cast, because pybind11 would also turn a bytes object into a std::string.
    if (!PyUnicode_Check(value.ptr())) {
        throw py::type_error(std::string(what) + " must be a text string, not " +
                             std::string(py::str(py::type::handle_of(value).attr("__name__"))));
    }
    return value.cast<std::string>();
}

}  // namespace quorv::widgetset
