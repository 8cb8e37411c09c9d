// The names the module takes from the toolkit, the standard library and its package.
#include <string>

#include "toolkit/image_loader.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/stencil_free_clipping.hpp"
#include "widgetset/declarations.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

// Binds each name on m to the object the source module holds at this moment, so a later
// reassignment in the source does not reach m. A name the source lacks raises AttributeError and
// the import of the widget kit fails.
void take(py::module_& m, const char* module, std::initializer_list<const char*> names) {
    py::module_ source = py::module_::import(module);
    for (const char* name : names) m.attr(name) = source.attr(name);
}

// The package this module belongs to; a top-level load has none and fails the relative import.
py::object own_package(const py::module_& m) {
    std::string name = py::str(m.attr("__name__"));
    // The last dot counts, so a nested package keeps its full path: QuorvCode.widgetset has its
    // dot at index 9 and gives QuorvCode, while a.b.widgetset gives a.b.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) {
        throw py::import_error("widgetset must be loaded as a module of its package (QuorvCode.widgetset)");
    }
    return py::str(name.substr(0, dot));
}

}  // namespace

void declare_module_head(py::module_& m) {
    take(m, "kivy.metrics", {"dp", "sp"});
    take(m, "kivy.uix.widget", {"Widget"});
    take(m, "kivy.uix.floatlayout", {"FloatLayout"});
    take(m, "kivy.uix.boxlayout", {"BoxLayout"});
    take(m, "kivy.properties",
         {"NumericProperty", "ListProperty", "BooleanProperty", "ObjectProperty", "StringProperty"});
    take(m, "kivy.uix.label", {"Label"});
    take(m, "kivy.uix.textinput", {"TextInput"});
    take(m, "kivy.uix.behaviors", {"ButtonBehavior"});
    take(m, "kivy.uix.image", {"Image", "AsyncImage"});
    toolkit::keep_image_loader_quiet();  // the AsyncImage widgets' loader
    toolkit::clip_without_stencil();
    take(m, "kivy.graphics", {"Line", "Color", "Rectangle", "RoundedRectangle", "Ellipse"});
    take(m, "kivy.core.window", {"Window"});
    take(m, "kivy.clock", {"Clock"});
    py::module_ logging = py::module_::import("logging");
    m.attr("logging") = logging;
    m.attr("logger") = toolkit::python_logger();
    // The leading dot makes the import relative to the package passed as second argument, so
    // quietbind is found beside this module whatever the package is called. Its
    // bind_debounced_once then becomes a module name, which the password field looks up when it is
    // built.
    py::module_ quietbind = py::module_::import("importlib").attr("import_module")(".quietbind", own_package(m));
    m.attr("bind_debounced_once") = quietbind.attr("bind_debounced_once");
    take(m, "kivy.graphics.texture", {"Texture"});
    m.attr("math") = py::module_::import("math");
}

}  // namespace quorv::widgetset
