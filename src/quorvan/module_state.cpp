/*
 * Passes reads and writes of globals through one held module, so hold_module must run before them.
 * GameScreen is itself looked up as a global at each use, so rebinding it redirects the screen
 * attributes too. The import helpers go through Python's import system and leave the held module
 * alone.
 */
#include "quorvan/module_state.hpp"

#include "toolkit/module_state.hpp"

namespace quorv::quorvan {

namespace {
toolkit::HeldModule g_module;
}  // namespace

void hold_module(const py::module_& m) { g_module.hold(m); }

py::module_ module() { return g_module.get(); }

py::object global(const char* name) { return g_module.global(name); }

bool has_global(const char* name) { return g_module.has_global(name); }

void set_global(const char* name, py::object value) { g_module.set_global(name, std::move(value)); }

py::object game_screen() { return global("GameScreen"); }

py::object screen_attr(const char* name) { return game_screen().attr(name); }

void set_screen_attr(const char* name, py::object value) { py::setattr(game_screen(), name, std::move(value)); }

py::object bind_class(py::object cls) {
    const std::string name = py::str(cls.attr("__name__"));
    // A second class with the same __name__ replaces the first binding.
    set_global(name.c_str(), cls);
    return cls;
}

py::object import_name(const char* module_name, const char* name) {
    return py::module_::import(module_name).attr(name);
}

void take_names(py::module_& m, const char* module_name, std::initializer_list<const char*> names) {
    py::module_ source = py::module_::import(module_name);
    // Copies the bindings as they are now: a later rebinding in the source does not reach `m`. A
    // missing name raises, with the names before it already bound.
    for (const char* name : names) m.attr(name) = source.attr(name);
}

py::object kivy_property(const char* kind, py::object default_value, const py::kwargs& options) {
    return import_name("kivy.properties", kind)(std::move(default_value), **options);
}

// The text goes in as an argument: the logger escapes what the paths in it may hold.
void log_info_line(const py::object& text) { global("logger").attr("info")("%s", text); }

py::object deep_copy(const py::handle& value) { return import_name("copy", "deepcopy")(value); }

}  // namespace quorv::quorvan
