/*
 * Reads and rebinds attributes of Python modules at each call. The free functions find the module
 * by name, while HeldModule works on the object given to hold(), which must be called before its
 * other methods.
 */
#include "toolkit/module_state.hpp"

#include <stdexcept>

namespace quorv::toolkit {

namespace {
// An import returns the module already in sys.modules, and loads it only when it is not there.
py::object loaded_module(const char* module) {
    return py::module_::import(module);
}
}  // namespace

py::object module_global(const char* module, const char* name) {
    return loaded_module(module).attr(name);
}

py::object module_global_or(const char* module, const char* name, py::object fallback) {
    py::object mod = loaded_module(module);
    return py::hasattr(mod, name) ? py::object(mod.attr(name)) : std::move(fallback);
}

void set_module_global(const char* module, const char* name, py::object value) {
    py::setattr(loaded_module(module), name, std::move(value));
}

void HeldModule::hold(const py::module_& module) {
    module_ = module.ptr();
    // A raw pointer with no matching decref, so no destructor touches Python at exit.
    Py_INCREF(module_);
}

py::module_ HeldModule::get() const {
    if (module_ == nullptr) throw std::logic_error("the module is not held yet");
    return py::reinterpret_borrow<py::module_>(module_);
}

py::object HeldModule::global(const char* name) const {
    return get().attr(name);
}

bool HeldModule::has_global(const char* name) const {
    return py::hasattr(get(), name);
}

void HeldModule::set_global(const char* name, py::object value) const {
    py::setattr(get(), name, std::move(value));
}

}  // namespace quorv::toolkit
