/*
 * Collects a class's attributes in a namespace dict and creates the class in one metaclass call at
 * the end. Constructors need the finished class for their super call, yet are written before it
 * exists, so they share a slot that starts empty and is filled by build(). Add every member before
 * build(), since later additions to the builder's namespace do not reach the class.
 */
#include "toolkit/class_builder.hpp"

#include <stdexcept>

namespace quorv::toolkit {

// Reads the slot when an instance is constructed, not when the constructor is defined, so build()
// must have finished by then.
void SuperInit::operator()(py::handle self, const py::dict& kwargs) const {
    py::object parent = py::module_::import("builtins").attr("super")(*cls_, self);
    parent.attr("__init__")(**kwargs);
}

ClassBuilder::ClassBuilder(std::string name, std::string module, std::vector<py::object> bases)
    : name_(std::move(name)), module_(std::move(module)) {
    py::tuple tuple(bases.size());
    for (size_t i = 0; i < bases.size(); ++i) tuple[i] = bases[i];
    bases_ = std::move(tuple);
    // Without this entry, Python would take the module name from whichever frame is running when
    // the class is created.
    namespace_["__module__"] = py::str(module_);
    namespace_["__qualname__"] = py::str(name_);
}

ClassBuilder& ClassBuilder::attribute(const char* name, py::object value) {
    namespace_[name] = std::move(value);
    return *this;
}

// A built-in function stored in a class does not bind to instances, so self would be missing; the
// wrapper adds that. It comes back as a new reference, hence the steal.
py::object instance_method(const py::cpp_function& fn) {
    PyObject* bound = PyInstanceMethod_New(fn.ptr());
    if (bound == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(bound);
}

py::object object_type() {
    return py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyBaseObject_Type));
}

ClassBuilder& ClassBuilder::add_instance_method(const char* name, py::cpp_function fn) {
    namespace_[name] = instance_method(fn);
    return *this;
}

ClassBuilder& ClassBuilder::wrap_and_add(const char* name, const char* wrapper, py::cpp_function fn) {
    namespace_[name] = py::module_::import("builtins").attr(wrapper)(fn);
    return *this;
}

ClassBuilder& ClassBuilder::add_accessor(const char* name, py::object getter, py::object setter) {
    namespace_[name] = py::module_::import("builtins").attr("property")(getter, setter);
    return *this;
}

ClassBuilder& ClassBuilder::init(InitBody body) {
    // Copying the shared pointer lets the constructor outlive the builder and still see the class.
    auto slot = cls_;
    auto run = [body = std::move(body), slot](py::object self, py::kwargs kwargs) {
        py::dict own(kwargs);
        body(std::move(self), std::move(own), SuperInit(slot));
    };
    return set_init(py::cpp_function(std::move(run), py::name("_quorv_init")));
}

ClassBuilder& ClassBuilder::init_with_positional(std::vector<std::string> names, InitBody body) {
    auto slot = cls_;
    auto run = [body = std::move(body), slot, names = std::move(names), cls_name = name_](
                   py::object self, py::args args, py::kwargs kwargs) {
        // With two names, three positional arguments raise here, before the body runs.
        if (args.size() > names.size()) {
            throw py::type_error(cls_name + "() takes at most " + std::to_string(names.size()) +
                                 " positional arguments (" + std::to_string(args.size()) + " given)");
        }
        py::dict own(kwargs);
        for (size_t i = 0; i < args.size(); ++i) {
            // For names {"text"}, a call with both a positional value and text=... stops here
            // instead of overwriting the keyword.
            if (own.contains(names[i])) {
                throw py::type_error(cls_name + "() got multiple values for argument '" + names[i] + "'");
            }
            own[py::str(names[i])] = args[i];
        }
        body(std::move(self), std::move(own), SuperInit(slot));
    };
    return set_init(py::cpp_function(std::move(run), py::name("_quorv_init")));
}

ClassBuilder& ClassBuilder::set_init(py::cpp_function fn) {
    // pybind11 treats a function named __init__ as its own constructor kind, so the
    // wrapped function carries another name and is stored under __init__.
    namespace_["__init__"] = instance_method(fn);
    return *this;
}

py::object ClassBuilder::build() {
    // A filled slot means the class exists; replacing it would redirect the super calls of its
    // constructors.
    if (*cls_) throw std::logic_error("ClassBuilder::build called twice for " + name_);
    py::object meta = most_derived_metaclass(bases_);
    *cls_ = meta(py::str(name_), bases_, namespace_);
    return *cls_;
}

// Removing the key keeps it out of the kwargs later passed to the parent constructor. An explicit
// None is returned as given, not replaced by the fallback.
py::object pop_keyword(py::dict& kwargs, const char* key, py::object fallback) {
    return kwargs.attr("pop")(key, std::move(fallback));
}

// Starts from type and moves to a base's metaclass when that derives from the current winner. For
// bases (object, W), W having metaclass M, the winner goes from type to M; in reverse order M
// simply stays. Two unrelated metaclasses raise TypeError.
py::object most_derived_metaclass(const py::tuple& bases) {
    py::object winner = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type));
    for (py::handle base : bases) {
        py::object meta = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(Py_TYPE(base.ptr())));
        if (PyObject_IsSubclass(meta.ptr(), winner.ptr()) == 1) {
            winner = meta;
        } else if (PyObject_IsSubclass(winner.ptr(), meta.ptr()) != 1) {
            throw py::type_error("metaclass conflict among the bases");
        }
    }
    return winner;
}

}  // namespace quorv::toolkit
