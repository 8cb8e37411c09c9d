#pragma once
// Builds Python classes (Kivy widgets and plain classes) from C++.
//
// The class is created by the most derived metaclass of its bases, with Kivy Property
// objects in the namespace (Kivy only sees properties present at class creation) and
// __module__ set to the owning module. Methods are wrapped so they bind like Python
// functions; constructors pop their own keywords and call super(cls, self).__init__(**kwargs).
#include <pybind11/pybind11.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorv::toolkit {

namespace py = pybind11;

// Calls super(cls, self).__init__(**kwargs) for the class a builder made.
class SuperInit {
public:
    explicit SuperInit(std::shared_ptr<py::object> cls) : cls_(std::move(cls)) {}
    void operator()(py::handle self, const py::dict& kwargs) const;
    void operator()(py::handle self) const { (*this)(self, py::dict()); }

private:
    std::shared_ptr<py::object> cls_;
};

class ClassBuilder {
public:
    // body(self, kwargs, super_init): pop own keywords from kwargs, then call super_init.
    using InitBody = std::function<void(py::object self, py::dict kwargs, const SuperInit& super_init)>;

    ClassBuilder(std::string name, std::string module, std::vector<py::object> bases);

    // A Kivy Property object (NumericProperty(0), ...) or any class attribute.
    ClassBuilder& attribute(const char* name, py::object value);

    // An instance method; `self` is the first parameter of `f`.
    template <typename Func, typename... Extra>
    ClassBuilder& method(const char* name, Func&& f, const Extra&... extra) {
        return add_instance_method(name, py::cpp_function(std::forward<Func>(f), py::name(name), extra...));
    }

    template <typename Func, typename... Extra>
    ClassBuilder& classmethod(const char* name, Func&& f, const Extra&... extra) {
        return wrap_and_add(name, "classmethod", py::cpp_function(std::forward<Func>(f), py::name(name), extra...));
    }

    template <typename Func, typename... Extra>
    ClassBuilder& staticmethod(const char* name, Func&& f, const Extra&... extra) {
        return wrap_and_add(name, "staticmethod", py::cpp_function(std::forward<Func>(f), py::name(name), extra...));
    }

    // A builtins.property accessor; pass no setter for a read-only one.
    template <typename Getter>
    ClassBuilder& accessor(const char* name, Getter&& getter) {
        return add_accessor(name, py::cpp_function(std::forward<Getter>(getter)), py::none());
    }
    template <typename Getter, typename Setter>
    ClassBuilder& accessor(const char* name, Getter&& getter, Setter&& setter) {
        return add_accessor(name, py::cpp_function(std::forward<Getter>(getter)),
                            py::cpp_function(std::forward<Setter>(setter)));
    }

    // The constructor. It takes keywords only: a positional argument raises TypeError.
    ClassBuilder& init(InitBody body);

    // An __init__ with ordinary parameters (`self` first), for plain classes whose callers
    // pass constructor arguments by position or by name.
    template <typename Func, typename... Extra>
    ClassBuilder& plain_init(Func&& f, const Extra&... extra) {
        return set_init(py::cpp_function(std::forward<Func>(f), py::name("_quorv_init"), extra...));
    }

    // A constructor that also takes the leading `names` by position, in that order; more
    // positional arguments, or a name given both ways, raise TypeError.
    ClassBuilder& init_with_positional(std::vector<std::string> names, InitBody body);

    // Creates the class. The builder must not be used afterwards.
    py::object build();

    // The class being built, for code that needs it before build() returns (super calls).
    [[nodiscard]] std::shared_ptr<py::object> class_slot() const { return cls_; }

private:
    ClassBuilder& add_instance_method(const char* name, py::cpp_function fn);
    ClassBuilder& wrap_and_add(const char* name, const char* wrapper, py::cpp_function fn);
    ClassBuilder& add_accessor(const char* name, py::object getter, py::object setter);
    ClassBuilder& set_init(py::cpp_function fn);

    std::string name_;
    std::string module_;
    py::tuple bases_;
    py::dict namespace_;
    // Filled by build(). Classes live as long as the process, so holding one here is safe.
    std::shared_ptr<py::object> cls_ = std::make_shared<py::object>();
};

// `fn` wrapped so that it binds to instances like a Python function.
py::object instance_method(const py::cpp_function& fn);

// The builtin `object`, the base of plain classes.
py::object object_type();

// Pops `key` from kwargs, returning `fallback` when it is absent.
py::object pop_keyword(py::dict& kwargs, const char* key, py::object fallback);

// The most derived metaclass of `bases`, as Python's class statement picks it.
py::object most_derived_metaclass(const py::tuple& bases);

}  // namespace quorv::toolkit
