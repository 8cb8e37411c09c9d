/*
 * Turns short C++ declarations into Python classes and Kivy properties. The property helpers wrap
 * a C++ default in its Python type, and their results can serve as member values for
 * `declare_class`.
 */
#include "widgetset/class_declaration.hpp"

#include <vector>

#include "toolkit/class_builder.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

// Members are added before the class is built. The class takes its module name from `m` and is
// also stored there, replacing anything already under that name.
py::object declare_class(py::module_& m, const char* name, std::initializer_list<py::object> bases, Members members) {
    toolkit::ClassBuilder builder(name, py::str(m.attr("__name__")), std::vector<py::object>(bases));
    for (const auto& [member, value] : members) builder.attribute(member, value);
    py::object cls = builder.build();
    m.attr(name) = cls;
    return cls;
}

py::object flag_property(bool value) { return property("BooleanProperty", py::bool_(value)); }
py::object number_property(double value) { return property("NumericProperty", py::float_(value)); }
py::object integer_property(long value) { return property("NumericProperty", py::int_(value)); }
py::object text_property(const char* value) { return property("StringProperty", py::str(value)); }
py::object list_property(py::list value) { return property("ListProperty", std::move(value)); }

// Repeated texts collapse into one, and the set has no order.
py::set text_set(std::initializer_list<const char*> texts) {
    py::set out;
    for (const char* t : texts) out.add(py::str(t));
    return out;
}

}  // namespace quorv::widgetset
