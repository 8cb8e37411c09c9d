/*
 * Small builders that call Kivy's Python classes for properties, colour lists and canvas
 * backgrounds.
 */
#include "toolkit/kivy_values.hpp"

namespace quorv::toolkit {

py::object kivy_property(const char* kind, py::object default_value) {
    return py::module_::import("kivy.properties").attr(kind)(std::move(default_value));
}

py::list opaque_colour(double r, double g, double b) {
    py::list out;
    for (double v : {r, g, b}) out.append(v);
    out.append(1);
    return out;
}

}  // namespace quorv::toolkit

namespace quorv::toolkit {

std::pair<py::object, py::object> add_background(const py::object& widget, const py::object& rgba, bool at_widget) {
    py::module_ graphics = py::module_::import("kivy.graphics");
    py::object before = widget.attr("canvas").attr("before");
    py::object color = graphics.attr("Color")(*py::list(rgba));
    // The Color goes in before the Rectangle, since a canvas colour applies only to what is drawn
    // after it.
    before.attr("add")(color);
    // Size and position are read once and not bound: a caller whose widget moves must update the
    // returned rectangle.
    py::object rect = at_widget ? graphics.attr("Rectangle")(py::arg("size") = widget.attr("size"),
                                                            py::arg("pos") = widget.attr("pos"))
                                : graphics.attr("Rectangle")();
    before.attr("add")(rect);
    return {color, rect};
}

}  // namespace quorv::toolkit
