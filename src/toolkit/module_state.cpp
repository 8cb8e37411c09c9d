#include "toolkit/module_state.hpp"

namespace quorv::toolkit {

namespace {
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

}  // namespace quorv::toolkit
